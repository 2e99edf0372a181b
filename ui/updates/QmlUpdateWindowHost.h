#pragma once

#include "ui/updates/IUpdateWindowHost.h"

#include <QPointer>

class QQuickWindow;

namespace quorin::ui::hosting {
class QuorinContext;
}

namespace quorin::ui::updates {

// Shows the update window (qrc:/Quorin/Updates/UpdateWindow.qml) modally over the main window through the
// context's dialog service, and closes the application through the main window's confirmed close.
class QmlUpdateWindowHost : public IUpdateWindowHost
{
public:
    QmlUpdateWindowHost(hosting::QuorinContext &context, QQuickWindow *mainWindow);

    [[nodiscard]] QCoro::Task<> ShowAsync(UpdateWindowViewModel *window) override;
    [[nodiscard]] QCoro::Task<bool> CloseApplicationAsync() override;

private:
    hosting::QuorinContext &m_context;
    QPointer<QQuickWindow> m_mainWindow;
};

} // namespace quorin::ui::updates
