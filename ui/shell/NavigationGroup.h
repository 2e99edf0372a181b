#pragma once

#include "ui/shell/ObjectRefListModel.h"

#include <QObject>
#include <QString>

#include <optional>

namespace quorin::ui {
class RelayCommand;
}

namespace quorin::ui::shell {

class PageViewModel;
class ShellViewModel;

// One titled, collapsible section of the sidebar: the pages that share a navigation group key, in module
// order. The untitled group holds the pages without a key. UI thread only.
class NavigationGroup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ Title NOTIFY TitleChanged)
    Q_PROPERTY(bool hasTitle READ HasTitle CONSTANT)
    Q_PROPERTY(bool isExpanded READ IsExpanded WRITE SetIsExpanded NOTIFY IsExpandedChanged)
    Q_PROPERTY(QString toggleLabel READ ToggleLabel NOTIFY ToggleLabelChanged)
    Q_PROPERTY(quorin::ui::shell::PageViewModel *selected READ Selected WRITE SetSelected NOTIFY SelectedChanged)
    Q_PROPERTY(quorin::ui::shell::ObjectRefListModel *pages READ Pages CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *toggleCommand READ ToggleCommand CONSTANT)
    Q_MOC_INCLUDE("ui/RelayCommand.h")
    Q_MOC_INCLUDE("ui/shell/PageViewModel.h")

public:
    NavigationGroup(ShellViewModel *shell, std::optional<QString> titleKey);

    [[nodiscard]] const std::optional<QString> &TitleKey() const { return m_titleKey; }
    [[nodiscard]] bool HasTitle() const { return m_titleKey.has_value(); }
    [[nodiscard]] QString Title() const;
    [[nodiscard]] bool IsExpanded() const { return m_isExpanded; }
    void SetIsExpanded(bool value);
    [[nodiscard]] QString ToggleLabel() const;
    [[nodiscard]] RefList<PageViewModel> *Pages() const { return m_pages; }
    // The selected page when it is in the group, else the group's page that is the selected page's parent.
    [[nodiscard]] PageViewModel *Selected() const;
    // Selects the page in the shell; null and the page already selected are ignored.
    void SetSelected(PageViewModel *page);
    [[nodiscard]] RelayCommand *ToggleCommand() const { return m_toggleCommand; }

Q_SIGNALS:
    void TitleChanged();
    void IsExpandedChanged();
    void ToggleLabelChanged();
    void SelectedChanged();

private:
    ShellViewModel *m_shell;
    std::optional<QString> m_titleKey;
    RefList<PageViewModel> *m_pages;
    RelayCommand *m_toggleCommand;
    bool m_isExpanded = true;
};

} // namespace quorin::ui::shell
