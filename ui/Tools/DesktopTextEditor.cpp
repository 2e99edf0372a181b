/*
 * Writes a text to a file in a newly made folder and passes the file to a launcher. Open checks
 * the name before it touches the disk, then creates the folder, writes and closes the file, and
 * launches last. A failure in an earlier step throws, so the launcher does not get a partly
 * written file.
 */
#include "ui/Tools/DesktopTextEditor.h"

#include "platform/core/Errors.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quorin::ui::tools {

namespace {

// A new folder of this user alone below root.
QString MakePrivateFolder(const QString &root)
{
    if (!QDir().mkpath(root)) {
        throw core::IOException(QStringLiteral("The folder “%1” could not be created.").arg(root));
    }
    // mkdtemp replaces the six X in place, so the pattern must be a writable buffer and holds the
    // real folder name afterwards.
    QByteArray pattern = QFile::encodeName(QDir(root).filePath(QStringLiteral("editor-XXXXXX")));
    if (::mkdtemp(pattern.data()) == nullptr) {
        core::ThrowForErrno(errno, QStringLiteral("Could not create a folder in %1").arg(root));
    }
    return QFile::decodeName(pattern);
}

// Creates path (which must not exist) with mode 0600 and writes bytes to it.
void WritePrivateFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes the call fail if the name exists, and O_CLOEXEC keeps the descriptor out of
    // programs started meanwhile.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        core::ThrowForErrno(errno, QStringLiteral("Could not create the file %1").arg(path));
    }
    qsizetype written = 0;
    // write may take fewer bytes than offered: after 10 of 25, the next call starts at byte 10
    // with 15 left. Empty text skips the loop and leaves an empty file.
    while (written < bytes.size()) {
        const ssize_t step = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (step < 0 && errno == EINTR) {
            continue;
        }
        if (step < 0) {
            // Saved first because close may overwrite errno.
            const int error = errno;
            ::close(fd);
            core::ThrowForWriteErrno(error, path, QStringLiteral("Could not write the file %1").arg(path));
        }
        written += step;
    }
    // Some file systems report a failed write only on close.
    if (::close(fd) != 0) {
        core::ThrowForWriteErrno(errno, path, QStringLiteral("Could not write the file %1").arg(path));
    }
}

} // namespace

DesktopTextEditor::DesktopTextEditor(QString tempRoot, Launcher launch)
    : m_tempRoot(std::move(tempRoot))
    , m_launch(std::move(launch))
{ }

DesktopTextEditor::Launcher DesktopTextEditor::DefaultLauncher()
{
    return [](const QUrl &file) { QDesktopServices::openUrl(file); };
}

QString DesktopTextEditor::Open(const QString &text, const QString &fileName) const
{
    const QString name = QFileInfo(fileName).fileName();
    // A path ending in a slash has an empty last component; "." and ".." would name folders.
    if (name.isEmpty() || name.count(QLatin1Char('.')) == name.size()) {
        throw core::ArgumentException(
            QStringLiteral("The file name “%1” cannot be used.").arg(fileName), QStringLiteral("fileName"));
    }
    const QString path = QDir(MakePrivateFolder(m_tempRoot)).filePath(name);
    WritePrivateFile(path, text.toUtf8());
    m_launch(QUrl::fromLocalFile(path));
    return path;
}

} // namespace quorin::ui::tools
