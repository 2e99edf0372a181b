#pragma once

#include <QObject>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <stop_token>

namespace quorin::ui {

// A command whose action is a coroutine. While it runs, isBusy is true and canExecute is false, so a
// second click cannot start it twice. Execute() starts the action and routes its failure to the safety
// net; a cancelled run ends quietly.
class AsyncRelayCommand : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canExecute READ CanExecute NOTIFY CanExecuteChanged)
    Q_PROPERTY(bool isBusy READ IsBusy NOTIFY IsBusyChanged)
public:
    using Action = std::function<QCoro::Task<>(std::stop_token stop)>;
    // An action that takes the command parameter (a tab of a context menu, say); QML passes it to execute().
    using ParameterAction = std::function<QCoro::Task<>(QVariant parameter, std::stop_token stop)>;
    using Predicate = std::function<bool()>;

    explicit AsyncRelayCommand(Action execute, QObject *parent = nullptr);
    AsyncRelayCommand(Action execute, Predicate canExecute, QObject *parent = nullptr);
    explicit AsyncRelayCommand(ParameterAction execute, QObject *parent = nullptr);
    AsyncRelayCommand(ParameterAction execute, Predicate canExecute, QObject *parent = nullptr);

    [[nodiscard]] bool CanExecute() const;
    [[nodiscard]] bool IsBusy() const { return m_isBusy; }

    // Starts the action when CanExecute() allows it, without waiting for it.
    void Execute(const QVariant &parameter = {});

    // Runs the action and lets its exception reach the caller; for callers that compose commands.
    // Does nothing when CanExecute() is false.
    [[nodiscard]] QCoro::Task<> ExecuteAsync(QVariant parameter = {});

    // Asks the running action to stop; it sees the request through its stop token.
    void Cancel();

    // The owner calls this when a property that the predicate reads has changed.
    void RaiseCanExecuteChanged();

    Q_INVOKABLE void execute(const QVariant &parameter = {}) { Execute(parameter); }
    Q_INVOKABLE void cancel() { Cancel(); }

Q_SIGNALS:
    void CanExecuteChanged();
    void IsBusyChanged();

private:
    void SetBusy(bool value);

    ParameterAction m_execute;
    Predicate m_canExecute;
    std::stop_source m_stop;
    bool m_isBusy = false;
};

} // namespace quorin::ui
