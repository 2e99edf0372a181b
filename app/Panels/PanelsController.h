#pragma once

#include "app/Reader/RibbonState.h"
#include "ui/commands/FeatureController.h"

#include <functional>
#include <optional>

namespace lumivelle::marks {
class NotesController;
}
namespace lumivelle::reader {
class DocumentContext;
class PdfTabViewModel;
} // namespace lumivelle::reader

namespace lumivelle::panels {

// The reader's panels and ribbon: whether the side panel and the properties panel show, what the side panel
// shows (the page thumbnails, the bookmarks, or the comments the notes feature holds; at most one of the
// last two), the selected ribbon tab and whether the ribbon shows only its tab names, and the request to
// present the selected tab. The ribbon's state is read once when the feature is made and saved on every
// change. UI thread only.
class PanelsController : public quorin::ui::commands::FeatureController
{
    Q_OBJECT
    Q_PROPERTY(bool showThumbnails READ ShowThumbnails WRITE SetShowThumbnails NOTIFY ShowThumbnailsChanged)
    Q_PROPERTY(bool showProperties READ ShowProperties WRITE SetShowProperties NOTIFY ShowPropertiesChanged)
    Q_PROPERTY(int ribbonTab READ RibbonTab WRITE SetRibbonTab NOTIFY RibbonTabChanged)
    Q_PROPERTY(bool ribbonCollapsed READ RibbonCollapsed WRITE SetRibbonCollapsed NOTIFY RibbonCollapsedChanged)
    Q_PROPERTY(bool showOutlinePanel READ ShowOutlinePanel WRITE SetShowOutlinePanel NOTIFY ShowOutlinePanelChanged)
    Q_PROPERTY(
        bool showThumbnailsPanel READ ShowThumbnailsPanel WRITE SetShowThumbnailsPanel NOTIFY ShowOutlinePanelChanged)
    Q_MOC_INCLUDE("app/Reader/PdfTabViewModel.h")

public:
    // The ribbon's tabs: Home, Comment, Fill & Sign, Tools, Pages, Edit, View.
    static constexpr int RibbonTabCount = 7;

    // Where the ribbon's state is kept between runs. Load answers nothing when none was stored (or it could
    // not be read); a failed save is the store's to report.
    struct RibbonStore {
        std::function<std::optional<reader::RibbonState>()> Load;
        std::function<void(const reader::RibbonState &state)> Save;
    };

    // Applies the stored ribbon state, if any. The comments panel of notes shares the side panel.
    PanelsController(
        reader::DocumentContext &document, marks::NotesController &notes, RibbonStore ribbon, QObject *parent);

    [[nodiscard]] bool ShowThumbnails() const { return m_showThumbnails; }
    void SetShowThumbnails(bool value);
    [[nodiscard]] bool ShowProperties() const { return m_showProperties; }
    void SetShowProperties(bool value);

    // The selected ribbon tab, 0 to 6. Selecting one expands a collapsed ribbon; both are saved.
    [[nodiscard]] int RibbonTab() const { return m_ribbonTab; }
    void SetRibbonTab(int value);
    [[nodiscard]] bool RibbonCollapsed() const { return m_ribbonCollapsed; }
    void SetRibbonCollapsed(bool value);

    // The side panel shows the bookmarks (else the page thumbnails or the comments); showing them shows
    // the side panel and loads the selected tab's outline.
    [[nodiscard]] bool ShowOutlinePanel() const { return m_showOutlinePanel; }
    void SetShowOutlinePanel(bool value);
    [[nodiscard]] bool ShowThumbnailsPanel() const;
    // True switches the side panel to the thumbnails; false changes nothing.
    void SetShowThumbnailsPanel(bool value);

    void ShowBookmarks();
    // Asks the view to present the selected tab; nothing without one.
    void Present();

Q_SIGNALS:
    void ShowThumbnailsChanged();
    void ShowPropertiesChanged();
    void RibbonTabChanged();
    void RibbonCollapsedChanged();
    void ShowOutlinePanelChanged();
    // The view shows the tab as a full-screen presentation on the screen of its window.
    void presentationRequested(lumivelle::reader::PdfTabViewModel *tab);

private:
    void LoadRibbon();
    void SaveRibbon();
    // The comments took the side panel or left it.
    void OnShowCommentsPanelChanged();
    // The newly selected tab loads its outline (once per tab).
    void OnSelectedTabChanged();

    reader::DocumentContext &m_document;
    marks::NotesController &m_notes;
    RibbonStore m_ribbon;
    bool m_showThumbnails = true;
    bool m_showProperties = false;
    int m_ribbonTab = 0;
    bool m_ribbonCollapsed = false;
    bool m_showOutlinePanel = false;
    bool m_ribbonLoaded = false; // gates SaveRibbon until the stored state was read
};

} // namespace lumivelle::panels
