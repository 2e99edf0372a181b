/*
 * Stands in for the user in tests: Ask records a question and tells the test's callback, then Next
 * takes the answer from the queue for that kind of dialog. Clipboard, reveal and open-folder calls
 * skip both and work on plain fields. No method here ever suspends, so a dialog counts as open
 * only while the callback runs.
 */
#include "tests/app/kit/ScriptedDialogService.h"

#include <gtest/gtest.h>

namespace vellix::testing {

using quorin::ui::services::DialogChoice;
using quorin::ui::services::FileFilter;

namespace {

// The next answer of a queue, or cancelled after failing the test when none is left.
template<typename Answer>
Answer Next(std::deque<Answer> &answers, const AskedDialog &asked, Answer cancelled)
{
    // Checked first because front() on an empty deque is undefined. ADD_FAILURE does not stop the
    // test, so the caller still gets an answer to go on with.
    if (answers.empty()) {
        ADD_FAILURE() << "Unexpected dialog \"" << asked.Title.toStdString() << "\": no answer is queued";
        return cancelled;
    }
    // Moved out before pop_front destroys the element. With true and false queued, the first
    // question gets true and the second false.
    Answer answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

} // namespace

const AskedDialog &ScriptedDialogService::Ask(AskedDialog asked)
{
    Asked.push_back(std::move(asked));
    // The callback is optional, and calling an empty std::function would throw.
    if (OnAsked) {
        OnAsked(Asked.back());
    }
    return Asked.back();
}

std::vector<DialogKind> ScriptedDialogService::AskedKinds() const
{
    std::vector<DialogKind> kinds;
    for (const AskedDialog &asked : Asked) {
        kinds.push_back(asked.Kind);
    }
    return kinds;
}

QCoro::Task<QStringList> ScriptedDialogService::OpenFilesAsync(
    QString title, bool allowMultiple, std::optional<std::vector<FileFilter>> filters)
{
    // Ask runs while the arguments are evaluated, before Next looks at the queue, so an answer
    // that OnAsked queues for this very question still counts.
    co_return Next(OpenFilesAnswers, Ask({DialogKind::OpenFiles, title, {}, {}, std::move(filters), allowMultiple}),
        QStringList());
}

QCoro::Task<std::optional<QString>> ScriptedDialogService::OpenFolderAsync(QString title)
{
    co_return Next(
        OpenFolderAnswers, Ask({DialogKind::OpenFolder, title, {}, {}, std::nullopt, false}), std::optional<QString>());
}

QCoro::Task<std::optional<QString>> ScriptedDialogService::SaveFileAsync(
    QString title, QString suggestedName, std::optional<std::vector<FileFilter>> filters)
{
    // Cancelled is an empty optional, which differs from a queued empty string.
    co_return Next(SaveFileAnswers, Ask({DialogKind::SaveFile, title, {}, {suggestedName}, std::move(filters), false}),
        std::optional<QString>());
}

QCoro::Task<bool> ScriptedDialogService::ConfirmAsync(
    QString title, QString message, QString confirmText, QString cancelText)
{
    co_return Next(ConfirmAnswers,
        Ask({DialogKind::Confirm, title, message, {confirmText, cancelText}, std::nullopt, false}), false);
}

QCoro::Task<DialogChoice> ScriptedDialogService::ChooseAsync(
    QString title, QString message, QString primaryText, QString secondaryText, QString cancelText)
{
    co_return Next(ChoiceAnswers,
        Ask({DialogKind::Choose, title, message, {primaryText, secondaryText, cancelText}, std::nullopt, false}),
        DialogChoice::Cancel);
}

QCoro::Task<> ScriptedDialogService::RevealFileInSystemAsync(QString path)
{
    Revealed.append(path);
    co_return;
}

QCoro::Task<std::optional<QString>> ScriptedDialogService::PromptAsync(
    QString title, QString message, QString initialValue)
{
    co_return Next(PromptAnswers, Ask({DialogKind::Prompt, title, message, {initialValue}, std::nullopt, false}),
        std::optional<QString>());
}

QCoro::Task<std::optional<QString>> ScriptedDialogService::PromptPasswordAsync(QString title, QString message)
{
    co_return Next(PasswordAnswers, Ask({DialogKind::PromptPassword, title, message, {}, std::nullopt, false}),
        std::optional<QString>());
}

QCoro::Task<> ScriptedDialogService::CopyTextAsync(QString text)
{
    Clipboard = text;
    co_return;
}

QCoro::Task<std::optional<QString>> ScriptedDialogService::GetClipboardTextAsync()
{
    // QCoro 0.8 moves from what co_return names, so hand it a copy rather than the member.
    std::optional<QString> text = Clipboard;
    co_return text;
}

QCoro::Task<> ScriptedDialogService::ClearClipboardAsync()
{
    // Reading the clipboard now gives no value at all, so a test can tell cleared from an empty
    // text copied.
    Clipboard.reset();
    co_return;
}

QCoro::Task<> ScriptedDialogService::OpenFolderInSystemAsync(QString path)
{
    OpenedFolders.append(path);
    co_return;
}

QCoro::Task<> ScriptedDialogService::ShowDialogAsync(QObject *dialog)
{
    (void)Ask({DialogKind::ShowDialog, {}, {}, {}, std::nullopt, false});
    // The QPointer turns null when the dialog is destroyed. No queue is used, and the task ends
    // without waiting for the dialog to close.
    ShownDialogs.emplace_back(dialog);
    // Read now, as the dialog may be gone by the time the test looks. It is null when the property
    // is not set; unlike the entry above, this raw pointer is not cleared when its object goes.
    ShownViewModels.push_back(dialog->property("viewModel").value<QObject *>());
    co_return;
}

} // namespace vellix::testing
