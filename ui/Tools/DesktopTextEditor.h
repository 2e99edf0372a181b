#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace quorin::ui::tools {

// Opens a tool's text result in the desktop's default application for its file type. The text is written
// to a new private folder (0700) under the application's temporary folder as a file of its own (0600),
// so that no other user can read it; the start-up sweep of the temporary folder removes the file once it
// is older than two days (the application cannot know when the other program is done with it).
class DesktopTextEditor
{
public:
    // Hands a local file to the desktop: QDesktopServices, which goes through the desktop portal inside a
    // sandbox and through xdg-open elsewhere.
    using Launcher = std::function<void(const QUrl &file)>;

    explicit DesktopTextEditor(QString tempRoot, Launcher launch = DefaultLauncher());

    // Writes text as UTF-8 under fileName (only its last path component is used) and opens it; returns
    // the file's path. Throws ArgumentException for a name that is empty or only dots, IOException when
    // the folder or the file cannot be written.
    QString Open(const QString &text, const QString &fileName) const;

    [[nodiscard]] static Launcher DefaultLauncher();

private:
    QString m_tempRoot;
    Launcher m_launch;
};

} // namespace quorin::ui::tools
