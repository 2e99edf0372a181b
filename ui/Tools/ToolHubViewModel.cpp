/*
 * Turns the shell's pages into tiles and arranges them in sections. Activation first updates the
 * recent list (catalog only), then makes the filters, then rebuilds; a new query or filter goes
 * straight to the rebuild. Rebuild narrows the cached tiles by the query, then by the filter, and
 * replaces the whole section model. Tiles are kept once built, while favourite and recent ids are
 * loaded from the state store whenever they are needed. The star on a tile is a copy of that
 * state, which ToggleFavorite keeps in step across hubs.
 */
#include "ui/Tools/ToolHubViewModel.h"

#include "platform/core/settings/AppSettings.h"
#include "platform/localization/Localizer.h"
#include "platform/localization/SearchFold.h"
#include "platform/storage/SettingsService.h"
#include "platform/storage/StateStore.h"
#include "ui/Tools/SensitiveBanner.h"
#include "ui/Tools/ToolCatalogState.h"
#include "ui/Tools/ToolPageViewModel.h"
#include "ui/Tools/ToolTile.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/shell/ShellViewModel.h"

#include <algorithm>
#include <cmath>

namespace quorin::ui::tools {

using localization::Localizer;

namespace {

const QString allFilter = QStringLiteral("all");
const QString favoritesFilter = QStringLiteral("favorites");
const QString recentFilter = QStringLiteral("recent");
// The text after the prefix is localized, so a category filter fits only the language it was made
// in.
const QString categoryPrefix = QStringLiteral("cat:");

// Text as the search compares it, in the current culture: "cafe" finds "Café".
QString Fold(const QString &text)
{
    return localization::FoldForSearch(text, Localizer::Current().FormatCulture());
}

// Tiles whose page id is in ids, in the order of ids; a tile whose id is missing comes first.
QList<ToolTile *> OrderedBy(QList<ToolTile *> tiles, const QStringList &ids)
{
    // indexOf gives -1 for an unlisted id, hence its place at the front; the stable sort keeps
    // several such tiles in their incoming order. With ids {b, a} the tiles a, b, c rank 1, 0, -1
    // and come out as c, b, a.
    std::stable_sort(tiles.begin(), tiles.end(), [&ids](const ToolTile *a, const ToolTile *b) {
        return ids.indexOf(a->Page()->Id()) < ids.indexOf(b->Page()->Id());
    });
    return tiles;
}

} // namespace

ToolHubViewModel::ToolHubViewModel(hosting::QuorinContext &context, const QString &id, const QString &titleKey,
    const QString &iconKey, const QString &subtitleKey, std::optional<QStringList> memberIds, bool isSensitive)
    : PageViewModel(id, titleKey, iconKey)
    , m_context(context)
    , m_memberIds(std::move(memberIds))
    , m_isSensitive(isSensitive)
    , m_sections(new ObjectListModel<ToolSection>(this))
    , m_filters(new ObjectListModel<ToolFilter>(this))
{
    SetDescriptionKey(subtitleKey);
}

ToolHubViewModel::~ToolHubViewModel() = default;

void ToolHubViewModel::SetSelectedFilter(ToolFilter *filter)
{
    if (m_selectedFilter == filter) {
        return;
    }
    // Null is allowed and makes Rebuild act as for "all".
    m_selectedFilter = filter;
    Rebuild();
    Q_EMIT SelectedFilterChanged();
}

int ToolHubViewModel::SelectedFilterIndex() const
{
    return m_selectedFilter == nullptr ? -1 : m_filters->IndexOf(m_selectedFilter);
}

void ToolHubViewModel::SetSelectedFilterIndex(int index)
{
    // An index outside the rows is ignored, so writing back the -1 that SelectedFilterIndex gives
    // for no selection changes nothing.
    if (index >= 0 && index < m_filters->Count()) {
        SetSelectedFilter(m_filters->At(index));
    }
}

void ToolHubViewModel::SetQuery(const QString &value)
{
    if (m_query == value) {
        return;
    }
    // The raw text is kept: Rebuild trims its own copy, while NoResultsText also looks at the
    // spaces.
    m_query = value;
    Rebuild();
    Q_EMIT QueryChanged();
}

QString ToolHubViewModel::NoResultsText() const
{
    const bool favorites = m_selectedFilter != nullptr && m_selectedFilter->Id() == favoritesFilter;
    // The untrimmed query decides: spaces alone still read as a search that found nothing.
    return localization::Text(favorites && m_query.isEmpty() ? "hub.noFavorites" : "hub.noResults");
}

QString ToolHubViewModel::SensitiveBanner() const
{
    return SensitiveBanner::Text(m_context.Settings().Current().SensitiveClipboardClearSeconds);
}

int ToolHubViewModel::ColumnsFor(double width)
{
    // NaN has to go before the clamp: its comparisons are all false, so std::clamp would pass it
    // on to the cast to int, which is undefined for it.
    const double known = std::isnan(width) ? 0.0 : width;
    // n columns need n * 264 + (n - 1) * 12 pixels. One spacing added to the width makes each
    // column cost 276: 540 + 12 = 552 gives 2, while 539 + 12 = 551 is cut to 1.
    const double columns = std::trunc((known + TileSpacing) / (TileWidth + TileSpacing));
    // Clamped while still a double, so an infinite width ends as 6 and a negative one as 1 before
    // the conversion could overflow.
    return static_cast<int>(std::clamp(columns, 1.0, static_cast<double>(MaxColumns)));
}

void ToolHubViewModel::SetAvailableWidth(double width)
{
    const int columns = ColumnsFor(width);
    // Most resize steps end here: every width from 540 up to 815 gives 2 columns.
    if (m_tileColumns == columns) {
        return;
    }
    m_tileColumns = columns;
    Q_EMIT TileColumnsChanged();
}

const QList<ToolTile *> &ToolHubViewModel::Tiles()
{
    if (!m_tilesBuilt) {
        BuildTiles();
    }
    return m_tiles;
}

void ToolHubViewModel::BuildTiles()
{
    // The shell must have its pages before the first call. The flag is set even when there is no
    // shell, and the empty list then stays.
    m_tilesBuilt = true;
    QList<shell::PageViewModel *> candidates;
    if (shell::ShellViewModel *shell = m_context.Shell()) {
        candidates = shell->Pages()->Items();
    }
    // The hub may itself be among the shell's pages and must not offer a tile for itself.
    candidates.removeAll(this);
    QList<shell::PageViewModel *> listed;
    // A catalog keeps the shell's page order, which later decides the order of the categories and
    // of the tiles within them.
    if (!m_memberIds) {
        std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(listed), [](shell::PageViewModel *page) {
            return page->DescriptionKey().has_value() && qobject_cast<ToolHubViewModel *>(page) == nullptr;
        });
    } else {
        // Walking the ids and not the pages gives the tiles the order of the member list. An id
        // without a page is skipped silently, and an id listed twice gives two tiles. Other hubs
        // are allowed here, unlike in a catalog.
        for (const QString &id : *m_memberIds) {
            const auto found = std::find_if(candidates.begin(), candidates.end(),
                [&id](const shell::PageViewModel *page) { return page->Id() == id; });
            if (found != candidates.end()) {
                listed.append(*found);
            }
        }
    }
    const ToolCatalogState state = LoadState();
    for (shell::PageViewModel *page : listed) {
        m_tiles.append(new ToolTile(this, page, state.Favorites.contains(page->Id())));
    }
}

