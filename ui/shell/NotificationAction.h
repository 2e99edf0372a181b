#pragma once

#include <QPointer>
#include <QString>

class QObject;

namespace quorin::ui::shell {

// One button of a notice: an already localised caption and the command object (with an "execute()"
// invokable) that pressing it runs. The command is owned by the notice's item.
struct NotificationAction {
    QString Text;
    QPointer<QObject> Command;
    bool IsPrimary = false;

    friend bool operator==(const NotificationAction &a, const NotificationAction &b)
    {
        return a.Text == b.Text && a.Command == b.Command && a.IsPrimary == b.IsPrimary;
    }
};

} // namespace quorin::ui::shell
