#pragma once

#include <QObject>
#include <QPointer>

namespace quorin::ui::commands {

// Lets a shell command run another object's command without owning it: the shell takes ownership of
// its command objects, while a page's commands belong to the page. canExecute follows the target's;
// without a target (it was destroyed) nothing can run.
class ForwardedCommand : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canExecute READ CanExecute NOTIFY CanExecuteChanged)

public:
    // target: an object with a "canExecute" property and an "execute()" invokable.
    explicit ForwardedCommand(QObject *target, QObject *parent = nullptr);

    [[nodiscard]] bool CanExecute() const;
    Q_INVOKABLE void execute();

Q_SIGNALS:
    void CanExecuteChanged();

private:
    QPointer<QObject> m_target;
};

} // namespace quorin::ui::commands
