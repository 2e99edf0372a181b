#include "ui/AsyncRelayCommand.h"

#include "platform/core/Errors.h"
#include "ui/SafetyNet.h"

#include <QPointer>
#include <QScopeGuard>

namespace quorin::ui {

AsyncRelayCommand::AsyncRelayCommand(Action execute, QObject *parent)
    : AsyncRelayCommand(std::move(execute), Predicate(), parent)
{ }

AsyncRelayCommand::AsyncRelayCommand(Action execute, Predicate canExecute, QObject *parent)
    : AsyncRelayCommand(execute
            ? ParameterAction([execute = std::move(execute)](QVariant, std::stop_token stop) { return execute(stop); })
            : ParameterAction(),
        std::move(canExecute), parent)
{ }

AsyncRelayCommand::AsyncRelayCommand(ParameterAction execute, QObject *parent)
    : AsyncRelayCommand(std::move(execute), Predicate(), parent)
{ }

AsyncRelayCommand::AsyncRelayCommand(ParameterAction execute, Predicate canExecute, QObject *parent)
    : QObject(parent)
    , m_execute(std::move(execute))
    , m_canExecute(std::move(canExecute))
{
    if (!m_execute) {
        throw core::ArgumentNullException(QStringLiteral("execute"));
    }
}

bool AsyncRelayCommand::CanExecute() const
{
    if (m_isBusy) {
        return false;
    }
    // QML reads this in a binding; a throwing predicate must not reach the engine, so it counts as "no".
    bool allowed = false;
    Guarded(QStringLiteral("command predicate"), [&] { allowed = !m_canExecute || m_canExecute(); });
    return allowed;
}

void AsyncRelayCommand::Execute(const QVariant &parameter)
{
    if (!CanExecute()) {
        return;
    }
    StartAndReport(ExecuteAsync(parameter), objectName().isEmpty() ? QStringLiteral("command") : objectName());
}

QCoro::Task<> AsyncRelayCommand::ExecuteAsync(QVariant parameter)
{
    if (!CanExecute()) {
        co_return;
    }
    m_stop = std::stop_source();
    const std::stop_token stop = m_stop.get_token();
    // The action may close the view that owns this command; only a live command is touched afterwards.
    QPointer<AsyncRelayCommand> self(this);
    SetBusy(true);
    const auto idle = qScopeGuard([self] {
        if (self) {
            self->SetBusy(false);
        }
    });
    // Copied so that the action outlives a command destroyed while the action runs.
    const ParameterAction action = m_execute;
    co_await action(std::move(parameter), stop);
}

void AsyncRelayCommand::Cancel()
{
    m_stop.request_stop();
}

void AsyncRelayCommand::RaiseCanExecuteChanged()
{
    Q_EMIT CanExecuteChanged();
}

void AsyncRelayCommand::SetBusy(bool value)
{
    if (m_isBusy == value) {
        return;
    }
    m_isBusy = value;
    Q_EMIT IsBusyChanged();
    Q_EMIT CanExecuteChanged();
}

} // namespace quorin::ui
