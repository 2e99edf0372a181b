/*
 * Builds an action button around an asynchronous command and looks up its label at each read.
 */
#include "ui/Tools/ToolAction.h"

#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/theming/IconSet.h"

namespace quorin::ui::tools {

ToolAction::ToolAction(
    QString labelKey, QString iconKey, std::function<QCoro::Task<>(std::stop_token)> execute, bool isPrimary)
    : m_labelKey(std::move(labelKey))
    , m_iconKey(std::move(iconKey))
    , m_command(new AsyncRelayCommand(std::move(execute), this))
    , m_isPrimary(isPrimary)
{ }

QString ToolAction::Label() const
{
    return localization::Localizer::Current().Get(m_labelKey);
}

bool ToolAction::HasIcon() const
{
    static constexpr QStringView prefix = u"Icon.";
    // The icon set is asked for the part after the prefix: "Icon.Copy" is looked up as "Copy", and
    // a key without the prefix counts as having no icon.
    return m_iconKey.startsWith(prefix) && theming::IconSet::PathOf(m_iconKey.mid(prefix.size())).has_value();
}

} // namespace quorin::ui::tools
