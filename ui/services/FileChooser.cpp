/*
 * Runs the file chooser window as a coroutine that ends with the chosen paths or an empty list.
 * The view model and a small answer object are tied to the window as children, and the answer
 * object turns both a choice and a closed window into one signal. ShowAsync waits on that signal
 * in a loop, because a refused replacement sends the user back to the same chooser.
 */
#include "ui/services/FileChooser.h"

#include "platform/localization/Localizer.h"
#include "ui/services/CodeDialog.h"
#include "ui/services/DialogWindow.h"
#include "ui/services/FileChooserViewModel.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickWindow>

#include <QCoro/QCoroSignal>

#include <memory>

namespace quorin::ui::services {

namespace {

// The user's answer: the chosen paths, or nothing when the chooser was cancelled or closed.
class ChooserAnswers : public QObject
{
    Q_OBJECT
public:
    ChooserAnswers(FileChooserViewModel &model, QQuickWindow &window)
    {
        connect(&model, &FileChooserViewModel::Chosen, this, &ChooserAnswers::Answered);
        // Cancelling only closes the window; the empty answer then comes from the visibility
        // handler below, so cancelling and closing take one path.
        connect(&model, &FileChooserViewModel::Cancelled, &window, &QWindow::close);
        connect(&window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible) {
                Q_EMIT Answered({});
            }
        });
    }
Q_SIGNALS:
    void Answered(const QStringList &paths);
};

DialogWindow::Owned CreateWindow(QQuickWindow *owner, FileChooserViewModel *model)
{
    QQmlComponent component(&DialogWindow::EngineOf(owner), QUrl(QStringLiteral("qrc:/Quorin/Services/FileChooserDialog.qml")));
    return DialogWindow::Create(component, {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(model)}}, *owner);
}

} // namespace

QCoro::Task<bool> FileChooser::MayReplaceAsync(QQuickWindow *owner, QString path)
{
    // A path where nothing exists yet is answered at once, without showing a question.
    const QFileInfo target(path);
    if (!target.exists()) {
        co_return true;
    }
    const localization::Localizer &texts = localization::Localizer::Current();
    const CodeDialogResult answer = co_await ShowCodeDialogAsync(owner,
        CodeDialogRequest{.Title = texts.Get(QStringLiteral("chooser.replace.title")),
                          .Message = texts.Format(QStringLiteral("chooser.replace"),
                              {target.fileName(), QDir::toNativeSeparators(target.path())}),
                          .ConfirmText = texts.Get(QStringLiteral("chooser.replace.confirm")),
                          .CancelText = texts.Get(QStringLiteral("common.cancel"))});
    co_return answer.Outcome == CodeDialogOutcome::Confirmed;
}

QCoro::Task<QStringList> FileChooser::ShowAsync(QQuickWindow *owner, FileChooserRequest request)
{
    const bool saving = request.Mode == FileChooserRequest::Kind::SaveFile;
    // The model lives as long as the window, which goes later: the view reports from its own handlers.
    auto model = std::make_unique<FileChooserViewModel>(std::move(request));
    const auto window = CreateWindow(owner, model.get());
    FileChooserViewModel *state = model.release();
    state->setParent(window.get());
    auto *answers = new ChooserAnswers(*state, *window);
    answers->setParent(window.get());
    DialogWindow::ShowOver(*window, *owner);
    const QPointer<QQuickWindow> shown(window.get());
    while (true) {
        // Each round waits for a fresh answer, so after a refusal the user can pick another name
        // in the same window.
        const QStringList paths = co_await qCoro(answers, &ChooserAnswers::Answered);
        if (paths.isEmpty() || !shown) {
            co_return {};
        }
        // Opening files or a folder skips the question. The list is not empty here, so first() is
        // valid, and a save target already carries its extension from the view model.
        if (!saving || co_await MayReplaceAsync(shown, paths.first())) {
            if (shown) {
                // Hiding the window makes the answer object emit an empty list, but nothing waits
                // for it any more and paths is still what the caller gets.
                shown->close();
            }
            co_return paths;
        }
        if (!shown) {
            co_return {};
        }
        shown->requestActivate(); // the keyboard comes back from the question
    }
}

} // namespace quorin::ui::services

#include "FileChooser.moc"
