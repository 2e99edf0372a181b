/*
 * Wraps an action and an optional predicate as a command. The constructors all end in the one that
 * takes both, which rejects an empty action; running the command asks the predicate first, and
 * both calls go through Guarded.
 */
#include "ui/RelayCommand.h"

#include "platform/core/Errors.h"
#include "ui/SafetyNet.h"

namespace quorin::ui {

namespace {

RelayCommand::Action IgnoringParameter(const std::function<void()> &execute)
{
    if (!execute) {
        // An empty function must stay empty: wrapped in a lambda it would pass the constructor's
        // check and fail only when executed.
        return {};
    }
    return [execute](const QVariant &) { execute(); };
}

} // namespace

RelayCommand::RelayCommand(Action execute, QObject *parent)
    : RelayCommand(std::move(execute), Predicate(), parent)
{
}

RelayCommand::RelayCommand(Action execute, Predicate canExecute, QObject *parent)
    : QObject(parent)
    , m_execute(std::move(execute))
    , m_canExecute(std::move(canExecute))
{
    if (!m_execute) {
        throw core::ArgumentNullException(QStringLiteral("execute"));
    }
}

RelayCommand::RelayCommand(const std::function<void()> &execute, QObject *parent)
    : RelayCommand(IgnoringParameter(execute), Predicate(), parent)
{
}

RelayCommand::RelayCommand(const std::function<void()> &execute, Predicate canExecute, QObject *parent)
    : RelayCommand(IgnoringParameter(execute), std::move(canExecute), parent)
{
}

bool RelayCommand::CanExecute() const
{
    // QML reads this in a binding; a throwing predicate must not reach the engine, so it counts as "no".
    bool allowed = false;
    // Without a predicate the command is allowed. If the predicate throws, the assignment never
    // happens and allowed stays false.
    Guarded(QStringLiteral("command predicate"), [&] { allowed = !m_canExecute || m_canExecute(); });
    return allowed;
}

void RelayCommand::Execute(const QVariant &parameter)
{
    // Asked again here because a view may act on an outdated canExecute.
    if (!CanExecute()) {
        return;
    }
    Guarded(objectName().isEmpty() ? QStringLiteral("command") : objectName(), [&] { m_execute(parameter); });
}

void RelayCommand::RaiseCanExecuteChanged()
{
    Q_EMIT CanExecuteChanged();
}

} // namespace quorin::ui
