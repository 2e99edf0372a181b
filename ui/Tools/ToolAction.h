#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <stop_token>

namespace quorin::ui {
class AsyncRelayCommand;
}

namespace quorin::ui::tools {

// A button of a mode's action bar. The page makes it with the command that runs the action's work; the
// primary action of a mode is drawn in the accent colour.
class ToolAction : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ Label NOTIFY LabelChanged)
    Q_PROPERTY(QString iconKey READ IconKey CONSTANT)
    Q_PROPERTY(bool hasIcon READ HasIcon CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *command READ Command CONSTANT)
    Q_PROPERTY(bool isPrimary READ IsPrimary CONSTANT)
    Q_PROPERTY(bool isSecondary READ IsSecondary CONSTANT)
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")

public:
    // The button's command runs execute; a second click waits until the first run has ended.
    ToolAction(QString labelKey, QString iconKey, std::function<QCoro::Task<>(std::stop_token)> execute,
        bool isPrimary = false);

    [[nodiscard]] const QString &LabelKey() const { return m_labelKey; }
    [[nodiscard]] QString Label() const;
    // The icon's resource key ("Icon.Copy"); the view draws it only when the icon set has it.
    [[nodiscard]] const QString &IconKey() const { return m_iconKey; }
    [[nodiscard]] bool HasIcon() const;
    [[nodiscard]] AsyncRelayCommand *Command() const { return m_command; }
    [[nodiscard]] bool IsPrimary() const { return m_isPrimary; }
    [[nodiscard]] bool IsSecondary() const { return !m_isPrimary; }

    // Announces Label again after a language change.
    void Refresh() { Q_EMIT LabelChanged(); }
    [[nodiscard]] QString ToString() const { return Label(); }

Q_SIGNALS:
    void LabelChanged();

private:
    QString m_labelKey;
    QString m_iconKey;
    AsyncRelayCommand *m_command;
    bool m_isPrimary;
};

} // namespace quorin::ui::tools
