/*
 * Answers each dialog operation without looking at its arguments or keeping state. The bodies are
 * coroutines only to match the interface: each holds a single co_return, and a QCoro task starts
 * running when called, so the result is ready before the caller awaits it.
 */
#include "ui/services/NullDialogService.h"

namespace quorin::ui::services {

NullDialogService &NullDialogService::Instance()
{
    // Built on the first call and shared by later ones; C++ makes this initialisation thread-safe.
    static NullDialogService instance;
    return instance;
}

QCoro::Task<QStringList> NullDialogService::OpenFilesAsync(QString, bool, std::optional<std::vector<FileFilter>>)
{
    co_return QStringList();
}

QCoro::Task<std::optional<QString>> NullDialogService::OpenFolderAsync(QString)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> NullDialogService::SaveFileAsync(
    QString, QString, std::optional<std::vector<FileFilter>>)
{
    co_return std::nullopt;
}

QCoro::Task<bool> NullDialogService::ConfirmAsync(QString, QString, QString, QString)
{
    // Reads as a refusal, so a caller that asks before acting does not go ahead.
    co_return false;
}

QCoro::Task<DialogChoice> NullDialogService::ChooseAsync(QString, QString, QString, QString, QString)
{
    co_return DialogChoice::Cancel;
}

QCoro::Task<> NullDialogService::RevealFileInSystemAsync(QString)
{
    co_return;
}

QCoro::Task<std::optional<QString>> NullDialogService::PromptAsync(QString, QString, QString)
{
    co_return std::nullopt;
}

QCoro::Task<> NullDialogService::CopyTextAsync(QString)
{
    co_return;
}

QCoro::Task<std::optional<QString>> NullDialogService::GetClipboardTextAsync()
{
    // Nothing, as opposed to an empty text: SensitiveClipboard finds it unequal to its secret and
    // clears nothing.
    co_return std::nullopt;
}

QCoro::Task<> NullDialogService::ClearClipboardAsync()
{
    co_return;
}

QCoro::Task<> NullDialogService::OpenFolderInSystemAsync(QString)
{
    co_return;
}

QCoro::Task<> NullDialogService::ShowDialogAsync(QObject *)
{
    co_return;
}

} // namespace quorin::ui::services
