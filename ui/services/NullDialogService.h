#pragma once

#include "ui/services/IDialogService.h"

namespace quorin::ui::services {

// The service in force before any window exists: every operation answers neutrally at once (no files,
// no folder, not confirmed, Cancel, no clipboard text) and shows nothing.
class NullDialogService final : public IDialogService
{
public:
    // Gives a reference to a static object, which callers must not delete.
    [[nodiscard]] static NullDialogService &Instance();

    [[nodiscard]] QCoro::Task<QStringList> OpenFilesAsync(
        QString title, bool allowMultiple, std::optional<std::vector<FileFilter>> filters) override;
    [[nodiscard]] QCoro::Task<std::optional<QString>> OpenFolderAsync(QString title) override;
    [[nodiscard]] QCoro::Task<std::optional<QString>> SaveFileAsync(
        QString title, QString suggestedName, std::optional<std::vector<FileFilter>> filters) override;
    [[nodiscard]] QCoro::Task<bool> ConfirmAsync(
        QString title, QString message, QString confirmText, QString cancelText) override;
    [[nodiscard]] QCoro::Task<DialogChoice> ChooseAsync(
        QString title, QString message, QString primaryText, QString secondaryText, QString cancelText) override;
    [[nodiscard]] QCoro::Task<> RevealFileInSystemAsync(QString path) override;
    [[nodiscard]] QCoro::Task<std::optional<QString>> PromptAsync(
        QString title, QString message, QString initialValue) override;
    // The text is dropped, so a later GetClipboardTextAsync still gives nothing.
    [[nodiscard]] QCoro::Task<> CopyTextAsync(QString text) override;
    [[nodiscard]] QCoro::Task<std::optional<QString>> GetClipboardTextAsync() override;
    [[nodiscard]] QCoro::Task<> ClearClipboardAsync() override;
    [[nodiscard]] QCoro::Task<> OpenFolderInSystemAsync(QString path) override;
    // The window is neither shown nor touched, and the task completes without waiting for it to
    // close.
    [[nodiscard]] QCoro::Task<> ShowDialogAsync(QObject *dialog) override;
};

} // namespace quorin::ui::services
