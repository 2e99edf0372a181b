#pragma once

#include "ui/shell/NotificationAction.h"
#include "ui/shell/NotificationSeverity.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <vector>

namespace quorin::ui::shell {

// One message shown to the user: a toast card and an entry of the notification list. Nothing changes
// after construction; the texts that depend on the language are looked up on every read. UI thread only.
class NotificationItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ Title CONSTANT)
    Q_PROPERTY(QString message READ Message CONSTANT)
    Q_PROPERTY(bool hasActions READ HasActions CONSTANT)
    Q_PROPERTY(QVariantList actions READ ActionsForView CONSTANT)
    Q_PROPERTY(bool isInfo READ IsInfo CONSTANT)
    Q_PROPERTY(bool isSuccess READ IsSuccess CONSTANT)
    Q_PROPERTY(bool isWarning READ IsWarning CONSTANT)
    Q_PROPERTY(bool isError READ IsError CONSTANT)
    Q_PROPERTY(QString severityText READ SeverityText CONSTANT)
    Q_PROPERTY(QString severityClass READ SeverityClass CONSTANT)
    Q_PROPERTY(QString iconKey READ IconKey CONSTANT)
    Q_PROPERTY(QString timeText READ TimeText CONSTANT)

public:
    // The action commands become children of the item.
    NotificationItem(NotificationSeverity severity, QString title, QString message,
                     std::vector<NotificationAction> actions = {}, QObject *parent = nullptr);

    [[nodiscard]] NotificationSeverity Severity() const { return m_severity; }
    [[nodiscard]] const QString &Title() const { return m_title; }
    [[nodiscard]] const QString &Message() const { return m_message; }
    [[nodiscard]] const std::vector<NotificationAction> &Actions() const { return m_actions; }
    [[nodiscard]] const QDateTime &Timestamp() const { return m_timestamp; }
    [[nodiscard]] bool HasActions() const { return !m_actions.empty(); }
    [[nodiscard]] bool IsInfo() const { return m_severity == NotificationSeverity::Info; }
    [[nodiscard]] bool IsSuccess() const { return m_severity == NotificationSeverity::Success; }
    [[nodiscard]] bool IsWarning() const { return m_severity == NotificationSeverity::Warning; }
    [[nodiscard]] bool IsError() const { return m_severity == NotificationSeverity::Error; }
    // A severity outside the enumeration reads as Info in every derived value.
    [[nodiscard]] QString SeverityText() const;
    [[nodiscard]] QString SeverityClass() const;
    // The key of the severity icon in the theme's icon set ("Icon.AlertCircle").
    [[nodiscard]] QString IconKey() const;
    [[nodiscard]] QString TimeText() const;
    // What assistive technology reads out when the item is shown.
    [[nodiscard]] QString AnnouncementText() const;

private:
    [[nodiscard]] QVariantList ActionsForView() const;

    NotificationSeverity m_severity;
    QString m_title;
    QString m_message;
    std::vector<NotificationAction> m_actions;
    QDateTime m_timestamp;
};

} // namespace quorin::ui::shell
