/*
 * Drives the tool hub, a page that shows other pages as tiles grouped in sections, filtered by
 * category, favorites, recent use and search words. A test starts the shell, gets a hub and acts
 * on it through filters, queries or tile commands, then reads back its sections, the shell's
 * status text or the stored catalog. Favorites and recent tools live in that stored state, which
 * is shared between hubs, so some tests check both what is shown and what is saved. The shell
 * matters too, since visiting pages through it is what fills the recent list.
 */
#include "tests/ui/SignalCounter.h"
#include "tests/ui/Tools/ToolsFixture.h"
#include "ui/RelayCommand.h"
#include "ui/Tools/ToolTile.h"

#include <cmath>
#include <limits>

using quorin::ui::tools::ToolCatalogState;
using quorin::ui::tools::ToolHubViewModel;
using quorin::ui::tools::ToolSection;
using quorin::ui::tools::ToolTile;

namespace {

// Leaves Start() to each test, because a test may first replace the pages that will be created.
// The helpers turn a hub into plain text and find filters and tiles by id, which spares the tests
// from depending on positions.
class ToolHubViewModelTest : public vellix::testing::ToolsTest
{
protected:
    // Each section as "title: tile, tile".
    [[nodiscard]] static QStringList Shown(const ToolHubViewModel &hub)
    {
        // One string per section, in display order, so order, grouping and titles are compared
        // together. A section without a title gives a string starting with ": ", and an empty one
        // ends after the colon and space.
        QStringList sections;
        for (int row = 0; row < hub.Sections().Count(); ++row) {
            const ToolSection &section = *hub.Sections().At(row);
            QStringList titles;
            for (const ToolTile *tile : section.Tiles().Items()) {
                titles.append(tile->Title());
            }
            sections.append(section.Title() + QStringLiteral(": ") + titles.join(QStringLiteral(", ")));
        }
        return sections;
    }

    // Goes by id because labels are translated. An unknown id is recorded as a failure and leaves
    // the selection as it was, and the test carries on.
    void SelectFilter(ToolHubViewModel &hub, const QString &id)
    {
        for (int row = 0; row < hub.Filters().Count(); ++row) {
            if (hub.Filters().At(row)->Id() == id) {
                hub.SetSelectedFilter(hub.Filters().At(row));
                return;
            }
        }
        ADD_FAILURE() << "no filter " << id.toStdString();
    }

