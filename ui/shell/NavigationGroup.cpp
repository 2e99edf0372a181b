/*
 * Presents one sidebar section over pages that the shell selects from. The group stores its page
 * list and expanded state but no selection of its own: reads are derived from the shell's selected
 * page and writes are passed on to the shell. Title and toggle label are looked up on each read,
 * so a language change only needs the signals.
 */
#include "ui/shell/NavigationGroup.h"

#include "platform/localization/Localizer.h"
#include "ui/RelayCommand.h"
#include "ui/shell/PageViewModel.h"
#include "ui/shell/ShellViewModel.h"

namespace quorin::ui::shell {

NavigationGroup::NavigationGroup(ShellViewModel *shell, std::optional<QString> titleKey)
    : QObject(shell)
    , m_shell(shell)
    , m_titleKey(std::move(titleKey))
    , m_pages(new RefList<PageViewModel>(this))
    , m_toggleCommand(new RelayCommand([this] { SetIsExpanded(!m_isExpanded); }, this))
{
    connect(&localization::Localizer::Current(), &localization::Localizer::TextsChanged, this, [this] {
        Q_EMIT TitleChanged();
        Q_EMIT ToggleLabelChanged();
    });
}

QString NavigationGroup::Title() const
{
    // A group without a key still yields a text here, which ToggleLabel needs for its wording.
    return localization::Localizer::Current().Get(m_titleKey.value_or(QStringLiteral("shell.workspace")));
}

void NavigationGroup::SetIsExpanded(bool value)
{
    if (m_isExpanded == value) {
        return;
    }
    m_isExpanded = value;
    // The label depends on the expanded state, so it is announced along with it.
    Q_EMIT ToggleLabelChanged();
    Q_EMIT IsExpandedChanged();
}

QString NavigationGroup::ToggleLabel() const
{
    // The label names what pressing will do, so an expanded group offers to collapse.
    const QString key = m_isExpanded ? QStringLiteral("shell.section.collapse") : QStringLiteral("shell.section.expand");
    return localization::Localizer::Current().Format(key, {Title()});
}

PageViewModel *NavigationGroup::Selected() const
{
    PageViewModel *selected = m_shell->SelectedPage();
    if (selected == nullptr || m_pages->Contains(selected)) {
        return selected;
    }
    // A page outside this group may still be a child of one inside it; the parent is then
    // reported, so the section keeps a highlight while the child is shown.
    if (!selected->ParentPageId()) {
        return nullptr;
    }
    for (PageViewModel *page : m_pages->Items()) {
        if (page->Id() == *selected->ParentPageId()) {
            return page;
        }
    }
    return nullptr;
}

void NavigationGroup::SetSelected(PageViewModel *page)
{
    // The comparison uses the shell's page, not Selected(): while a child page is open, choosing
    // its highlighted parent still navigates to the parent.
    if (page == nullptr || page == m_shell->SelectedPage()) {
        return;
    }
    m_shell->SetSelectedPage(page);
}

} // namespace quorin::ui::shell
