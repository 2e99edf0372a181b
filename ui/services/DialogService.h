#pragma once

#include "ui/services/ChooserFolders.h"
#include "ui/services/CodeDialog.h"
#include "ui/services/FileChooserRequest.h"
#include "ui/services/IDialogService.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace quorin::ui::services {

class PortalFileChooser;

// The working dialog service of the desktop, bound to the main window: the desktop's pickers, the
// application's own confirm, choose and prompt dialogs, the clipboard and the system file manager.
// Every dialog is modal over Owner(): an open modal dialog (so that a chooser asked for from inside a
// dialog comes above it), else a visible secondary window that asked for it, else the main window.
// UI thread only; the operations are asynchronous because the dialogs are awaited. Callers pass texts
// already localised; only the prompts' OK and Cancel captions are looked up here.
class DialogService : public QObject, public IDialogService
{
    Q_OBJECT
public:
    explicit DialogService(QQuickWindow *mainWindow, QObject *parent = nullptr);
    ~DialogService() override;

    // The desktop's own chooser, used in place of ours whenever it answers; without one, ours is used.
    void UseDesktopChooser(std::unique_ptr<PortalFileChooser> portal);

    [[nodiscard]] QQuickWindow *MainWindow() const { return m_mainWindow; }
    // The topmost open modal window built by QML, else the owner override while that window is visible,
    // else the main window.
    [[nodiscard]] QQuickWindow *Owner() const;
    // A secondary window takes the dialogs; the main window or null gives them back.
    void UseOwner(QQuickWindow *window);

    // Choosers start in the document's folder, else where the same kind of chooser was last used, else in
    // Documents. Empty or nothing when cancelled. No filter list offers all files. A chooser that cannot be
    // shown throws InvalidOperationException with the sentence the user reads; nothing is left waiting.
    [[nodiscard]] QCoro::Task<QStringList> OpenFilesAsync(QString title, bool allowMultiple,
                                                          std::optional<std::vector<FileFilter>> filters) override;
    [[nodiscard]] QCoro::Task<std::optional<QString>> OpenFolderAsync(QString title) override;
    // The chosen path carries the chosen type's extension; an existing file is chosen only once the
    // user agreed to replace it.
    [[nodiscard]] QCoro::Task<std::optional<QString>> SaveFileAsync(
        QString title, QString suggestedName, std::optional<std::vector<FileFilter>> filters) override;

    // False unless the confirm button (or Enter) ended the dialog.
    [[nodiscard]] QCoro::Task<bool> ConfirmAsync(QString title, QString message, QString confirmText,
                                                 QString cancelText) override;
    // The confirm (primary) button or Enter, the secondary button, or anything else (cancel, Escape,
    // the close box) as Cancel.
    [[nodiscard]] QCoro::Task<DialogChoice> ChooseAsync(QString title, QString message, QString primaryText,
                                                        QString secondaryText, QString cancelText) override;
    // The entered text when confirmed, else nothing.
    [[nodiscard]] QCoro::Task<std::optional<QString>> PromptAsync(QString title, QString message,
                                                                  QString initialValue) override;
    // A masked prompt: the entered secret when confirmed (the empty text for an empty box), else nothing.
    [[nodiscard]] QCoro::Task<std::optional<QString>> PromptPasswordAsync(QString title, QString message) override;

    [[nodiscard]] QCoro::Task<> CopyTextAsync(QString text) override;
    [[nodiscard]] QCoro::Task<std::optional<QString>> GetClipboardTextAsync() override;
    [[nodiscard]] QCoro::Task<> ClearClipboardAsync() override;

    // See SystemFileManager: only an existing file's folder, or an existing folder, reaches the system.
    [[nodiscard]] QCoro::Task<> RevealFileInSystemAsync(QString path) override;
    [[nodiscard]] QCoro::Task<> OpenFolderInSystemAsync(QString path) override;

    // Shows a window the caller built (a QQuickWindow, as QML Window objects are) modally over Owner,
    // mirrored like it, until it closes or is destroyed. Anything else, or null, throws ArgumentNullException
    // naming "dialog".
    [[nodiscard]] QCoro::Task<> ShowDialogAsync(QObject *dialog) override;

private:
    [[nodiscard]] QCoro::Task<std::optional<QString>> PromptWithAsync(CodeDialogRequest request);
    [[nodiscard]] QCoro::Task<QStringList> PickAsync(FileChooserRequest request);
    // The desktop's answer, or nothing when it has no chooser or its chooser failed.
    [[nodiscard]] QCoro::Task<std::optional<QStringList>> PickOnDesktopAsync(FileChooserRequest request, QPointer<QQuickWindow> owner);
    [[nodiscard]] QCoro::Task<QStringList> PickInAppAsync(FileChooserRequest request, QPointer<QQuickWindow> owner);

    QPointer<QQuickWindow> m_mainWindow;
    QPointer<QQuickWindow> m_ownerOverride;
    ChooserFolders m_folders;
    std::unique_ptr<PortalFileChooser> m_portal;
};

} // namespace quorin::ui::services
