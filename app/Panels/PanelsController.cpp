// The side panel, the properties panel, the ribbon's state and the presentation request of the reader.

#include "app/Panels/PanelsController.h"

#include "app/Marks/NotesController.h"
#include "app/Reader/DocumentContext.h"
#include "app/Reader/PdfTabViewModel.h"
#include "ui/SafetyNet.h"
#include "ui/hosting/FirstScreen.h"

#include <QPointer>

namespace lumivelle::panels {

using quorin::ui::commands::Plain;
using reader::PdfTabViewModel;

PanelsController::PanelsController(
    reader::DocumentContext &document, marks::NotesController &notes, RibbonStore ribbon, QObject *parent)
    : FeatureController(this, parent)
    , m_document(document)
    , m_notes(notes)
    , m_ribbon(std::move(ribbon))
{
    Declare({
        {"toggleThumbnailsCommand", "pdf.thumbnails", "pdf.cmd.thumbnails", "F4", nullptr, {},
            Plain([this] { SetShowThumbnails(!ShowThumbnails()); })},
        {"togglePropertiesCommand", "pdf.properties", "pdf.cmd.properties", "Ctrl+D", nullptr, {},
            Plain([this] { SetShowProperties(!ShowProperties()); })},
        {"presentCommand", "pdf.present", "pdf.cmd.present", "F5", nullptr, {}, Plain([this] { Present(); })},
        {"showBookmarksCommand", "pdf.bookmarks", "pdf.cmd.bookmarks", nullptr, nullptr, {},
            Plain([this] { ShowBookmarks(); })},
        {"toggleRibbonCommand", "pdf.toggleRibbon", "pdf.ribbon.toggle", nullptr, nullptr, {},
            Plain([this] { SetRibbonCollapsed(!RibbonCollapsed()); })},
    });
    connect(&m_notes, &marks::NotesController::ShowCommentsPanelChanged, this,
        &PanelsController::OnShowCommentsPanelChanged);
    connect(&m_document, &reader::DocumentContext::SelectedTabChanged, this, &PanelsController::OnSelectedTabChanged);
    LoadRibbon();
}

void PanelsController::SetShowThumbnails(bool value)
{
    if (m_showThumbnails == value) {
        return;
    }
    m_showThumbnails = value;
    Q_EMIT ShowThumbnailsChanged();
}

void PanelsController::SetShowProperties(bool value)
{
    if (m_showProperties == value) {
        return;
    }
    m_showProperties = value;
    Q_EMIT ShowPropertiesChanged();
}

void PanelsController::SetRibbonTab(int value)
{
    if (m_ribbonTab == value) {
        return;
    }
    m_ribbonTab = value;
    Q_EMIT RibbonTabChanged();
    // Choosing a tab of a collapsed ribbon shows its commands; while the stored state is being applied
    // the stored collapse stays.
    if (m_ribbonCollapsed && m_ribbonLoaded) {
        SetRibbonCollapsed(false);
    }
    SaveRibbon();
}

void PanelsController::SetRibbonCollapsed(bool value)
{
    if (m_ribbonCollapsed == value) {
        return;
    }
    m_ribbonCollapsed = value;
    Q_EMIT RibbonCollapsedChanged();
    SaveRibbon();
}

void PanelsController::LoadRibbon()
{
    if (const std::optional<reader::RibbonState> stored = m_ribbon.Load()) {
        SetRibbonTab(stored->Tab);
        SetRibbonCollapsed(stored->Collapsed);
    }
    m_ribbonLoaded = true;
}

void PanelsController::SaveRibbon()
{
    if (!m_ribbonLoaded) {
        return;
    }
    m_ribbon.Save(reader::RibbonState {m_ribbonTab, m_ribbonCollapsed});
}

void PanelsController::SetShowOutlinePanel(bool value)
{
    if (m_showOutlinePanel == value) {
        return;
    }
    m_showOutlinePanel = value;
    Q_EMIT ShowOutlinePanelChanged();
    if (!value) {
        return;
    }
    m_notes.SetShowCommentsPanel(false);
    SetShowThumbnails(true);
    if (PdfTabViewModel *tab = m_document.SelectedTab()) {
        quorin::ui::StartAndReport(tab->LoadOutlineAsync(), QStringLiteral("loading the bookmarks"));
    }
}

bool PanelsController::ShowThumbnailsPanel() const
{
    return !m_showOutlinePanel && !m_notes.ShowCommentsPanel();
}

void PanelsController::SetShowThumbnailsPanel(bool value)
{
    if (value) {
        SetShowOutlinePanel(false);
        m_notes.SetShowCommentsPanel(false);
    }
}

void PanelsController::OnShowCommentsPanelChanged()
{
    // The comments share the side panel with the bookmarks and the thumbnails, which show exactly while
    // neither the bookmarks nor the comments do.
    if (m_notes.ShowCommentsPanel()) {
        SetShowOutlinePanel(false);
        SetShowThumbnails(true);
    }
    Q_EMIT ShowOutlinePanelChanged();
}

void PanelsController::OnSelectedTabChanged()
{
    PdfTabViewModel *tab = m_document.SelectedTab();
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

void PanelsController::ShowBookmarks()
{
    SetShowOutlinePanel(true);
}

void PanelsController::Present()
{
    if (PdfTabViewModel *tab = m_document.SelectedTab()) {
        Q_EMIT presentationRequested(tab);
    }
}

} // namespace lumivelle::panels
