#include "ui/updates/QmlUpdateWindowHost.h"

#include "platform/core/Errors.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/DialogWindow.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/ShellWindow.h"
#include "ui/updates/UpdateWindowViewModel.h"

#include <QQmlComponent>
#include <QQuickWindow>

namespace quorin::ui::updates {

QmlUpdateWindowHost::QmlUpdateWindowHost(hosting::QuorinContext &context, QQuickWindow *mainWindow)
    : m_context(context)
    , m_mainWindow(mainWindow)
{ }

QCoro::Task<> QmlUpdateWindowHost::ShowAsync(UpdateWindowViewModel *window)
{
    if (!m_mainWindow) {
        co_return; // the application is closing
    }
    QQmlComponent component(&services::DialogWindow::EngineOf(m_mainWindow),
        QUrl(QStringLiteral("qrc:/Quorin/Updates/UpdateWindow.qml")));
    const services::DialogWindow::Owned shown = services::DialogWindow::Create(
        component, {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(window)}}, *m_mainWindow);
    co_await m_context.Dialogs().ShowDialogAsync(shown.get());
}

QCoro::Task<bool> QmlUpdateWindowHost::CloseApplicationAsync()
{
    // The main window's code behind is its "shell" property; a product's own main window has none, and
    // then the close counts as refused.
    auto *shellWindow = m_mainWindow ? qobject_cast<shell::ShellWindow *>(m_mainWindow->property("shell").value<QObject *>())
                                     : nullptr;
    if (shellWindow == nullptr) {
        co_return false;
    }
    co_return co_await shellWindow->CloseAfterConfirmAsync();
}

} // namespace quorin::ui::updates
