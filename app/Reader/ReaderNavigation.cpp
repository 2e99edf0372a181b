// The side panel and presentation of the reader page.

#include "app/Marks/NotesController.h"
#include "app/Reader/Outline/OutlineNode.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "ui/RelayCommand.h"
#include "ui/SafetyNet.h"
#include "ui/hosting/FirstScreen.h"

#include <QPointer>

namespace lumivelle {

using reader::PdfTabViewModel;

void ReaderPageViewModel::SetShowOutlinePanel(bool value)
{
    if (m_showOutlinePanel == value) {
        return;
    }
    m_showOutlinePanel = value;
    Q_EMIT ShowOutlinePanelChanged();
    if (!value) {
        return;
    }
    m_notes->SetShowCommentsPanel(false);
    SetShowThumbnails(true);
    if (PdfTabViewModel *tab = SelectedDocument()) {
        quorin::ui::StartAndReport(tab->LoadOutlineAsync(), QStringLiteral("loading the bookmarks"));
    }
}

bool ReaderPageViewModel::ShowThumbnailsPanel() const
{
    return !m_showOutlinePanel && !m_notes->ShowCommentsPanel();
}

void ReaderPageViewModel::SetShowThumbnailsPanel(bool value)
{
    if (value) {
        SetShowOutlinePanel(false);
        m_notes->SetShowCommentsPanel(false);
    }
}

void ReaderPageViewModel::OnSelectedForNavigation()
{
    PdfTabViewModel *tab = SelectedDocument();
    if (tab == nullptr) {
        return;
    }
    // Loaded once per tab, so that the side panel knows at once whether the document has bookmarks; at
    // start-up only after the first page, which the worker would otherwise serve after the bookmarks.
    quorin::ui::hosting::FirstScreen::AfterShown(QStringLiteral("loading the bookmarks"), [tab = QPointer(tab)] {
        if (tab) {
            quorin::ui::StartAndReport(tab->LoadOutlineAsync(), QStringLiteral("loading the bookmarks"));
        }
    });
}

void ReaderPageViewModel::ShowBookmarks()
{
    SetShowOutlinePanel(true);
}

void ReaderPageViewModel::Present()
{
    if (PdfTabViewModel *tab = SelectedDocument()) {
        Q_EMIT presentationRequested(tab);
    }
}

// The commands' properties.

namespace {

using quorin::ui::RelayCommand;

} // namespace

RelayCommand *ReaderPageViewModel::ShowBookmarksCommand() const
{
    return CommandAs<RelayCommand>("showBookmarksCommand");
}

RelayCommand *ReaderPageViewModel::PresentCommand() const
{
    return CommandAs<RelayCommand>("presentCommand");
}

} // namespace lumivelle
