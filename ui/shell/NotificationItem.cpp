/*
 * Holds one notice and derives its display values from the severity. A single table supplies the
 * text key, style class and icon key, so the three getters cannot disagree. Localised texts are
 * resolved at each read, while the timestamp is fixed at construction and only its formatting
 * follows the culture.
 */
#include "ui/shell/NotificationItem.h"

#include "platform/localization/Localizer.h"

#include <QVariantMap>

namespace quorin::ui::shell {

namespace {

// TextKey is a localisation key to be looked up; the other two are handed to the view as they are.
struct SeverityLook {
    const char *TextKey;
    const char *StyleClass;
    const char *IconKey;
};

const SeverityLook &LookOf(NotificationSeverity severity)
{
    // Rows must stay in the numeric order of NotificationSeverity, because the value is used as
    // the index: Warning is 2 and picks the third row.
    static constexpr SeverityLook looks[] = {
        {"severity.info", "info", "Icon.Info"},
        {"severity.success", "success", "Icon.CheckCircle"},
        {"severity.warning", "warning", "Icon.AlertCircle"},
        {"severity.error", "error", "Icon.AlertCircle"},
    };
    const auto index = static_cast<qint32>(severity);
    // The bound 4 is the number of rows and has to grow with the table. A value such as 7, cast
    // into the enum, gets the first row instead of reading past the end.
    return index >= 0 && index < 4 ? looks[index] : looks[0];
}

} // namespace

NotificationItem::NotificationItem(NotificationSeverity severity, QString title, QString message,
                                   std::vector<NotificationAction> actions, QObject *parent)
    : QObject(parent)
    , m_severity(severity)
    , m_title(std::move(title))
    , m_message(std::move(message))
    , m_actions(std::move(actions))
    , m_timestamp(QDateTime::currentDateTime())
{
    // Reparenting ties each command's lifetime to this item, so they are deleted together. The
    // pointer is tested first because an action may carry no command, or one already destroyed.
    for (const NotificationAction &action : m_actions) {
        if (action.Command) {
            action.Command->setParent(this);
        }
    }
}

QString NotificationItem::SeverityText() const
{
    return localization::Localizer::Current().Get(QLatin1String(LookOf(m_severity).TextKey));
}

QString NotificationItem::SeverityClass() const
{
    return QLatin1String(LookOf(m_severity).StyleClass);
}

QString NotificationItem::IconKey() const
{
    return QLatin1String(LookOf(m_severity).IconKey);
}

QString NotificationItem::TimeText() const
{
    const QLocale culture = localization::Localizer::Current().FormatCulture();
    return culture.toString(m_timestamp.time(), QLocale::ShortFormat);
}

QString NotificationItem::AnnouncementText() const
{
    const localization::Localizer &localizer = localization::Localizer::Current();
    // A notice without a message uses its own text, so no empty placeholder is left in the
    // announcement.
    if (m_message.isEmpty()) {
        return localizer.Format(QStringLiteral("a11y.announce.short"), {SeverityText(), m_title});
    }
    return localizer.Format(QStringLiteral("a11y.announce"), {SeverityText(), m_title, m_message});
}

QVariantList NotificationItem::ActionsForView() const
{
    // QML reads the entries by these map keys, so renaming one breaks the views that use it. A
    // command that has been destroyed appears as a null object.
    QVariantList actions;
    for (const NotificationAction &action : m_actions) {
        actions.append(QVariantMap{{QStringLiteral("text"), action.Text},
                                   {QStringLiteral("command"), QVariant::fromValue(action.Command.data())},
                                   {QStringLiteral("isPrimary"), action.IsPrimary}});
    }
    return actions;
}

} // namespace quorin::ui::shell
