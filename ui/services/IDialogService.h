#pragma once

#include "ui/services/FileFilter.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

class QObject;

namespace quorin::ui::services {

// The one way pages and services talk to the user modally or to the desktop: pickers, small dialogs,
// the clipboard and the file manager. Every operation runs on the UI thread and completes when the user
// is done; texts arrive already localised. Callers look the service up when they act, never while they
// are built, because the composition root holds the do-nothing service until the main window exists.
class IDialogService
{
public:
    virtual ~IDialogService() = default;

    // Local paths of the picked files; empty when cancelled.
    [[nodiscard]] virtual QCoro::Task<QStringList> OpenFilesAsync(
        QString title, bool allowMultiple, std::optional<std::vector<FileFilter>> filters) = 0;
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> OpenFolderAsync(QString title) = 0;
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> SaveFileAsync(
        QString title, QString suggestedName, std::optional<std::vector<FileFilter>> filters) = 0;
    [[nodiscard]] virtual QCoro::Task<bool> ConfirmAsync(
        QString title, QString message, QString confirmText, QString cancelText) = 0;
    [[nodiscard]] virtual QCoro::Task<DialogChoice> ChooseAsync(
        QString title, QString message, QString primaryText, QString secondaryText, QString cancelText) = 0;
    [[nodiscard]] virtual QCoro::Task<> RevealFileInSystemAsync(QString path) = 0;
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> PromptAsync(
        QString title, QString message, QString initialValue) = 0;
    // A masked prompt where the implementation has one; by default a plain prompt with an empty value.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> PromptPasswordAsync(QString title, QString message)
    {
        return PromptAsync(std::move(title), std::move(message), QString());
    }
    [[nodiscard]] virtual QCoro::Task<> CopyTextAsync(QString text) = 0;
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> GetClipboardTextAsync() = 0;
    [[nodiscard]] virtual QCoro::Task<> ClearClipboardAsync() = 0;
    [[nodiscard]] virtual QCoro::Task<> OpenFolderInSystemAsync(QString path) = 0;
    // Shows a window the caller built (a QWindow or a QML Window object) modally; completes when it closes.
    [[nodiscard]] virtual QCoro::Task<> ShowDialogAsync(QObject *dialog) = 0;
};

} // namespace quorin::ui::services
