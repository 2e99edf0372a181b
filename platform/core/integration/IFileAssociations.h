#pragma once

#include <QString>

namespace quorin::core::platform {

// Whether this application is the user's default program for a file type, and a way to let the user
// make it so. On a freedesktop system the application is named by its .desktop file id.
// Implementations are safe from any thread and never throw for missing desktop data.
class IFileAssociations
{
public:
    virtual ~IFileAssociations() = default;

    // Whether default-app queries work in this process.
    [[nodiscard]] virtual bool IsSupported() const = 0;
    // Whether the user's default for the extension (with its dot, ".pdf") is this application.
    [[nodiscard]] virtual bool IsDefault(const QString &extension) const = 0;
    // Makes this application the user's default for the extension, at the user's request only; true
    // when the desktop took it. May block for a moment: never call it on the UI thread.
    virtual bool MakeDefault(const QString &extension) const = 0;
    // Opens the desktop's page where the user picks default applications; true when it was opened.
    virtual bool OpenDefaultAppSettings() const = 0;
};

} // namespace quorin::core::platform
