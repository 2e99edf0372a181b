#include "ui/services/DialogService.h"

#include "platform/core/Errors.h"
#include "platform/localization/Localizer.h"
#include "ui/services/SystemFileManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickWindow>

#include <QCoro/QCoroSignal>

namespace quorin::ui::services {

namespace {

QStringList FiltersOf(const std::optional<std::vector<FileFilter>> &filters)
{
    if (!filters) {
        return {};
    }
    QList<FilePicker::NamedPatterns> types;
    for (const FileFilter &filter : *filters) {
        types.append({filter.Name, filter.Patterns});
    }
    return FilePicker::NameFilters(types);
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

QQuickWindow *DialogService::Owner() const
{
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
    co_return co_await FilePicker::OpenFilesAsync(Owner(), title, allowMultiple, FiltersOf(filters));
}

QCoro::Task<std::optional<QString>> DialogService::OpenFolderAsync(QString title)
{
    co_return co_await FilePicker::OpenFolderAsync(Owner(), title);
}

QCoro::Task<std::optional<QString>> DialogService::SaveFileAsync(
    QString title, QString suggestedName, std::optional<std::vector<FileFilter>> filters)
{
    co_return co_await FilePicker::SaveFileAsync(Owner(), title, suggestedName, FiltersOf(filters));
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

QCoro::Task<std::optional<QString>> DialogService::PromptWithAsync(CodeDialogRequest request)
{
    // The captions follow the language current when the dialog is built.
    const localization::Localizer &localizer = localization::Localizer::Current();
    request.ConfirmText = localizer.Get(QStringLiteral("common.ok"));
    request.CancelText = localizer.Get(QStringLiteral("common.cancel"));
    const CodeDialogResult result = co_await ShowCodeDialogAsync(Owner(), request);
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
    if (!dialog) {
        throw core::ArgumentNullException(QStringLiteral("dialog"));
    }
    QPointer<QQuickWindow> shown(dialog);
    QQuickWindow *owner = Owner();
    dialog->setProperty("rightToLeft", owner->property("rightToLeft"));
    dialog->setTransientParent(owner);
    dialog->setModality(Qt::ApplicationModal);
    dialog->show();
    while (shown && shown->isVisible()) {
        co_await qCoro(shown.data(), &QWindow::visibleChanged);
    }
}

} // namespace quorin::ui::services
