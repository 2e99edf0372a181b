#pragma once

#include <QObject>
#include <QString>

namespace quorin::ui::tools {

// One filter of a catalog hub: "all", "favorites", "recent" or "cat:" + a category text, with its label.
// Immutable.
class ToolFilter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ Id CONSTANT)
    Q_PROPERTY(QString label READ Label CONSTANT)

public:
    ToolFilter(QString id, QString label)
        : m_id(std::move(id))
        , m_label(std::move(label))
    { }

    [[nodiscard]] const QString &Id() const { return m_id; }
    [[nodiscard]] const QString &Label() const { return m_label; }
    [[nodiscard]] QString ToString() const { return m_label; }

private:
    QString m_id;
    QString m_label;
};

} // namespace quorin::ui::tools