    [[nodiscard]] static ToolTile &TileOf(ToolHubViewModel &hub, const QString &pageId)
    {
        for (ToolTile *tile : hub.Tiles()) {
            if (tile->Page()->Id() == pageId) {
                return *tile;
            }
        }
        // There is no tile to return a reference to, so the exception ends the test here.
        throw std::logic_error("no tile");
    }
};

TEST_F(ToolHubViewModelTest, ColumnsFollowTheAvailableWidth)
{
    // The result stays between 1 and 6. The second column appears at exactly 540, six are reached
    // by 1644, and more width adds none. NaN needs its own case because every ordered comparison
    // with it is false, so limits alone may not catch it.
    const struct {
        const char *Name;
        double Width;
        int Columns;
    } cases[] = {
        {"Negative", -1, 1},
        {"Zero", 0, 1},
        {"JustBelowTwo", 539, 1},
        {"Two", 540, 2},
        {"Six", 1644, 6},
        {"Wide", 10000, 6},
        {"NotANumber", std::numeric_limits<double>::quiet_NaN(), 1},
        {"Infinite", std::numeric_limits<double>::infinity(), 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ToolHubViewModel::ColumnsFor(c.Width), c.Columns);
    }
}

TEST_F(ToolHubViewModelTest, ACatalogListsDescribedPagesByCategoryAndAMemberHubItsMembersInOrder)
{
    Start();
    ToolHubViewModel &hub = Hub();
    // Sections and the tiles within them come out in title order here: two, one and one tile,
    // which makes the four counted below.
    EXPECT_EQ(Shown(hub),
        (QStringList {QStringLiteral("Encoding: Base64 encoder, Café timer"), QStringLiteral("Hashing: SHA-256 hash"),
            QStringLiteral("Tokens: JWT decoder")}));
    EXPECT_EQ(hub.VisibleCount(), 4);
    QStringList filters;
    for (int row = 0; row < hub.Filters().Count(); ++row) {
        filters.append(hub.Filters().At(row)->Id() + QLatin1Char('=') + hub.Filters().At(row)->Label());
    }
    // Three fixed filters come first, then one per category, whose id is "cat:" followed by the
    // shown category name.
    EXPECT_EQ(filters,
        (QStringList {QStringLiteral("all=All tools"), QStringLiteral("favorites=Favorites"),
            QStringLiteral("recent=Recent"), QStringLiteral("cat:Encoding=Encoding"),
            QStringLiteral("cat:Hashing=Hashing"), QStringLiteral("cat:Tokens=Tokens")}));

    // A hub made of chosen members has no filters and one untitled section. It keeps the order of
    // its member list, so JWT decoder stands before Base64 encoder.
    ToolHubViewModel &secrets = Hub(QStringLiteral("secrets"));
    shell->SetSelectedPage(&secrets);
    EXPECT_TRUE(secrets.IsHub());
    EXPECT_EQ(secrets.Filters().Count(), 0);
    EXPECT_EQ(Shown(secrets), QStringList {QStringLiteral(": JWT decoder, Base64 encoder")})
        << "unknown ids are skipped";
    EXPECT_TRUE(TileOf(secrets, QStringLiteral("tool.jwt")).IsSensitive());
    EXPECT_EQ(TileOf(secrets, QStringLiteral("tool.jwt")).ToString(),
        QStringLiteral("JWT decoder. Read the claims of a bearer token."));
}

TEST_F(ToolHubViewModelTest, QueriesMatchEveryWordInAnyCaseAndWithoutAccents)
{
    Start();
    ToolHubViewModel &hub = Hub();
    // Each word has to be found somewhere in a tool's texts, so "zebra" turns one match into none.
    // Words may overlap: "bas" and "base" can both be satisfied by the same "Base64". Accents are
    // ignored on both sides, and a query of blanks restricts nothing.
    const struct {
        const char *Name;
        QString Query;
        int Visible;
    } cases[] = {
        {"TwoWordsAnyOrder", QStringLiteral("TOKEN jwt"), 1},
        {"ThirdWordNowhere", QStringLiteral("token jwt zebra"), 0},
        {"WithoutAccents", QStringLiteral("cafe creme"), 1},
        {"AccentedQuery", QStringLiteral("CRÈME"), 1},
        {"Keyword", QStringLiteral("digest"), 1},
        {"Category", QStringLiteral("encoding"), 2},
        {"OverlappingPieces", QStringLiteral("bas base"), 1},
        {"OnlySpaces", QStringLiteral("   "), 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        hub.SetQuery(c.Query);
        EXPECT_EQ(hub.VisibleCount(), c.Visible);
        EXPECT_EQ(hub.ShowNoResults(), c.Visible == 0);
    }
    // Filter and query apply together. "jwt" alone finds a tool, but that tool belongs to Tokens.
    SelectFilter(hub, QStringLiteral("cat:Hashing"));
    hub.SetQuery(QStringLiteral("jwt"));
    EXPECT_EQ(Shown(hub), QStringList {QStringLiteral("Hashing: ")}) << "the category's section stays, empty";
    EXPECT_TRUE(hub.ShowNoResults());
}

TEST_F(ToolHubViewModelTest, FavoritesComeFirstNewestFirstAndTheStarSyncsOtherHubs)
{
    Start();
    ToolHubViewModel &hub = Hub();
    ToolHubViewModel &secrets = Hub(QStringLiteral("secrets"));
    // Both hubs have been shown, and the first is selected again, so the star checked later
    // belongs to a hub that is not on screen.
    shell->SetSelectedPage(&secrets);
    shell->SetSelectedPage(&hub);

    // SHA-256 is starred first and JWT second, and each new favorite goes to the front of the
    // stored list.
    TileOf(hub, QStringLiteral("tool.sha")).ToggleFavoriteCommand()->Execute();
    EXPECT_EQ(shell->StatusText(), QStringLiteral("SHA-256 hash added to favorites."));
    TileOf(hub, QStringLiteral("tool.jwt")).ToggleFavoriteCommand()->Execute();
    EXPECT_EQ(StoredCatalog().Favorites, (QStringList {QStringLiteral("tool.jwt"), QStringLiteral("tool.sha")}));
    EXPECT_TRUE(TileOf(secrets, QStringLiteral("tool.jwt")).IsFavorite()) << "the other hub's star follows at once";
    EXPECT_EQ(
        TileOf(hub, QStringLiteral("tool.jwt")).FavoriteLabel(), QStringLiteral("Remove JWT decoder from favorites"));

    // Under the "all" filter the new section is read after a rebuild. Both favorites also stay in
    // their categories, so six tiles are shown for four tools.
    hub.Rebuild();
    EXPECT_EQ(Shown(hub).first(), QStringLiteral("Favorites: JWT decoder, SHA-256 hash"));
    EXPECT_EQ(hub.VisibleCount(), 4) << "a favourite shown twice counts once";

    SelectFilter(hub, QStringLiteral("favorites"));
    TileOf(hub, QStringLiteral("tool.jwt")).ToggleFavoriteCommand()->Execute();
    EXPECT_EQ(Shown(hub), QStringList {QStringLiteral("Favorites: SHA-256 hash")}) << "unstarring removes it at once";
    EXPECT_EQ(shell->StatusText(), QStringLiteral("JWT decoder removed from favorites."));
    // Removing the last favorite brings up the hint about the star instead of the search message.
    TileOf(hub, QStringLiteral("tool.sha")).ToggleFavoriteCommand()->Execute();
    EXPECT_EQ(hub.NoResultsText(), QStringLiteral("No favorites yet. Select the star on any tool to keep it here."));
    // Two blanks filter nothing, yet they count as a query when the message is chosen.
    hub.SetQuery(QStringLiteral("  "));
    EXPECT_EQ(hub.NoResultsText(), QStringLiteral("No tool matches your search.")) << "the untrimmed query decides";
}

TEST_F(ToolHubViewModelTest, RecentToolsKeepTheTwelveNewest)
{
    // Replaced before Start() so that the shell is built with one hub and thirteen plain pages,
    // one more than the recent list holds.
    MakePages = [](quorin::ui::hosting::QuorinContext &context) {
        PageList pages;
        pages.push_back(
            std::make_unique<ToolHubViewModel>(context, QStringLiteral("tools"), QStringLiteral("test.hub.title"),
                QStringLiteral("Icon.Apps"), QStringLiteral("test.hub.description"), std::nullopt, false));
        // The number is padded to two digits, giving tool.01 to tool.13.
        for (int i = 1; i <= 13; ++i) {
            pages.push_back(std::make_unique<vellix::testing::PlainToolPage>(context,
                QStringLiteral("tool.%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("test.sha"),
                QStringLiteral("test.cat.hashing")));
        }
        return pages;
    };
    Start();
    ToolHubViewModel &hub = Hub();
    QStringList expected;
    // Each tool is opened and left again for the hub. Prepending the id mirrors the newest-first
    // order, so the list ends up running from tool.12 down to tool.01.
    for (int i = 1; i <= 12; ++i) {
        const QString id = QStringLiteral("tool.%1").arg(i, 2, 10, QLatin1Char('0'));
        shell->Navigate(id);
        shell->SetSelectedPage(&hub);
        expected.prepend(id);
    }
    EXPECT_EQ(StoredCatalog().Recent, expected);
    // The thirteenth visit pushes out tool.01, leaving tool.13 down to tool.02.
    shell->Navigate(QStringLiteral("tool.13"));
    shell->SetSelectedPage(&hub);
    expected.prepend(QStringLiteral("tool.13"));
    expected.removeLast();
    EXPECT_EQ(StoredCatalog().Recent, expected) << "the oldest entry drops out";
    SelectFilter(hub, QStringLiteral("recent"));
    EXPECT_EQ(hub.VisibleCount(), 12);
}

TEST_F(ToolHubViewModelTest, ADamagedOrNullStateReadsAsEmpty)
{
    Start();
    // Writes raw JSON past the hub to imitate a damaged store. A null list reads as empty and the
    // valid list beside it is kept.
    fixture.Context->State().SetText(
        QStringLiteral("tool-catalog"), QStringLiteral(R"({"favorites": null, "recent": ["tool.sha"]})"));
    EXPECT_EQ(StoredCatalog(), (ToolCatalogState {{}, {QStringLiteral("tool.sha")}}));
    // A number where a list belongs makes the whole state read as empty instead of throwing.
    fixture.Context->State().SetText(QStringLiteral("tool-catalog"), QStringLiteral(R"({"favorites": 7})"));
    EXPECT_EQ(StoredCatalog(), ToolCatalogState {});
    SelectFilter(Hub(), QStringLiteral("favorites"));
    EXPECT_TRUE(Hub().ShowNoResults());
}

TEST_F(ToolHubViewModelTest, ALanguageChangeSelectsAllAndRenamesTheCategories)
{
    Start();
    ToolHubViewModel &hub = Hub();
    // The id of this filter contains the English category name, so it no longer exists once the
    // language changes, and the selection falls back to "all".
    SelectFilter(hub, QStringLiteral("cat:Hashing"));
    vellix::testing::SignalCounter refreshed(&TileOf(hub, QStringLiteral("tool.base64")), &ToolTile::Refreshed);
    quorin::localization::Localizer::Current().SetCulture(QStringLiteral("de"));
    ASSERT_NE(hub.SelectedFilter(), nullptr);
    EXPECT_EQ(hub.SelectedFilter()->Id(), QStringLiteral("all"));
    EXPECT_EQ(hub.SelectedFilter()->Label(), QStringLiteral("Alle Werkzeuge"));
    // Index 4 is the second category, after the three fixed filters; its id now carries the German
    // name.
    EXPECT_EQ(hub.Filters().At(4)->Id(), QStringLiteral("cat:Prüfsummen"));
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(TileOf(hub, QStringLiteral("tool.base64")).Title(), QStringLiteral("Base64-Kodierer"));
}

TEST_F(ToolHubViewModelTest, OpeningATileShowsItsPage)
{
    Start();
    // The command switches the page before it returns, so the shell can be read at once.
    TileOf(Hub(), QStringLiteral("tool.cafe")).OpenCommand()->Execute();
    EXPECT_EQ(shell->SelectedPage()->Id(), QStringLiteral("tool.cafe"));
}

} // namespace
