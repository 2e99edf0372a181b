/*
 * Reaches the target through Qt's meta-object system alone, by property and method name, so any
 * QObject with the right members will do and its class need not be known here.
 */
#include "ui/commands/ForwardedCommand.h"

#include <QMetaMethod>
#include <QMetaProperty>

namespace quorin::ui::commands {

ForwardedCommand::ForwardedCommand(QObject *target, QObject *parent)
    : QObject(parent)
    , m_target(target)
{
    const QMetaObject *type = target->metaObject();
    const QMetaProperty canExecute = type->property(type->indexOfProperty("canExecute"));
    if (canExecute.hasNotifySignal()) {
        connect(target, canExecute.notifySignal(), this,
            metaObject()->method(metaObject()->indexOfSignal("CanExecuteChanged()")));
    }
    // QPointers are already cleared when destroyed is emitted, so a listener that reads canExecute
    // in response gets false.
    connect(target, &QObject::destroyed, this, &ForwardedCommand::CanExecuteChanged);
}

bool ForwardedCommand::CanExecute() const
{
    return m_target && m_target->property("canExecute").toBool();
}

void ForwardedCommand::execute()
{
    if (CanExecute()) {
        QMetaObject::invokeMethod(m_target, "execute", Qt::DirectConnection);
    }
}

} // namespace quorin::ui::commands
