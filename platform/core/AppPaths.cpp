/*
 * Works out the folder paths below one root and creates them on request. The constructor fixes the
 * root from the override or the user's data folder plus the product id, and the path methods
 * append a fixed name to it without touching the disk. EnsureCreated makes the folders through
 * CreatePrivateFolder, so a path may not exist until it has run.
 */
#include "platform/core/AppPaths.h"

#include "platform/core/Errors.h"
#include "platform/core/filesystem/PrivateAccess.h"

#include <QDir>
#include <QStandardPaths>

#include <sys/stat.h>

#include <cerrno>

namespace quorin::core {

namespace {

QString Join(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

} // namespace

// Works from the top down: for /a/b/c the recursion makes /a, then /a/b, then the folder itself.
// It ends at a path with no slash or only a leading one.
void CreatePrivateFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        CreatePrivateFolder(clean.left(slash));
    }
    const QByteArray native = QFile::encodeName(clean);
    if (::mkdir(native.constData(), 0700) == 0) {
        return;
    }
    // Saved at once, because the stat below may overwrite errno.
    const int error = errno;
    struct stat info {
    };
    // Looking only after mkdir has failed means a folder that another process creates meanwhile is
    // accepted too. Its mode stays unchanged here. Anything else in the way is reported as
    // ENOTDIR.
    if (error == EEXIST && ::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return;
    }
    ThrowForErrno(error == EEXIST ? ENOTDIR : error, QStringLiteral("Could not create the folder %1:").arg(clean));
}

AppPaths::AppPaths(const QString &productId, const std::optional<QString> &rootOverride)
{
    if (productId.trimmed().isEmpty()) {
        throw ArgumentException(QStringLiteral("The product id must not be empty."), QStringLiteral("productId"));
    }
    QString base;
    if (rootOverride) {
        base = *rootOverride;
    } else {
        // Without an override this folder is created during construction; the levels below it wait
        // for EnsureCreated.
        const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        CreatePrivateFolder(dataFolder);
        base = Join(dataFolder, QString::fromLatin1(SuiteFolderName));
    }
    m_root = Join(base, productId);
}

std::optional<QString> AppPaths::OverrideFromEnvironment()
{
    if (!qEnvironmentVariableIsSet("QUORIN_DATA_ROOT")) {
        return std::nullopt;
    }
    return qEnvironmentVariable("QUORIN_DATA_ROOT");
}

QString AppPaths::Data() const
{
    return Join(m_root, QStringLiteral("data"));
}

QString AppPaths::Logs() const
{
    return Join(m_root, QStringLiteral("logs"));
}

QString AppPaths::Temp() const
{
    return Join(m_root, QStringLiteral("temp"));
}

QString AppPaths::Backups() const
{
    return Join(m_root, QStringLiteral("backups"));
}

QString AppPaths::Recovery() const
{
    return Join(m_root, QStringLiteral("recovery"));
}

QString AppPaths::History() const
{
    return Join(m_root, QStringLiteral("history"));
}

QString AppPaths::DatabaseFile() const
{
    return Join(Data(), QStringLiteral("quorin.db"));
}

void AppPaths::EnsureCreated() const
{
    for (const QString &folder : {m_root, Data(), Logs(), Temp(), Backups(), Recovery(), History()}) {
        CreatePrivateFolder(folder);
    }
    // Folders an earlier version or another umask made readable to others are closed again.
    (void)filesystem::PrivateAccess::TightenTree(m_root);
}

} // namespace quorin::core
