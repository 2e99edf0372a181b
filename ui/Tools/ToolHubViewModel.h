#pragma once

#include "ui/ObjectListModel.h"
#include "ui/Tools/ToolFilter.h"
#include "ui/Tools/ToolSection.h"
#include "ui/shell/PageViewModel.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace quorin::ui::hosting {
class QuorinContext;
}

namespace quorin::ui::tools {

struct ToolCatalogState;
class ToolTile;

// A page that lists other pages as tiles. A catalog (no member ids) lists every page of the shell that
// has a description and is not a hub, with a search box and filters (all, favourites, recent, one per
// category); a member hub lists the given pages in the given order under one untitled section.
// Favourites and recent tools live in the state document "tool-catalog", read afresh at every use, so
// several hubs share them. UI thread only.
class ToolHubViewModel : public shell::PageViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Hubs are made by the product module")
    Q_PROPERTY(bool isCatalog READ IsCatalog CONSTANT)
    Q_PROPERTY(bool isHub READ IsHub CONSTANT)
    Q_PROPERTY(bool isSensitive READ IsSensitive CONSTANT)
    Q_PROPERTY(quorin::ui::ObjectListModelBase *sections READ SectionsModel CONSTANT)
    Q_PROPERTY(quorin::ui::ObjectListModelBase *filters READ FiltersModel CONSTANT)
    Q_PROPERTY(quorin::ui::tools::ToolFilter *selectedFilter READ SelectedFilter WRITE SetSelectedFilter NOTIFY
            SelectedFilterChanged)
    Q_PROPERTY(
        int selectedFilterIndex READ SelectedFilterIndex WRITE SetSelectedFilterIndex NOTIFY SelectedFilterChanged)
    Q_PROPERTY(QString query READ Query WRITE SetQuery NOTIFY QueryChanged)
    Q_PROPERTY(int visibleCount READ VisibleCount NOTIFY VisibleCountChanged)
    Q_PROPERTY(bool showNoResults READ ShowNoResults NOTIFY VisibleCountChanged)
    Q_PROPERTY(QString noResultsText READ NoResultsText NOTIFY NoResultsTextChanged)
    Q_PROPERTY(int tileColumns READ TileColumns NOTIFY TileColumnsChanged)
    Q_PROPERTY(QString sensitiveBanner READ SensitiveBanner NOTIFY SensitiveBannerChanged)

public:
    static constexpr int TileWidth = 264;
    static constexpr int TileSpacing = 12;
    static constexpr int MaxColumns = 6;

    // memberIds: the listed page ids in order, or nothing for a catalog. Builds nothing yet.
    ToolHubViewModel(hosting::QuorinContext &context, const QString &id, const QString &titleKey,
        const QString &iconKey, const QString &subtitleKey, std::optional<QStringList> memberIds, bool isSensitive);
    ~ToolHubViewModel() override;

    [[nodiscard]] bool IsCatalog() const { return !m_memberIds.has_value(); }
    [[nodiscard]] bool IsHub() const { return m_memberIds.has_value(); }
    [[nodiscard]] bool IsSensitive() const { return m_isSensitive; }
    [[nodiscard]] ObjectListModel<ToolSection> &Sections() const { return *m_sections; }
    [[nodiscard]] ObjectListModel<ToolFilter> &Filters() const { return *m_filters; }
    [[nodiscard]] ToolFilter *SelectedFilter() const { return m_selectedFilter; }
    // Another filter (by identity) is stored and the sections rebuilt before it is announced.
    void SetSelectedFilter(ToolFilter *filter);
    [[nodiscard]] int SelectedFilterIndex() const;
    void SetSelectedFilterIndex(int index);
    [[nodiscard]] const QString &Query() const { return m_query; }
    // Another query (compared exactly) is stored and the sections rebuilt before it is announced.
    void SetQuery(const QString &value);
    // The number of different tiles shown (a favourite shown twice counts once).
    [[nodiscard]] int VisibleCount() const { return m_visibleCount; }
    [[nodiscard]] bool ShowNoResults() const { return m_visibleCount == 0; }
    [[nodiscard]] QString NoResultsText() const;
    [[nodiscard]] int TileColumns() const { return m_tileColumns; }
    [[nodiscard]] QString SensitiveBanner() const;

    // The columns that fit a tile area of width pixels: 1 up to 539, 2 from 540, at most MaxColumns; a
    // width that is not a number counts as 0.
    [[nodiscard]] static int ColumnsFor(double width);
    // Called by the layout with the width its tiles have.
    void SetAvailableWidth(double width);
    Q_INVOKABLE void setAvailableWidth(double width) { SetAvailableWidth(width); }

    // The tiles, built on first use from the shell's pages and then kept: pages added later never appear.
    [[nodiscard]] const QList<ToolTile *> &Tiles();
    [[nodiscard]] bool HasBuiltTiles() const { return m_tilesBuilt; }
    // Recomputes the sections and the visible count for the query and the selected filter.
    void Rebuild();
    // A tool page's category, else the text of the page's catalog category key, else of its navigation
    // group key, else "WORKSPACE".
    [[nodiscard]] QString CategoryOf(const shell::PageViewModel &page) const;
    // Shows the tile's page.
    void Open(ToolTile *tile);
    // Stars or unstars the tile's page, remembers it, shows the change on every other hub that has built
    // its tiles, and says so in the status bar.
    void ToggleFavorite(ToolTile *tile);

    void OnActivated() override;

Q_SIGNALS:
    void SelectedFilterChanged();
    void QueryChanged();
    void VisibleCountChanged();
    void NoResultsTextChanged();
    void TileColumnsChanged();
    void SensitiveBannerChanged();

protected:
    void OnLanguageChanged() override;

private:
    [[nodiscard]] ObjectListModelBase *SectionsModel() const { return m_sections; }
    [[nodiscard]] ObjectListModelBase *FiltersModel() const { return m_filters; }
    void BuildTiles();
    void BuildFilters();
    void RememberRecent();
    // Sets the star of this hub's tile for the page, when its tiles exist.
    void SyncFavorite(const QString &pageId, bool isFavorite);
    [[nodiscard]] bool Matches(ToolTile &tile, const QStringList &foldedPieces) const;
    [[nodiscard]] QList<ToolTile *> Favorites(const QList<ToolTile *> &tiles) const;
    [[nodiscard]] int RebuildCatalog(const QList<ToolTile *> &kept, const QString &filter, bool noQuery,
        std::vector<std::unique_ptr<ToolSection>> &sections);
    void SetVisibleCount(int value);
    [[nodiscard]] ToolCatalogState LoadState() const;
    void SaveState(const ToolCatalogState &state) const;

    hosting::QuorinContext &m_context;
    std::optional<QStringList> m_memberIds;
    bool m_isSensitive;
    QList<ToolTile *> m_tiles; // children of this hub
    bool m_tilesBuilt = false;
    ObjectListModel<ToolSection> *m_sections;
    ObjectListModel<ToolFilter> *m_filters;
    ToolFilter *m_selectedFilter = nullptr;
    QString m_query;
    int m_visibleCount = 0;
    int m_tileColumns = 3;
};

} // namespace quorin::ui::tools
