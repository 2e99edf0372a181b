#pragma once

#include <QObject>
#include <QVariant>

#include <functional>

namespace quorin::ui {

// A command that a view model exposes to its view: QML binds `enabled` to canExecute and calls
// execute(). The action runs inside the exception boundary; a failure goes to the safety net.
class RelayCommand : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canExecute READ CanExecute NOTIFY CanExecuteChanged)
public:
    using Action = std::function<void(const QVariant &parameter)>;
    using Predicate = std::function<bool()>;

    explicit RelayCommand(Action execute, QObject *parent = nullptr);
    RelayCommand(Action execute, Predicate canExecute, QObject *parent = nullptr);
    explicit RelayCommand(const std::function<void()> &execute, QObject *parent = nullptr);
    RelayCommand(const std::function<void()> &execute, Predicate canExecute, QObject *parent = nullptr);

    [[nodiscard]] bool CanExecute() const;

    // Runs the action when CanExecute() allows it; otherwise does nothing.
    void Execute(const QVariant &parameter = {});

    // The owner calls this when a property that the predicate reads has changed.
    void RaiseCanExecuteChanged();

    Q_INVOKABLE void execute(const QVariant &parameter = {}) { Execute(parameter); }

Q_SIGNALS:
    void CanExecuteChanged();

private:
    Action m_execute;
    Predicate m_canExecute;
};

} // namespace quorin::ui
