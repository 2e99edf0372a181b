#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace quorin::ui::tools {

// One option of a choice field: a value and its label, either a localisation key read at every access
// or, for a literal option, the text itself. Immutable.
class ToolChoice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ Label CONSTANT)

public:
    ToolChoice(QVariant value, QString labelKey, bool isLiteral = false, QObject *parent = nullptr);

    [[nodiscard]] const QVariant &Value() const { return m_value; }
    [[nodiscard]] QString Label() const;
    [[nodiscard]] bool IsLiteral() const { return m_isLiteral; }
    [[nodiscard]] QString ToString() const { return Label(); }

private:
    QVariant m_value;
    QString m_label;
    bool m_isLiteral;
};

} // namespace quorin::ui::tools