// The result is displayed text, not a key. It serves as section title, as filter label and as part
// of the filter id, so pages with different keys but equal text fall into one group.
QString ToolHubViewModel::CategoryOf(const shell::PageViewModel &page) const
{
    if (const auto *tool = qobject_cast<const ToolPageViewModel *>(&page)) {
        return tool->Category();
    }
    const QString key
        = page.CatalogCategoryKey().value_or(page.NavigationGroupKey().value_or(QStringLiteral("shell.workspace")));
    return Localizer::Current().Get(key);
}

// Every piece must occur somewhere in the page's texts, in any order and also inside a word: the
// query "hash file" finds a page titled "file hashes".
bool ToolHubViewModel::Matches(ToolTile &tile, const QStringList &foldedPieces) const
{
    shell::PageViewModel &page = *tile.Page();
    QStringList parts {page.Title(), page.Description(), CategoryOf(page)};
    if (const auto *tool = qobject_cast<const ToolPageViewModel *>(&page)) {
        parts.append(tool->Keywords());
    }
    // Without the spaces between the parts, a piece could match across the end of one part and the
    // start of the next.
    const QString haystack = Fold(parts.join(QLatin1Char(' ')));
    return std::all_of(foldedPieces.begin(), foldedPieces.end(),
        [&haystack](const QString &piece) { return haystack.contains(piece); });
}

