/*
 * Stores an option's value and one string, which Label returns unchanged for a literal option and
 * otherwise uses as a localisation key.
 */
#include "ui/Tools/ToolChoice.h"

#include "platform/localization/Localizer.h"

namespace quorin::ui::tools {

ToolChoice::ToolChoice(QVariant value, QString labelKey, bool isLiteral, QObject *parent)
    : QObject(parent)
    , m_value(std::move(value))
    , m_label(std::move(labelKey))
    , m_isLiteral(isLiteral)
{ }

QString ToolChoice::Label() const
{
    return m_isLiteral ? m_label : localization::Localizer::Current().Get(m_label);
}

} // namespace quorin::ui::tools
