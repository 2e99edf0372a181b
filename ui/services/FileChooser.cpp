#include "ui/services/FileChooser.h"

#include "platform/core/Errors.h"
#include "platform/localization/Localizer.h"
#include "ui/QmlEngineSetup.h"
#include "ui/services/CodeDialog.h"
#include "ui/services/FileChooserViewModel.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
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
        connect(&model, &FileChooserViewModel::Chosen, this, [this](const QStringList &paths) { Q_EMIT Answered(paths); });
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

struct LaterDeleter {
    void operator()(QObject *object) const { object->deleteLater(); }
};

std::unique_ptr<QQuickWindow, LaterDeleter> CreateWindow(QQuickWindow *owner, FileChooserViewModel *model)
{
    QQmlEngine *engine = owner ? qmlEngine(owner) : nullptr;
    if (!engine) {
        throw core::InvalidOperationException(QStringLiteral("A file chooser needs an owner window built by QML."));
    }
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Quorin/Services/FileChooserDialog.qml")));
    std::unique_ptr<QQuickWindow, LaterDeleter> window(qobject_cast<QQuickWindow *>(CreateWithProperties(component,
        {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(model)},
         {QStringLiteral("rightToLeft"), owner->property("rightToLeft").toBool()}})));
    if (!window) {
        throw core::InvalidOperationException(component.errorString());
    }
    QQmlEngine::setObjectOwnership(window.get(), QQmlEngine::CppOwnership);
    return window;
}

// Whether the chosen save target may be written: a new name, or an existing file the user agreed to replace.
QCoro::Task<bool> MayWriteAsync(QQuickWindow *chooser, QString path)
{
    const QFileInfo target(path);
    if (!target.exists()) {
        co_return true;
    }
    const localization::Localizer &texts = localization::Localizer::Current();
    const CodeDialogResult answer = co_await ShowCodeDialogAsync(chooser,
        CodeDialogRequest{.Title = texts.Get(QStringLiteral("chooser.replace.title")),
                          .Message = texts.Format(QStringLiteral("chooser.replace"),
                              {target.fileName(), QDir::toNativeSeparators(target.path())}),
                          .ConfirmText = texts.Get(QStringLiteral("chooser.replace.confirm")),
                          .CancelText = texts.Get(QStringLiteral("common.cancel"))});
    co_return answer.Outcome == CodeDialogOutcome::Confirmed;
}

} // namespace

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
    window->setTransientParent(owner);
    window->setPosition(owner->x() + (owner->width() - window->width()) / 2,
                        owner->y() + (owner->height() - window->height()) / 2);
    window->show();
    window->requestActivate();
    const QPointer<QQuickWindow> shown(window.get());
    while (true) {
        const QStringList paths = co_await qCoro(answers, &ChooserAnswers::Answered);
        if (paths.isEmpty() || !shown) {
            co_return {};
        }
        if (!saving || co_await MayWriteAsync(shown, paths.first())) {
            if (shown) {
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