// The star on the tile decides membership; the stored list gives the order, with the latest
// starred page in front.
QList<ToolTile *> ToolHubViewModel::Favorites(const QList<ToolTile *> &tiles) const
{
    QList<ToolTile *> favorites;
    std::copy_if(tiles.begin(), tiles.end(), std::back_inserter(favorites),
        [](const ToolTile *tile) { return tile->IsFavorite(); });
    return OrderedBy(favorites, LoadState().Favorites);
}

void ToolHubViewModel::Rebuild()
{
    const QList<ToolTile *> &all = Tiles();
    const QString query = m_query.trimmed();
    QList<ToolTile *> kept = all;
    if (!query.isEmpty()) {
        // Runs of spaces leave no empty pieces: "a   b" becomes {"a", "b"}.
        QStringList pieces = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Folded like the haystack in Matches, as both sides must have the same form to compare;
        // doing it here folds the query once and not once per tile.
        std::transform(pieces.begin(), pieces.end(), pieces.begin(), Fold);
        kept.clear();
        std::copy_if(
            all.begin(), all.end(), std::back_inserter(kept), [&](ToolTile *tile) { return Matches(*tile, pieces); });
    }
    const QString filter = m_selectedFilter != nullptr ? m_selectedFilter->Id() : allFilter;
    std::vector<std::unique_ptr<ToolSection>> sections;
    int visible = 0;
    // A member hub has no filters but still obeys the query, and it gets its one section even when
    // no tile is left.
    if (IsHub()) {
        sections.push_back(std::make_unique<ToolSection>(QString(), kept));
        visible = static_cast<int>(kept.size());
    } else {
        visible = RebuildCatalog(kept, filter, query.isEmpty(), sections);
    }
    // The section objects are new after each rebuild; the tiles in them belong to the hub and are
    // used again.
    m_sections->Reset(std::move(sections));
    SetVisibleCount(visible);
    // Sent without a comparison, because the text depends on query and filter and can change while
    // the count stays at 0.
    Q_EMIT NoResultsTextChanged();
}

