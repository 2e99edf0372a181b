/*
 * Shows files and folders through the desktop environment. Revealing a file first asks a file
 * manager on the session bus and, if that fails, opens the parent folder; opening a folder creates
 * it first when it is missing. Both routes end in one launcher helper that does nothing unless its
 * path is a directory.
 */
#include "ui/services/SystemFileManager.h"

#include "platform/core/Errors.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <QCoro/QCoroSignal>

#include <memory>

namespace quorin::ui::services {

namespace {

// Hands an existing folder to the desktop launcher. Checked here, at the last moment, so that nothing
// but a folder ever reaches it.
void LaunchFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir()) {
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

// True when a file manager accepted the request to show the file.
QCoro::Task<bool> ShowItemAsync(QString file)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        co_return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs, so the single path becomes a one-element list holding a file
    // URL.
    call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
    // The coroutine frame owns the watcher, so it outlives the suspension below and its result can
    // still be read afterwards.
    const auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(call));
    if (!watcher->isFinished()) {
        co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    }
    co_return !watcher->isError();
}

} // namespace

QCoro::Task<> SystemFileManager::RevealFileAsync(QString path)
{
    if (path.isEmpty()) {
        co_return;
    }
    const QFileInfo info(path);
    // For "/a/b.txt" this is "/a", whether or not the file exists.
    const QString folder = info.absolutePath();
    if (info.isFile()) {
        if (co_await ShowItemAsync(info.absoluteFilePath())) {
            co_return;
        }
    }
    LaunchFolder(folder);
}

void SystemFileManager::OpenFolder(const QString &path)
{
    const QFileInfo info(path);
    // An existing non-folder is refused before mkpath, so the creation error below covers only
    // paths where nothing exists yet.
    if (info.exists() && !info.isDir()) {
        throw core::IOException(QStringLiteral("“%1” is not a folder.").arg(path));
    }
    if (!info.exists() && !QDir().mkpath(path)) {
        throw core::IOException(QStringLiteral("The folder “%1” could not be created.").arg(path));
    }
    LaunchFolder(path);
}

} // namespace quorin::ui::services
