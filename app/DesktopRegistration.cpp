/*
 * Installs a desktop file and a set of icons, both read from the program's embedded resources, for
 * the current user. RegisterInBackground takes the program path on the calling thread and queues
 * Register on Qt's global thread pool, where the file work is done. Register stops early when a
 * system-wide entry exists or when the path cannot be put into the desktop file. A failure on the
 * way travels as an exception up to the pool task, which logs it as a warning.
 */
#include "app/DesktopRegistration.h"

#include "platform/core/Errors.h"
#include "platform/core/integration/DesktopEntry.h"
#include "platform/core/integration/PackageIdentity.h"
#include "platform/core/logging/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

namespace lumivelle::DesktopRegistration {

namespace {

using quorin::core::platform::DesktopEntry::IconFile;
namespace DesktopEntry = quorin::core::platform::DesktopEntry;

QByteArray ReadResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw quorin::core::IOException(QStringLiteral("The resource %1 is missing.").arg(path));
    }
    return file.readAll();
}

std::vector<IconFile> Icons()
{
    std::vector<IconFile> icons;
    const QDir sizes(QStringLiteral(":/Assets/AppIcon"));
    for (const QString &name : sizes.entryList({QStringLiteral("vellix-*.png")}, QDir::Files)) {
        const QString size = name.mid(7).chopped(4); // "vellix-48.png" gives "48"
        // The size "48" gives "48x48". The file name is the same for each PNG, so the first field
        // alone tells the sizes apart.
        icons.push_back({size + u'x' + size, QStringLiteral("vellix.png"), ReadResource(sizes.filePath(name))});
    }
    icons.push_back({QStringLiteral("scalable"), QStringLiteral("vellix.svg"),
        ReadResource(QStringLiteral(":/Assets/AppIconScalable/vellix.svg"))});
    return icons;
}

void Register(const std::shared_ptr<quorin::core::ILogger> &logger, const QString &program)
{
    const QString id = QString::fromLatin1(quorin::core::platform::PackageIdentity::DesktopFileName);
    // Tested before any resource is read, so a packaged install costs no more than this lookup.
    if (DesktopEntry::IsInstalledSystemWide(id)) {
        return;
    }
    const std::optional<QByteArray> desktopFile
        = DesktopEntry::ForProgram(ReadResource(QStringLiteral(":/Assets/vellix.desktop")), program);
    if (!desktopFile) {
        logger->Warning(u"Not registered with the desktop: the program path {Path} cannot be named there", program);
        return;
    }
    if (DesktopEntry::InstallForUser(DesktopEntry::UserDataHome(), id, *desktopFile, Icons())) {
        logger->Information(u"Registered with the desktop for this user as {Id}", id);
    }
}

} // namespace

void RegisterInBackground(std::shared_ptr<quorin::core::ILogger> logger)
{
    // The pool is waited for when the application ends, so the files are never left half written.
    static_cast<void>(
        QtConcurrent::run([logger = std::move(logger), program = QCoreApplication::applicationFilePath()] {
            // The future is discarded, so an exception leaving this lambda would go unnoticed; it
            // has to be logged here.
            try {
                Register(logger, program);
            } catch (const std::exception &failure) {
                logger->Warning(failure, u"Could not register with the desktop");
            }
        }));
}

} // namespace lumivelle::DesktopRegistration
