/*
 * Builds a QML window for an owner window, hands it to C++ with delayed deletion, and places it
 * over that owner.
 */
#include "ui/services/DialogWindow.h"

#include "platform/core/Errors.h"
#include "ui/QmlEngineSetup.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace quorin::ui::services {

void DialogWindow::LaterDeleter::operator()(QObject *window) const
{
    window->deleteLater();
}

QQmlEngine &DialogWindow::EngineOf(QQuickWindow *owner)
{
    QQmlEngine *engine = owner ? qmlEngine(owner) : nullptr;
    if (!engine) {
        throw core::InvalidOperationException(QStringLiteral("A dialog needs an owner window built by QML."));
    }
    return *engine;
}

DialogWindow::Owned DialogWindow::Create(QQmlComponent &component, QVariantMap properties, QQuickWindow &owner)
{
    // An entry of the same name in properties is replaced, so the owner's direction wins.
    properties.insert(QStringLiteral("rightToLeft"), owner.property("rightToLeft").toBool());
    Owned window(qobject_cast<QQuickWindow *>(CreateWithProperties(component, properties, qmlContext(&owner))));
    if (!window) {
        throw core::InvalidOperationException(QStringLiteral("The dialog could not be built: %1").arg(component.errorString()));
    }
    // Keeps the QML garbage collector from deleting the window while the unique_ptr still holds
    // it.
    QQmlEngine::setObjectOwnership(window.get(), QQmlEngine::CppOwnership);
    return window;
}

void DialogWindow::ShowOver(QQuickWindow &dialog, QQuickWindow &owner)
{
    dialog.setTransientParent(&owner);
    // With the owner at x 100 and 800 wide, a dialog 400 wide goes to x 300; one larger than its
    // owner sticks out equally on both sides.
    dialog.setPosition(owner.x() + (owner.width() - dialog.width()) / 2, owner.y() + (owner.height() - dialog.height()) / 2);
    dialog.show();
    dialog.requestActivate();
}

} // namespace quorin::ui::services
