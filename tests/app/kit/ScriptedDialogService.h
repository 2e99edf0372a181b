#pragma once

#include "ui/services/IDialogService.h"

#include <QPointer>

#include <deque>
#include <functional>

namespace vellix::testing {

enum class DialogKind { OpenFiles, OpenFolder, SaveFile, Confirm, Choose, Prompt, PromptPassword, ShowDialog };

// One question put to the user, with its texts in the order the call passes them (after title and
// message: the suggested name, the initial value or the button texts).
struct AskedDialog {
    DialogKind Kind = DialogKind::Confirm;
    QString Title;
    QString Message;
    QStringList Texts;
    std::optional<std::vector<quorin::ui::services::FileFilter>> Filters;
    bool AllowMultiple = false;
};

// A user who answers from queues the test fills, one answer per question in order. A question without a
// queued answer fails the test (an unexpected dialog is a fault of the page under test) and is answered
// as if cancelled. The clipboard and the file manager only remember what they were given.
class ScriptedDialogService final : public quorin::ui::services::IDialogService
{
public:
    std::deque<QStringList> OpenFilesAnswers; // an empty list is a cancelled picker
    std::deque<std::optional<QString>> OpenFolderAnswers;
    std::deque<std::optional<QString>> SaveFileAnswers;
    std::deque<bool> ConfirmAnswers;
    std::deque<quorin::ui::services::DialogChoice> ChoiceAnswers;
    std::deque<std::optional<QString>> PromptAnswers;
    std::deque<std::optional<QString>> PasswordAnswers;

    std::vector<AskedDialog> Asked;
    // Told of each question as it is asked, before it is answered: a test acts there while the dialog is open.
    std::function<void(const AskedDialog &)> OnAsked;
    std::optional<QString> Clipboard;
    QStringList Revealed;
    QStringList OpenedFolders;
    std::vector<QPointer<QObject>> ShownDialogs; // observed only, never owned
    std::vector<QObject *> ShownViewModels; // each shown dialog's "viewModel" as it was shown

    // The kinds asked so far, in order.
    [[nodiscard]] std::vector<DialogKind> AskedKinds() const;

    [[nodiscard]] QCoro::Task<QStringList> OpenFilesAsync(QString title, bool allowMultiple,
        std::optional<std::vector<quorin::ui::services::FileFilter>> filters) override;
    [[nodiscard]] QCoro::Task<std::optional<QString>> OpenFolderAsync(QString title) override;
    [[nodiscard]] QCoro::Task<std::optional<QString>> SaveFileAsync(QString title, QString suggestedName,
        std::optional<std::vector<quorin::ui::services::FileFilter>> filters) override;
    [[nodiscard]] QCoro::Task<bool> ConfirmAsync(
        QString title, QString message, QString confirmText, QString cancelText) override;
    [[nodiscard]] QCoro::Task<quorin::ui::services::DialogChoice> ChooseAsync(
        QString title, QString message, QString primaryText, QString secondaryText, QString cancelText) override;
    [[nodiscard]] QCoro::Task<> RevealFileInSystemAsync(QString path) override;
    [[nodiscard]] QCoro::Task<std::optional<QString>> PromptAsync(
        QString title, QString message, QString initialValue) override;
    [[nodiscard]] QCoro::Task<std::optional<QString>> PromptPasswordAsync(QString title, QString message) override;
    [[nodiscard]] QCoro::Task<> CopyTextAsync(QString text) override;
    [[nodiscard]] QCoro::Task<std::optional<QString>> GetClipboardTextAsync() override;
    [[nodiscard]] QCoro::Task<> ClearClipboardAsync() override;
    [[nodiscard]] QCoro::Task<> OpenFolderInSystemAsync(QString path) override;
    [[nodiscard]] QCoro::Task<> ShowDialogAsync(QObject *dialog) override;

private:
    // Records the question and tells OnAsked; the reference lives until the next question.
    const AskedDialog &Ask(AskedDialog asked);
};

} // namespace vellix::testing