// Fills sections and returns how many tiles are shown. The favourites, recent and category filters
// each give exactly one section, even an empty one; otherwise there is one section per category,
// with the favourites in front when there is no query.
int ToolHubViewModel::RebuildCatalog(const QList<ToolTile *> &kept, const QString &filter, bool noQuery,
    std::vector<std::unique_ptr<ToolSection>> &sections)
{
    const auto single = [&sections](const QString &title, const QList<ToolTile *> &tiles) {
        sections.push_back(std::make_unique<ToolSection>(title, tiles));
        return static_cast<int>(tiles.size());
    };
    if (filter == favoritesFilter) {
        return single(localization::Text("hub.filter.favorites"), Favorites(kept));
    }
    if (filter == recentFilter) {
        // Loaded once, so that the test for membership and the sort use the same list.
        const QStringList recent = LoadState().Recent;
        QList<ToolTile *> used;
        std::copy_if(kept.begin(), kept.end(), std::back_inserter(used),
            [&recent](const ToolTile *tile) { return recent.contains(tile->Page()->Id()); });
        return single(localization::Text("hub.filter.recent"), OrderedBy(used, recent));
    }
    if (filter.startsWith(categoryPrefix)) {
        QList<ToolTile *> members;
        std::copy_if(kept.begin(), kept.end(), std::back_inserter(members),
            [&](const ToolTile *tile) { return categoryPrefix + CategoryOf(*tile->Page()) == filter; });
        // Cuts the four characters of the prefix: "cat:Files" gives the title "Files".
        return single(filter.mid(categoryPrefix.size()), members);
    }
    // During a search the favourites section is left out, so each match appears once, under its
    // category.
    if (noQuery) {
        const QList<ToolTile *> favorites = Favorites(kept);
        if (!favorites.isEmpty()) {
            sections.push_back(std::make_unique<ToolSection>(localization::Text("hub.filter.favorites"), favorites));
        }
    }
    // Two parallel lists: groups[i] holds the tiles of categories[i]. Searching a list keeps the
    // order of first appearance, which a hash would lose: tiles of the categories B, A, B give B
    // with two tiles, then A with one.
    QStringList categories;
    QList<QList<ToolTile *>> groups;
    for (ToolTile *tile : kept) {
        const QString category = CategoryOf(*tile->Page());
        qsizetype at = categories.indexOf(category);
        if (at < 0) {
            categories.append(category);
            groups.append(QList<ToolTile *>());
            at = categories.size() - 1;
        }
        groups[at].append(tile);
    }
    for (qsizetype i = 0; i < categories.size(); ++i) {
        sections.push_back(std::make_unique<ToolSection>(categories[i], groups[i]));
    }
    // Counts the tiles and not the section entries: 10 tiles with 2 favourites fill 12 places but
    // return 10.
    return static_cast<int>(kept.size());
}

void ToolHubViewModel::SetVisibleCount(int value)
{
    if (m_visibleCount == value) {
        return;
    }
    m_visibleCount = value;
    // The same signal announces showNoResults, which is derived from this count.
    Q_EMIT VisibleCountChanged();
}

void ToolHubViewModel::Open(ToolTile *tile)
{
    if (tile != nullptr && m_context.Shell() != nullptr) {
        m_context.Shell()->SetSelectedPage(tile->Page());
    }
}

void ToolHubViewModel::ToggleFavorite(ToolTile *tile)
{
    if (tile == nullptr) {
        return;
    }
    const bool favorite = !tile->IsFavorite();
    tile->SetIsFavorite(favorite);
    const QString pageId = tile->Page()->Id();
    // Loaded now, so that changes another hub has saved since are kept.
    ToolCatalogState state = LoadState();
    // Removed in both cases: unstarring is then done, and starring puts the id in front without a
    // duplicate. Starring c in {a, b} gives {c, a, b}.
    state.Favorites.removeAll(pageId);
    if (favorite) {
        state.Favorites.prepend(pageId);
    }
    // Must come before the Rebuild below, which takes the order of the favourites from the store.
    SaveState(state);
    shell::ShellViewModel *shell = m_context.Shell();
    if (shell != nullptr) {
        // Each hub has its own tile for the page. The others get only the new star here; their
        // sections follow when they next rebuild, at the latest on activation.
        for (shell::PageViewModel *page : shell->Pages()->Items()) {
            auto *other = qobject_cast<ToolHubViewModel *>(page);
            if (other != nullptr && other != this) {
                other->SyncFavorite(pageId, favorite);
            }
        }
    }
    // Only this filter needs its list changed at once. Under the others the sections stay as they
    // are until the next rebuild, and just the star changes.
    if (m_selectedFilter != nullptr && m_selectedFilter->Id() == favoritesFilter) {
        Rebuild();
    }
    if (shell != nullptr) {
        shell->SetStatusText(Localizer::Current().Format(
            favorite ? QStringLiteral("hub.favorited") : QStringLiteral("hub.unfavorited"), {tile->Title()}));
    }
}

