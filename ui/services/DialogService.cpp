/*
 * Carries out the dialog, clipboard and file manager operations as coroutines. The three file
 * operations build a request with RequestOf and go through PickAsync, which tries the desktop's
 * chooser first and the in-app one when it gives no answer; the questions go through
 * ShowCodeDialogAsync and map its outcome. Owner is evaluated when an operation starts, so a
 * dialog opened over another takes the upper one as its parent. The service and its windows may be
 * destroyed during a wait, hence the QPointers that are tested after it.
 */
#include "ui/services/DialogService.h"

#include "platform/core/Errors.h"
#include "platform/localization/Localizer.h"
#include "ui/services/FileChooser.h"
#include "ui/services/FileChooserViewModel.h"
#include "ui/services/PortalFileChooser.h"
#include "ui/services/SystemFileManager.h"

#include <QClipboard>
#include <QFuture>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPromise>
#include <QQmlEngine>
#include <QQuickWindow>

#include <QCoro/QCoroFuture>

namespace quorin::ui::services {

namespace {

using localization::Localizer;

Q_LOGGING_CATEGORY(lcChooser, "quorin.ui.chooser")

// Completes once the shown window hides or is destroyed, whichever comes first. Waiting for the hiding
// alone never ends for a window destroyed while shown (a signal of a destroyed object never comes), and
// the task that showed it would then hold its command, and whatever that command holds, for good.
QCoro::Task<> WhileShownAsync(QPointer<QQuickWindow> window)
{
    // A window already hidden would send no further visibleChanged(false), so waiting on it would
    // not end.
    if (!window || !window->isVisible()) {
        co_return;
    }
    QPromise<void> ended;
    const QFuture<void> done = ended.future();
    ended.start();
    const auto end = [&ended] {
        // Hiding and destruction may both be reported before the coroutine resumes; only the first
        // finishes the promise.
        if (!ended.future().isFinished()) {
            ended.finish();
        }
    };
    // Declared after ended, context is destroyed before it, so no connection can reach a promise
    // that is gone.
    const QObject context; // ends both connections with this frame
    QObject::connect(window, &QWindow::visibleChanged, &context, [end](bool visible) {
        if (!visible) {
            end();
        }
    });
    QObject::connect(window, &QObject::destroyed, &context, end);
    co_await done;
}

// StartFolder is left for PickAsync to fill. Absent filters become an empty list, and the accept
// label is looked up in the language current at the call.
FileChooserRequest RequestOf(FileChooserRequest::Kind mode, QString title, const std::optional<std::vector<FileFilter>> &filters,
                             const char *acceptKey)
{
    return FileChooserRequest{.Mode = mode,
                              .Title = std::move(title),
                              .Filters = filters.value_or(std::vector<FileFilter>()),
                              .AcceptLabel = Localizer::Current().Get(QString::fromLatin1(acceptKey))};
}

std::optional<QString> First(const QStringList &paths)
{
    return paths.isEmpty() ? std::nullopt : std::optional(paths.first());
}

} // namespace

DialogService::DialogService(QQuickWindow *mainWindow, QObject *parent)
    : QObject(parent)
    , m_mainWindow(mainWindow)
{
    if (!mainWindow) {
        throw core::ArgumentNullException(QStringLiteral("mainWindow"));
    }
}

// Defined here because the unique_ptr needs the complete PortalFileChooser, which the header only
// declares.
DialogService::~DialogService() = default;

void DialogService::UseDesktopChooser(std::unique_ptr<PortalFileChooser> portal)
{
    m_portal = std::move(portal);
}

QQuickWindow *DialogService::Owner() const
{
    // A modal window without a QML engine is passed over, since ShowCodeDialogAsync builds its
    // dialog with the owner's engine.
    if (auto *modal = qobject_cast<QQuickWindow *>(QGuiApplication::modalWindow());
        modal && modal->isVisible() && qmlEngine(modal)) {
        return modal;
    }
    // A hidden override is skipped but kept, so it takes dialogs again once shown; a destroyed one
    // reads as null.
    if (m_ownerOverride && m_ownerOverride->isVisible()) {
        return m_ownerOverride;
    }
    return m_mainWindow;
}

void DialogService::UseOwner(QQuickWindow *window)
{
    m_ownerOverride = window == m_mainWindow ? nullptr : window;
}

QCoro::Task<QStringList> DialogService::OpenFilesAsync(QString title, bool allowMultiple,
                                                       std::optional<std::vector<FileFilter>> filters)
{
    FileChooserRequest request = RequestOf(FileChooserRequest::Kind::OpenFiles, title, filters, "chooser.open");
    request.AllowMultiple = allowMultiple;
    co_return co_await PickAsync(std::move(request));
}

QCoro::Task<std::optional<QString>> DialogService::OpenFolderAsync(QString title)
{
    co_return First(co_await PickAsync(RequestOf(FileChooserRequest::Kind::OpenFolder, title, {}, "chooser.selectFolder")));
}

QCoro::Task<std::optional<QString>> DialogService::SaveFileAsync(
    QString title, QString suggestedName, std::optional<std::vector<FileFilter>> filters)
{
    FileChooserRequest request = RequestOf(FileChooserRequest::Kind::SaveFile, title, filters, "chooser.save");
    request.SuggestedName = suggestedName;
    co_return First(co_await PickAsync(std::move(request)));
}

// Nothing and an empty list differ here: nothing from the desktop means it could not ask, so the
// in-app chooser opens, while an empty list means the user cancelled and ends the pick.
QCoro::Task<QStringList> DialogService::PickAsync(FileChooserRequest request)
{
    request.StartFolder = m_folders.StartFolder(request);
    const QPointer self(this);
    const QPointer<QQuickWindow> owner(Owner());
    std::optional<QStringList> chosen = co_await PickOnDesktopAsync(request, owner);
    if (!self) {
        co_return {};
    }
    if (!chosen) {
        chosen = co_await PickInAppAsync(request, owner);
    }
    // If the service is gone the user's choice is still returned; only remembering it is skipped,
    // as m_folders went with the service. A cancelled pick leaves the remembered folder as it was.
    if (self) {
        m_folders.Remember(request, *chosen);
    }
    co_return *chosen;
}

QCoro::Task<std::optional<QStringList>> DialogService::PickOnDesktopAsync(FileChooserRequest request, QPointer<QQuickWindow> owner)
{
    PortalFileChooser *portal = m_portal.get();
    const QPointer self(this);
    // self is tested after the await, because the service, and portal with it, may have been
    // destroyed meanwhile.
    if (portal == nullptr || !co_await portal->IsAvailableAsync() || !self) {
        co_return std::nullopt;
    }
    std::optional<QStringList> chosen = co_await portal->PickAsync(request, PortalFileChooser::ParentHandle(owner));
    // Failure, cancelling and the opening modes need no work on the name. self is tested last so
    // that m_mainWindow can be read below.
    if (!chosen || chosen->isEmpty() || request.Mode != FileChooserRequest::Kind::SaveFile || !self) {
        co_return chosen;
    }
    // The desktop asked about the name the user gave; a name we complete with its type's extension may
    // name another file, which is replaced only after asking.
    const QString target = FileChooserViewModel::WithExtension(
        chosen->first(), request.Filters.empty() ? QStringList() : request.Filters.front().Patterns);
    // An unchanged name skips the second question. Refusing gives an empty list rather than
    // nothing, so PickAsync treats it as cancelled and opens no other chooser.
    if (target != chosen->first() && !co_await FileChooser::MayReplaceAsync(owner ? owner.data() : m_mainWindow.data(), target)) {
        co_return QStringList();
    }
    co_return QStringList{target};
}

QCoro::Task<QStringList> DialogService::PickInAppAsync(FileChooserRequest request, QPointer<QQuickWindow> owner)
{
    try {
        // The await has to stay inside the try: a failure that comes while the chooser runs is
        // thrown at this point.
        co_return co_await FileChooser::ShowAsync(owner ? owner.data() : m_mainWindow.data(), request);
    } catch (const std::exception &failure) {
        qCWarning(lcChooser) << "The file chooser could not be opened:" << failure.what();
        throw core::InvalidOperationException(
            Localizer::Current().Format(QStringLiteral("chooser.failed"), {QString::fromUtf8(failure.what())}));
    }
}

QCoro::Task<bool> DialogService::ConfirmAsync(QString title, QString message, QString confirmText, QString cancelText)
{
    const CodeDialogResult result = co_await ShowCodeDialogAsync(
        Owner(), CodeDialogRequest{.Title = title, .Message = message, .ConfirmText = confirmText, .CancelText = cancelText});
    co_return result.Outcome == CodeDialogOutcome::Confirmed;
}

QCoro::Task<DialogChoice> DialogService::ChooseAsync(QString title, QString message, QString primaryText,
                                                              QString secondaryText, QString cancelText)
{
    // An empty secondaryText hides the middle button in the layout, leaving a two-way question.
    const CodeDialogResult result = co_await ShowCodeDialogAsync(
        Owner(), CodeDialogRequest{.Title = title,
                                   .Message = message,
                                   .ConfirmText = primaryText,
                                   .CancelText = cancelText,
                                   .SecondaryText = secondaryText});
    switch (result.Outcome) {
    case CodeDialogOutcome::Confirmed:
        co_return DialogChoice::Primary;
    case CodeDialogOutcome::Secondary:
        co_return DialogChoice::Secondary;
    case CodeDialogOutcome::Cancelled:
    case CodeDialogOutcome::Closed:
        break;
    }
    co_return DialogChoice::Cancel;
}

QCoro::Task<std::optional<QString>> DialogService::PromptAsync(QString title, QString message, QString initialValue)
{
    co_return co_await PromptWithAsync(CodeDialogRequest{.Title = title,
                                                         .Message = message,
                                                         .Input = CodeDialogRequest::InputKind::Text,
                                                         .InitialText = initialValue});
}

QCoro::Task<std::optional<QString>> DialogService::PromptPasswordAsync(QString title, QString message)
{
    co_return co_await PromptWithAsync(
        CodeDialogRequest{.Title = title, .Message = message, .Input = CodeDialogRequest::InputKind::Password});
}

// Serves both prompts and overwrites the captions, so callers need not set them.
QCoro::Task<std::optional<QString>> DialogService::PromptWithAsync(CodeDialogRequest request)
{
    // The captions follow the language current when the dialog is built.
    const localization::Localizer &localizer = localization::Localizer::Current();
    request.ConfirmText = localizer.Get(QStringLiteral("common.ok"));
    request.CancelText = localizer.Get(QStringLiteral("common.cancel"));
    const CodeDialogResult result = co_await ShowCodeDialogAsync(Owner(), request);
    // The outcome decides, as Text holds the box's content even after cancelling. A confirmed
    // empty box returns an empty string, not nothing.
    if (result.Outcome != CodeDialogOutcome::Confirmed) {
        co_return std::nullopt;
    }
    co_return result.Text;
}

QCoro::Task<> DialogService::CopyTextAsync(QString text)
{
    QGuiApplication::clipboard()->setText(text);
    co_return;
}

QCoro::Task<std::optional<QString>> DialogService::GetClipboardTextAsync()
{
    const QString text = QGuiApplication::clipboard()->text();
    // A clipboard without text also reads as an empty string, so both cases give nothing.
    co_return text.isEmpty() ? std::nullopt : std::optional(text);
}

QCoro::Task<> DialogService::ClearClipboardAsync()
{
    QGuiApplication::clipboard()->clear();
    co_return;
}

QCoro::Task<> DialogService::RevealFileInSystemAsync(QString path)
{
    co_await SystemFileManager::RevealFileAsync(path);
}

QCoro::Task<> DialogService::OpenFolderInSystemAsync(QString path)
{
    SystemFileManager::OpenFolder(path);
    co_return;
}

QCoro::Task<> DialogService::ShowDialogAsync(QObject *window)
{
    auto *const dialog = qobject_cast<QQuickWindow *>(window);
    // The cast gives null for a null pointer as well as for another kind of object, so one test
    // covers both.
    if (!dialog) {
        throw core::ArgumentNullException(QStringLiteral("dialog"));
    }
    QPointer<QQuickWindow> shown(dialog);
    QQuickWindow *owner = Owner();
    // Mirroring, parent and modality are set before show, since Qt applies a changed modality only
    // when a window is shown anew.
    dialog->setProperty("rightToLeft", owner->property("rightToLeft"));
    dialog->setTransientParent(owner);
    dialog->setModality(Qt::ApplicationModal);
    dialog->show();
    // Nothing of the service is used after this wait, so it may end before the dialog does.
    co_await WhileShownAsync(shown);
}

} // namespace quorin::ui::services
