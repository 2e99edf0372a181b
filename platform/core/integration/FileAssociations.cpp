/*
 * Answers which application opens a file type and asks the desktop to change it. An extension is
 * first turned into a MIME type by MimeTypeFor; DefaultApp then passes that type to a query, by
 * default QueryDefaultApplication, which tries xdg-mime and then the mimeapps.list files.
 * FreedesktopFileAssociations compares the answer with its own desktop file id, while MakeDefault
 * goes through xdg-mime alone, without a fallback.
 */
#include "platform/core/integration/FileAssociations.h"

#include "platform/core/Errors.h"
#include "platform/core/integration/DefaultAppSettings.h"
#include "platform/core/integration/DesktopTool.h"
#include "platform/core/integration/MimeAppsList.h"
#include "platform/core/integration/PackageIdentity.h"
#include "platform/core/integration/UnsupportedFileAssociations.h"

#include <QMimeDatabase>

namespace quorin::core::platform {

namespace {

// xdg-mime's answer: the id on the first line, or an empty answer when there is no default. Nothing
// when the program is missing, hangs or fails.
std::optional<std::optional<QString>> AskXdgMime(const QString &mimeType)
{
    const std::optional<QByteArray> output
        = RunDesktopTool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!output) {
        return std::nullopt;
    }
    const QString id = QString::fromUtf8(*output).section(QLatin1Char('\n'), 0, 0).trimmed();
    // The two levels of optional mean different things: an empty inner value is a real answer of
    // "no default", an empty outer one means the tool gave no answer.
    return id.isEmpty() ? std::optional<QString>() : std::optional<QString>(id);
}

} // namespace

std::shared_ptr<IFileAssociations> FileAssociations::ForCurrentProcess()
{
    if (const std::optional<QString> id = PackageIdentity::DesktopFileId()) {
        return std::make_shared<FreedesktopFileAssociations>(*id);
    }
    return UnsupportedFileAssociations::Instance();
}

std::optional<QString> FileAssociations::MimeTypeFor(const QString &extension)
{
    if (!extension.startsWith(QLatin1Char('.')) || extension.size() < 2) {
        return std::nullopt;
    }
    // MatchExtension looks at the name only, so the made-up "file.pdf" need not exist.
    const QMimeType type
        = QMimeDatabase().mimeTypeForFile(QStringLiteral("file") + extension, QMimeDatabase::MatchExtension);
    // Qt reports an unknown extension as its default type, application/octet-stream, which would
    // otherwise pass for a real match.
    if (!type.isValid() || type.isDefault()) {
        return std::nullopt;
    }
    return type.name();
}

std::optional<QString> FileAssociations::DefaultApp(const QString &extension, const DefaultAppQuery &query)
{
    // Checked before the extension, so an empty query throws even for an extension that has no
    // type.
    if (!query) {
        throw ArgumentNullException(QStringLiteral("query"));
    }
    const std::optional<QString> mimeType = MimeTypeFor(extension);
    if (!mimeType) {
        return std::nullopt;
    }
    std::optional<QString> id = query(*mimeType);
    if (!id || id->isEmpty()) {
        return std::nullopt;
    }
    return id;
}

std::optional<QString> FileAssociations::QueryDefaultApplication(const QString &mimeType)
{
    // Any answer from the tool is final, "no default" included; the lists are read only when it
    // gave none.
    if (std::optional<std::optional<QString>> answer = AskXdgMime(mimeType)) {
        return *answer;
    }
    return MimeAppsList::DefaultFor(mimeType);
}

FreedesktopFileAssociations::FreedesktopFileAssociations(QString desktopFileId, FileAssociations::DefaultAppQuery query)
    : m_desktopFileId(std::move(desktopFileId))
    , m_query(std::move(query))
{ }

bool FreedesktopFileAssociations::IsDefault(const QString &extension) const
{
    // An empty optional never equals a string, so an unknown extension or a missing default gives
    // false.
    return FileAssociations::DefaultApp(extension, m_query) == m_desktopFileId;
}

bool FreedesktopFileAssociations::MakeDefault(const QString &extension) const
{
    const std::optional<QString> mimeType = FileAssociations::MimeTypeFor(extension);
    if (!mimeType) {
        return false;
    }
    // Success means that the tool ended with code 0; its output may be empty and still count.
    return RunDesktopTool(QStringLiteral("xdg-mime"), {QStringLiteral("default"), m_desktopFileId, *mimeType})
        .has_value();
}

bool FreedesktopFileAssociations::OpenDefaultAppSettings() const
{
    return DefaultAppSettings::Open();
}

} // namespace quorin::core::platform