void ToolHubViewModel::SyncFavorite(const QString &pageId, bool isFavorite)
{
    // Nothing is lost here: BuildTiles reads the star from the saved state later.
    if (!m_tilesBuilt) {
        return;
    }
    const auto found = std::find_if(
        m_tiles.begin(), m_tiles.end(), [&pageId](const ToolTile *tile) { return tile->Page()->Id() == pageId; });
    if (found != m_tiles.end()) {
        (*found)->SetIsFavorite(isFavorite);
    }
}

void ToolHubViewModel::BuildFilters()
{
    // A filled list is left alone, so the chosen filter survives a return to the page.
    if (IsHub() || m_filters->Count() > 0) {
        return;
    }
    m_filters->Append(std::make_unique<ToolFilter>(allFilter, localization::Text("hub.filter.all")));
    m_filters->Append(std::make_unique<ToolFilter>(favoritesFilter, localization::Text("hub.filter.favorites")));
    m_filters->Append(std::make_unique<ToolFilter>(recentFilter, localization::Text("hub.filter.recent")));
    QStringList categories;
    for (const ToolTile *tile : Tiles()) {
        const QString category = CategoryOf(*tile->Page());
        if (!categories.contains(category)) {
            categories.append(category);
            m_filters->Append(std::make_unique<ToolFilter>(categoryPrefix + category, category));
        }
    }
    // The setter rebuilds the sections, so the callers' own Rebuild is a second pass here; it is
    // the only one when this method returned early.
    SetSelectedFilter(m_filters->At(0));
}

// Puts the shell's recent pages in front of the stored ones, without duplicates and up to
// MaxRecent: {c, a} from the shell and {a, b} stored give {c, a, b}.
void ToolHubViewModel::RememberRecent()
{
    const ToolCatalogState stored = LoadState();
    QStringList ids;
    for (const ToolTile *tile : Tiles()) {
        ids.append(tile->Page()->Id());
    }
    QStringList recent;
    const auto add = [&recent](const QString &id) {
        if (!recent.contains(id)) {
            recent.append(id);
        }
    };
    for (const QString &id : m_context.Shell() != nullptr ? m_context.Shell()->RecentPageIds() : QStringList()) {
        // Pages without a tile in this catalog, such as hubs, do not count as recent tools.
        if (ids.contains(id)) {
            add(id);
        }
    }
    std::for_each(stored.Recent.begin(), stored.Recent.end(), add);
    recent = recent.mid(0, ToolCatalogState::MaxRecent);
    if (recent == stored.Recent) {
        return;
    }
    // Starts from the stored state, so that saving keeps the favourites.
    ToolCatalogState state = stored;
    state.Recent = recent;
    SaveState(state);
}

void ToolHubViewModel::OnActivated()
{
    // Comes before Rebuild, which reads the stored list when the recent filter is selected.
    if (IsCatalog()) {
        RememberRecent();
    }
    BuildFilters();
    Rebuild();
    // The banner text is made from a setting that may have changed while another page was open.
    Q_EMIT SensitiveBannerChanged();
}

void ToolHubViewModel::OnLanguageChanged()
{
    // The filters go with their labels; the selection must not point at one of them meanwhile.
    m_selectedFilter = nullptr;
    m_filters->Clear();
    if (m_tilesBuilt) {
        for (ToolTile *tile : m_tiles) {
            tile->Refresh();
        }
    }
    // With the list emptied, this makes all filters anew and selects "all"; a category chosen
    // before the language change is not restored. The query stays.
    BuildFilters();
    Rebuild();
    Q_EMIT SensitiveBannerChanged();
}

ToolCatalogState ToolHubViewModel::LoadState() const
{
    // With nothing stored yet the callers get a default state and need no case of their own.
    return m_context.State()
        .Get<ToolCatalogState>(QString::fromLatin1(ToolCatalogState::StateKey))
        .value_or(ToolCatalogState {});
}

void ToolHubViewModel::SaveState(const ToolCatalogState &state) const
{
    m_context.State().Set(QString::fromLatin1(ToolCatalogState::StateKey), state);
}

} // namespace quorin::ui::tools
