#pragma once

#include "ui/Tools/ToolField.h"

#include <QVariant>

namespace quorin::ui::tools {

// A number input with bounds and a step. The value may be empty and is stored as given, unclamped;
// IntValue() is what a tool reads when it needs a whole number within the bounds.
class NumberField : public ToolField
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Fields are made by their tool page")
    Q_PROPERTY(QVariant value READ ValueVariant WRITE SetValueVariant NOTIFY ValueChanged)
    Q_PROPERTY(double minimum READ Minimum CONSTANT)
    Q_PROPERTY(double maximum READ Maximum CONSTANT)
    Q_PROPERTY(double increment READ Increment CONSTANT)
    Q_PROPERTY(QString formatString READ FormatString CONSTANT)
    Q_PROPERTY(int decimals READ Decimals CONSTANT)

public:
    NumberField(ToolPageViewModel *page, QString labelKey, std::optional<QString> hintKey, std::optional<double> value,
        double minimum, double maximum, double increment = 1);

    [[nodiscard]] QString Kind() const override { return QStringLiteral("number"); }

    [[nodiscard]] const std::optional<double> &Value() const { return m_value; }
    void SetValue(std::optional<double> value);
    [[nodiscard]] double Minimum() const { return m_minimum; }
    [[nodiscard]] double Maximum() const { return m_maximum; }
    [[nodiscard]] double Increment() const { return m_increment; }
    // The number box's display pattern: "0" shows whole numbers, "0.00" two decimals.
    [[nodiscard]] const QString &FormatString() const { return m_formatString; }
    // Set while the page is built; announces nothing.
    void SetFormatString(QString value) { m_formatString = std::move(value); }
    // The decimals that FormatString shows.
    [[nodiscard]] int Decimals() const;

    // The value (the minimum when empty), clamped to the bounds, with its fraction dropped toward zero.
    [[nodiscard]] qint32 IntValue() const;

Q_SIGNALS:
    void ValueChanged();

private:
    [[nodiscard]] QVariant ValueVariant() const;
    void SetValueVariant(const QVariant &value);

    std::optional<double> m_value;
    double m_minimum;
    double m_maximum;
    double m_increment;
    QString m_formatString = QStringLiteral("0");
};

} // namespace quorin::ui::tools
