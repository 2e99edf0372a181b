#pragma once

#include "platform/core/integration/IFileAssociations.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorin::core::platform {

// Default-application lookups the freedesktop way: an extension maps to its MIME type, and the MIME
// type's default is a .desktop file id.
namespace FileAssociations {

// Answers the default desktop file id for a MIME type, or nothing.
using DefaultAppQuery = std::function<std::optional<QString>(const QString &mimeType)>;

// The associations of this process: freedesktop ones when our desktop file is installed, otherwise
// the unsupported ones.
[[nodiscard]] std::shared_ptr<IFileAssociations> ForCurrentProcess();

// The MIME type of an extension with its dot (".pdf" gives "application/pdf"); nothing when unknown.
[[nodiscard]] std::optional<QString> MimeTypeFor(const QString &extension);

// The desktop file id of the extension's current default, asked of query; nothing when the
// extension is unknown or has no default. An empty query throws ArgumentNullException.
[[nodiscard]] std::optional<QString> DefaultApp(const QString &extension, const DefaultAppQuery &query);

// Asks "xdg-mime query default <type>", which also follows the running desktop's own rules; reads
// the mimeapps.list files itself when xdg-mime cannot be run or fails.
[[nodiscard]] std::optional<QString> QueryDefaultApplication(const QString &mimeType);

} // namespace FileAssociations

// The associations of an installed application known to the desktop by its .desktop file id.
class FreedesktopFileAssociations final : public IFileAssociations
{
public:
    explicit FreedesktopFileAssociations(QString desktopFileId,
                                         FileAssociations::DefaultAppQuery query
                                         = FileAssociations::QueryDefaultApplication);

    [[nodiscard]] const QString &DesktopFileId() const { return m_desktopFileId; }

    [[nodiscard]] bool IsSupported() const override { return true; }
    // Desktop file ids are file names, so they are compared exactly.
    [[nodiscard]] bool IsDefault(const QString &extension) const override;
    // Runs "xdg-mime default", which writes the user's mimeapps.list; blocks for up to a few seconds.
    bool MakeDefault(const QString &extension) const override;
    bool OpenDefaultAppSettings() const override;

private:
    QString m_desktopFileId;
    FileAssociations::DefaultAppQuery m_query;
};

} // namespace quorin::core::platform
