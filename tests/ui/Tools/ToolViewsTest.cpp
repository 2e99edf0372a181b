/*
 * Checks that the QML tool layouts and their view models stay in step in both directions: input
 * sent to the window has to change the model, and a change in the model has to show in the items.
 * A typical test loads a layout with Load(), acts through Click(), Type() and Key(), and compares
 * the page, the shell or the desktop with what Text() and Visible() read back. Items are found by
 * names that often contain a label, so a name can change with the language. Work that ends later
 * needs Settle() or ProcessUntil before its outcome is read. Two closing tests cover the view
 * registry and a repeat of the screenshot tests at double scale.
 */
#include "ui/Tools/ToolViews.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/ThemedView.h"
#include "tests/ui/Tools/ToolsFixture.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/Tools/ToolTile.h"
#include "ui/shell/ViewRegistry.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using vellix::testing::ProcessUntil;
using vellix::testing::QmlHarness;
using vellix::testing::SampleToolPage;

namespace {

// The tool page and hub layouts loaded offscreen against the pages of a running shell, driven with real
// pointer and key events.
class ToolViewsTest : public vellix::testing::ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        Start();
    }

    void TearDown() override
    {
        // The view goes first because its items are bound to page objects that belong to the
        // running fixture.
        m_view.reset();
        ToolsTest::TearDown();
    }

    void Load(const char *view, QObject *page)
    {
        // "ToolPageView" becomes qrc:/Quorin/Tools/ToolPageView.qml. Assigning to m_view destroys
        // the view loaded before, so item pointers taken from that one must not be used any more.
        m_view = vellix::testing::LoadThemedView(
            m_theme, QUrl(QStringLiteral("qrc:/Quorin/Tools/%1.qml").arg(QString::fromLatin1(view))), page);
    }

    [[nodiscard]] QQuickItem *Item(const QString &name) const { return vellix::testing::NamedItem(*m_view, name); }

    // Shown: the item and every item above it are visible.
    [[nodiscard]] bool Visible(const QString &name) const
    {
        // isVisible() in Qt Quick already takes the parents into account. A name that is not found
        // counts as not shown, so a false result covers both a hidden item and one that was never
        // created.
        auto *item = qobject_cast<QQuickItem *>(m_view->Find(name));
        return item != nullptr && item->isVisible();
    }

    // The window grows to height, so that every input of the sample tool is in view.
    void Resize(int height)
    {
        auto *root = qobject_cast<QQuickItem *>(m_view->Root());
        // Window and root item are sized separately: the window limits where a click can land, and
        // the height of the root decides how the layout is laid out.
        m_view->Window()->resize(m_view->Window()->width(), height);
        root->setHeight(height);
        m_view->Settle();
    }

    // Sends a real click to the middle of the named item. A failed ASSERT in here leaves only this
    // helper, so the calling test goes on with its next line.
    void Click(const QString &name)
    {
        // Layouts are polished when the window renders: a frame first, so that the item is where it is drawn.
        (void)m_view->Window()->grabWindow();
        QQuickItem *item = Item(name);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isVisible()) << name.toStdString();
        // The window expects scene coordinates: an item of 100 by 40 whose corner lies at (20, 60)
        // is clicked at (70, 80).
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_view->Window(), Qt::LeftButton, {}, centre);
        m_view->Settle();
    }

    void Type(const QString &text)
    {
        // Keys go to the window and from there to the item with the focus, so a Click() on the
        // field comes first. toLatin1() limits the text to Latin-1 characters; others would turn
        // into 0.
        for (const QChar c : text) {
            QTest::keyClick(m_view->Window(), c.toLatin1());
        }
        m_view->Settle();
    }

    void Key(Qt::Key key)
    {
        QTest::keyClick(m_view->Window(), key);
        m_view->Settle();
    }

    // Lets the page's coroutines and the pool's answers arrive.
    void Settle()
    {
        // One answer can queue the next, such as a finished coroutine whose change then has to
        // reach the bindings, so events and view take turns several times. The count is fixed, so
        // work of unknown length is awaited with ProcessUntil instead.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            m_view->Settle();
        }
    }

    // Gives what the item shows, which can differ from the model: a masked multi-line secret reads
    // as bullets here.
    [[nodiscard]] QString Text(const QString &name) const { return m_view->Read(name, "text").toString(); }

    void Screenshots(const QString &name)
    {
        vellix::testing::SaveThemedScreenshots(*m_view, m_theme, QStringLiteral("tools-") + name);
    }

    // Fills the sample tool's inputs and runs its primary action.
    void RunSample()
    {
        SampleToolPage &page = Sample();
        // The inputs are set on the model and only the run goes through the view. ToolPageView
        // must be loaded in Encode mode with the "Fail on purpose" switch off, or the run gives no
        // results.
        page.Input->SetText(QStringLiteral("Hello, world"));
        page.Secret->SetText(QStringLiteral("correct horse"));
        page.Key->SetText(QStringLiteral("-----BEGIN KEY-----\nMIIB\n-----END KEY-----"));
        Click(QStringLiteral("action.Encode"));
        Settle();
    }

    // Declared before m_view and therefore destroyed after it, since the view is loaded with this
    // theme.
    vellix::testing::CurrentTheme m_theme;
    std::unique_ptr<QmlHarness> m_view;
};

TEST_F(ToolViewsTest, EveryFieldKindTakesRealInput)
{
    SampleToolPage &page = Sample();
    shell->SetSelectedPage(&page);
    Load("ToolPageView", &page);

    Click(QStringLiteral("multiLine.Input.area"));
    Type(QStringLiteral("Hi there"));
    EXPECT_EQ(page.Input->Text(), QStringLiteral("Hi there"));

    Click(QStringLiteral("singleLine.Passphrase"));
    Type(QStringLiteral("pw"));
    EXPECT_EQ(page.Secret->Text(), QStringLiteral("pw"));
    // In Qt Quick an echoMode of 2 is Password and 0 is Normal, so revealing the field has to move
    // it from 2 to 0.
    EXPECT_EQ(m_view->Read(QStringLiteral("singleLine.Passphrase"), "echoMode").toInt(), 2) << "masked with bullets";
    Click(QStringLiteral("reveal.Passphrase"));
    EXPECT_TRUE(page.Secret->IsRevealed());
    EXPECT_EQ(m_view->Read(QStringLiteral("singleLine.Passphrase"), "echoMode").toInt(), 0);
    // The generated value replaces "pw" as a whole instead of being added to it.
    Click(QStringLiteral("generate.Passphrase"));
    EXPECT_EQ(Text(QStringLiteral("singleLine.Passphrase")), QStringLiteral("generated-secret"));

    // A multi-line secret shows bullets, read-only, until revealed; then it can be edited.
    desktop->Clipboard = QStringLiteral("line one\nline two");
    Click(QStringLiteral("paste.Private key"));
    Settle();
    EXPECT_EQ(page.Key->Text(), QStringLiteral("line one\nline two"));
    // Each line keeps its length behind the bullets: "line one" and "line two" have 8 characters
    // each, which gives 8 bullets, a line break and 8 bullets.
    EXPECT_EQ(Text(QStringLiteral("multiLine.Private key.area")),
        QString(8, QChar(0x2022)) + QLatin1Char('\n') + QString(8, QChar(0x2022)));
    EXPECT_TRUE(m_view->Read(QStringLiteral("multiLine.Private key.area"), "readOnly").toBool());
    Click(QStringLiteral("reveal.Private key"));
    EXPECT_EQ(Text(QStringLiteral("multiLine.Private key.area")), QStringLiteral("line one\nline two"));
    Click(QStringLiteral("multiLine.Private key.area"));
    // End moves to the end of the line the cursor is in. The click in the middle of the area must
    // have put the cursor in the last line for the text to end in "!".
    Key(Qt::Key_End);
    Type(QStringLiteral("!"));
    EXPECT_TRUE(page.Key->Text().endsWith(QLatin1Char('!')));

    Click(QStringLiteral("choice.Alphabet"));
    // Down moves one entry on and Return accepts it, so the choice is made by keyboard once the
    // click has opened it.
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    EXPECT_EQ(page.Format->Value<QString>(), QStringLiteral("url"));

    Click(QStringLiteral("toggle.Fail on purpose"));
    EXPECT_TRUE(page.Fail->IsOn());

    // The number and path fields are reached only after the window has grown, since a click must
    // land inside it.
    Resize(1200);
    QQuickItem *number = Item(QStringLiteral("number.Rounds"));
    ASSERT_NE(number, nullptr);
    // Aims 8 pixels in from the right edge at half the height, at the button that raises the
    // number. In a field 120 wide and 32 high that is the point (112, 16).
    const QPoint up = number->mapToScene(QPointF(number->width() - 8, number->height() / 2)).toPoint();
    QTest::mouseClick(m_view->Window(), Qt::LeftButton, {}, up);
    m_view->Settle();
    EXPECT_EQ(page.Rounds->Value(), 2.0);

    // Browsing only fills in the path. The field stays editable afterwards: End and then "x" turn
    // encoded.txt into encoded.txtx.
    desktop->SavePath = QStringLiteral("/tmp/picked/encoded.txt");
    Click(QStringLiteral("browse.Save to"));
    Settle();
    EXPECT_EQ(Text(QStringLiteral("path.Save to")), QStringLiteral("/tmp/picked/encoded.txt"));
    Click(QStringLiteral("path.Save to"));
    Key(Qt::Key_End);
    Type(QStringLiteral("x"));
    EXPECT_EQ(page.Target->Path(), QStringLiteral("/tmp/picked/encoded.txtx"));

    // A note has no separate label in its name, so the item is found by its full text.
    EXPECT_EQ(Text(QStringLiteral("note.Keys shown here are examples only.")),
        QStringLiteral("Keys shown here are examples only."));
    EXPECT_FALSE(Visible(QStringLiteral("paste.Rounds"))) << "no such button";
    Screenshots(QStringLiteral("page-inputs"));
}

TEST_F(ToolViewsTest, RunsShowBusyStateErrorsAndResults)
{
    SampleToolPage &page = Sample();
    shell->SetSelectedPage(&page);
    QStringList opened;
    // The callback holds a reference to the local list, so it may only be called while this test
    // runs. It is set before the view is loaded, so the missing button on the masked result below
    // is not due to a missing editor.
    page.SetOpenInEditor([&opened](const QString &, const QString &name) { opened.append(name); });
    Load("ToolPageView", &page);
    EXPECT_TRUE(Visible(QStringLiteral("emptyState")));
    EXPECT_EQ(
        Text(QStringLiteral("emptyText")), QStringLiteral("Fill in the inputs and run the tool. Results appear here."));
    EXPECT_FALSE(Visible(QStringLiteral("busyBar")));

    // The gate is closed, so this run stays busy long enough for the bar and the disabled button
    // to be seen.
    Click(QStringLiteral("action.Wait"));
    EXPECT_TRUE(Visible(QStringLiteral("busyBar")));
    EXPECT_FALSE(m_view->Read(QStringLiteral("action.Wait"), "enabled").toBool()) << "no second run while it runs";
    page.WaitGate.Open();
    Settle();
    EXPECT_FALSE(Visible(QStringLiteral("busyBar")));

    // The finished Wait run has marked the mode. Clearing brings the empty state back, which the
    // failed run below must then leave in place.
    page.ClearAll();
    Click(QStringLiteral("toggle.Fail on purpose"));
    Click(QStringLiteral("action.Encode"));
    Settle();
    EXPECT_TRUE(Visible(QStringLiteral("errorCallout")));
    EXPECT_EQ(Text(QStringLiteral("errorText")), QStringLiteral("The input could not be encoded."));
    // A failed run does not mark the mode, so the empty state stays visible together with the
    // error.
    EXPECT_TRUE(Visible(QStringLiteral("emptyState")));
    Screenshots(QStringLiteral("page-error"));

    // A second click turns the switch off again, so that RunSample can succeed.
    Click(QStringLiteral("toggle.Fail on purpose"));
    RunSample();
    EXPECT_FALSE(Visible(QStringLiteral("errorCallout")));
    EXPECT_FALSE(Visible(QStringLiteral("emptyState")));
    EXPECT_TRUE(Visible(QStringLiteral("masked.Base64")));
    EXPECT_FALSE(Visible(QStringLiteral("result.Base64"))) << "a masked result never reaches the screen";
    EXPECT_FALSE(Visible(QStringLiteral("hide.Base64")));
    EXPECT_FALSE(Visible(QStringLiteral("openInEditor.Base64")));
    EXPECT_TRUE(Visible(QStringLiteral("result.Report")));
    EXPECT_TRUE(Visible(QStringLiteral("resultLine.Summary")));
    EXPECT_FALSE(Visible(QStringLiteral("save.Summary"))) << "no save name";
    // The row shows three bullets for a value of 13 characters, "correct horse", so the mask does
    // not give away the length.
    EXPECT_EQ(Text(QStringLiteral("rowValue.Secret")), QStringLiteral("\u2022\u2022\u2022"));
    EXPECT_FALSE(Visible(QStringLiteral("rowCopy.Empty")));
    EXPECT_EQ(Text(QStringLiteral("summary.Checks")), QStringLiteral("4 checks"));
    Screenshots(QStringLiteral("page-results"));

    Click(QStringLiteral("openInEditor.Report"));
    EXPECT_EQ(opened, QStringList {QStringLiteral("report.json")});

    Click(QStringLiteral("show.Base64"));
    EXPECT_TRUE(Visible(QStringLiteral("result.Base64")));
    // The 12 bytes of "Hello, world" set by RunSample make 16 Base64 characters, with no padding
    // at the end.
    EXPECT_EQ(Text(QStringLiteral("result.Base64.area")), QStringLiteral("SGVsbG8sIHdvcmxk"));
    EXPECT_TRUE(Visible(QStringLiteral("hide.Base64")));
    Click(QStringLiteral("hide.Base64"));
    EXPECT_FALSE(Visible(QStringLiteral("result.Base64")));

    Click(QStringLiteral("rowCopy.Secret"));
    Settle();
    EXPECT_EQ(desktop->Clipboard, QStringLiteral("correct horse")) << "the row copies its real value";
    // The result has been hidden again by now, yet the copy delivers the full text and not a mask.
    // The status also shows the clearing delay of 30 seconds, which this test has not set itself.
    Click(QStringLiteral("copy.Base64"));
    Settle();
    EXPECT_EQ(desktop->Clipboard, QStringLiteral("SGVsbG8sIHdvcmxk"));
    EXPECT_EQ(shell->StatusText(),
        QStringLiteral("Copied. The clipboard will be cleared in 30 seconds if it still holds this value."));
}

TEST_F(ToolViewsTest, SavingASecretAsksBeforeWriting)
{
    SampleToolPage &page = Sample();
    shell->SetSelectedPage(&page);
    Load("ToolPageView", &page);
    RunSample();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The path is ready before the first click, so the file can be missing only because the
    // question was declined.
    desktop->SavePath = dir.filePath(QStringLiteral("encoded.txt"));

    desktop->ConfirmAnswer = false;
    Click(QStringLiteral("save.Base64"));
    Settle();
    EXPECT_EQ(desktop->ConfirmTexts.size(), 1);
    EXPECT_FALSE(QFile::exists(*desktop->SavePath));

    desktop->ConfirmAnswer = true;
    Click(QStringLiteral("save.Base64"));
    // The file can exist before the save has finished, so the wait also asks for a page that is no
    // longer busy. Settle() then lets the view catch up.
    ASSERT_TRUE(ProcessUntil([&] { return QFile::exists(*desktop->SavePath) && !page.IsBusy(); }));
    Settle();
    QFile saved(*desktop->SavePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The result was never revealed in this test, and the file still has to hold its real text.
    EXPECT_EQ(saved.readAll(), QByteArray("SGVsbG8sIHdvcmxk"));
    EXPECT_EQ(shell->StatusText(), QStringLiteral("Saved encoded.txt."));
}

TEST_F(ToolViewsTest, ClearAllModesAndBackToTheHub)
{
    SampleToolPage &page = Sample();
    shell->SetSelectedPage(&page);
    Load("ToolPageView", &page);
    RunSample();
    Click(QStringLiteral("clearAllButton"));
    EXPECT_TRUE(Visible(QStringLiteral("emptyState")));
    EXPECT_EQ(page.Input->Text(), QString());
    EXPECT_EQ(shell->StatusText(), QStringLiteral("Inputs and results cleared."));

    EXPECT_TRUE(Visible(QStringLiteral("modeSelector")));
    // With nothing run, the empty state stays in view and its text has to follow the selected
    // mode.
    Click(QStringLiteral("mode.Decode"));
    EXPECT_EQ(page.SelectedMode(), page.Decode);
    EXPECT_EQ(Text(QStringLiteral("emptyText")), QStringLiteral("Paste Base64 text and decode it."));
    Click(QStringLiteral("mode.Encode"));
    EXPECT_EQ(page.SelectedMode(), page.Encode);

    EXPECT_TRUE(Visible(QStringLiteral("sensitiveBanner")));
    // The page was made the selected one at the start, so arriving at the hub is a real change of
    // page.
    Click(QStringLiteral("backButton"));
    EXPECT_EQ(shell->SelectedPage(), &Hub());
}

TEST_F(ToolViewsTest, APlainSingleModePageHasNoSelectorBackButtonOrBanner)
{
    // The layout gets its page straight from Load(), so the page need not be selected in the shell
    // for these checks.
    auto *page = Page(QStringLiteral("tool.sha"));
    Load("ToolPageView", page);
    EXPECT_FALSE(Visible(QStringLiteral("modeSelector")));
    EXPECT_FALSE(Visible(QStringLiteral("backButton")));
    EXPECT_FALSE(Visible(QStringLiteral("sensitiveBanner")));
    EXPECT_TRUE(Visible(QStringLiteral("localBadge")));
}

TEST_F(ToolViewsTest, TheHubSearchesFiltersAndStarsWithoutOpening)
{
    quorin::ui::tools::ToolHubViewModel &hub = Hub();
    Load("ToolHubView", &hub);
    EXPECT_TRUE(Visible(QStringLiteral("searchAndFilters")));

    Click(QStringLiteral("hubSearch"));
    // The search ignores accents: "cafe" has to find "Café timer", and only that tool.
    Type(QStringLiteral("cafe"));
    EXPECT_EQ(hub.Query(), QStringLiteral("cafe"));
    EXPECT_EQ(hub.VisibleCount(), 1);
    EXPECT_TRUE(Visible(QStringLiteral("tile.Café timer")));
    // The search field still has the focus, so this continues the text to "cafe zebra", which no
    // tool matches.
    Type(QStringLiteral(" zebra"));
    EXPECT_TRUE(Visible(QStringLiteral("noResults")));
    EXPECT_EQ(Text(QStringLiteral("noResultsText")), QStringLiteral("No tool matches your search."));
    Click(QStringLiteral("hubSearchClear"));
    EXPECT_EQ(hub.Query(), QString());

    // The star lies on a tile that opens its tool when clicked, so the click must stop at the
    // star. The favorite is also checked in the stored catalog, not only on the screen.
    Click(QStringLiteral("star.JWT decoder"));
    EXPECT_EQ(shell->SelectedPage(), &hub) << "the star does not open the tool";
    EXPECT_TRUE(StoredCatalog().Favorites.contains(QStringLiteral("tool.jwt")));
    EXPECT_TRUE(m_view->Read(QStringLiteral("starOn.JWT decoder"), "visible").toBool());

    Click(QStringLiteral("filter.favorites"));
    EXPECT_EQ(hub.SelectedFilter()->Id(), QStringLiteral("favorites"));
    EXPECT_EQ(hub.VisibleCount(), 1);
    // The favorites filter leaves a single tile, so all tools are shown again before the
    // screenshot and the click on another tile.
    Click(QStringLiteral("filter.all"));
    Screenshots(QStringLiteral("hub"));

    Click(QStringLiteral("tile.SHA-256 hash"));
    EXPECT_EQ(shell->SelectedPage()->Id(), QStringLiteral("tool.sha"));
}

TEST_F(ToolViewsTest, TheHubReportsItsTileWidthAsColumns)
{
    quorin::ui::tools::ToolHubViewModel &hub = Hub();
    Load("ToolHubView", &hub);
    QQuickItem *scroller = Item(QStringLiteral("TileScroller"));
    ASSERT_NE(scroller, nullptr);
    auto *root = qobject_cast<QQuickItem *>(m_view->Root());
    // The width the view needs beside the tiles. With a root of 800 and a scroller of 752 it is
    // 48, so a tile area of 544 takes a root width of 592.
    const double chrome = root->width() - scroller->width();
    // 543 and 544 lie on either side of the step from one column to two, so a limit that is off by
    // a pixel shows up. 1648 checks a wide area with six.
    for (const auto &[area, columns] : {std::pair {543.0, 1}, {544.0, 2}, {1648.0, 6}}) {
        root->setWidth(area + chrome);
        m_view->Settle();
        // Confirms that the extra width stayed the same, without which the column count would
        // belong to another area.
        EXPECT_EQ(scroller->width(), area);
        EXPECT_EQ(hub.TileColumns(), columns) << area;
    }

    // Another hub shown in the same view hears the width at once.
    quorin::ui::tools::ToolHubViewModel &secrets = Hub(QStringLiteral("secrets"));
    // This hub has not been told a width yet and still has 3 columns. The loop ended at an area of
    // 1648, so it must go to 6 as soon as it is shown, without any resize.
    ASSERT_EQ(secrets.TileColumns(), 3);
    root->setProperty("viewModel", QVariant::fromValue<QObject *>(&secrets));
    m_view->Settle();
    EXPECT_EQ(secrets.TileColumns(), 6);
}

TEST_F(ToolViewsTest, AMemberHubShowsNoSearchAndAnUntitledSection)
{
    quorin::ui::tools::ToolHubViewModel &secrets = Hub(QStringLiteral("secrets"));
    shell->SetSelectedPage(&secrets);
    Load("ToolHubView", &secrets);
    // The search and the filters belong to the full catalog; a hub for a group of tools shows just
    // its tiles, here with the sensitive banner.
    EXPECT_FALSE(Visible(QStringLiteral("searchAndFilters")));
    EXPECT_TRUE(Visible(QStringLiteral("sensitiveBanner")));
    EXPECT_TRUE(Visible(QStringLiteral("tile.JWT decoder")));
    Screenshots(QStringLiteral("member-hub"));
}

TEST_F(ToolViewsTest, OpenViewsFollowALanguageChange)
{
    SampleToolPage &page = Sample();
    shell->SetSelectedPage(&page);
    Load("ToolPageView", &page);
    // The language changes while the view is open, so the texts have to renew themselves without
    // loading it again.
    quorin::localization::Localizer::Current().SetCulture(QStringLiteral("de"));
    Settle();
    EXPECT_EQ(Text(QStringLiteral("pageTitle")), QStringLiteral("Base64-Kodierer"));
    // The name of the item follows its label: what was "mode.Encode" is now found as
    // "mode.Kodieren".
    EXPECT_EQ(Text(QStringLiteral("mode.Kodieren")), QStringLiteral("Kodieren"));
    EXPECT_EQ(Text(QStringLiteral("emptyText")), QStringLiteral("Eingaben ausfüllen und das Werkzeug starten."));

    // Back to English before the hub is loaded, because the filter clicked next is looked up by
    // its English category name.
    quorin::localization::Localizer::Current().SetCulture(QStringLiteral("en"));
    shell->SetSelectedPage(&Hub());
    Load("ToolHubView", &Hub());
    Click(QStringLiteral("filter.cat:Hashing"));
    quorin::localization::Localizer::Current().SetCulture(QStringLiteral("de"));
    Settle();
    EXPECT_EQ(Text(QStringLiteral("filter.all")), QStringLiteral("Alle Werkzeuge"));
    // The filter id contains the translated category, so "cat:Hashing" no longer exists in German
    // and "cat:Prüfsummen" takes its place. With the selected id gone, the selection falls back to
    // the first entry, all tools.
    EXPECT_EQ(m_view->Read(QStringLiteral("hubFilters"), "currentIndex").toInt(), 0) << "all tools again";
    EXPECT_TRUE(Visible(QStringLiteral("filter.cat:Prüfsummen")));
}

TEST_F(ToolViewsTest, TheViewRegistryShowsEveryToolPageAndHubWithTheirLayouts)
{
    quorin::ui::shell::ViewRegistry registry;
    quorin::ui::tools::ToolViews::Register(registry);
    // Its engine builds the views below. Each view lives for one pass of the loop and is gone
    // before the harness is.
    QmlHarness harness;
    const struct {
        const char *Name;
        QObject *Page;
        const char *View;
    } cases[] = {
        {"DerivedToolPage", &Sample(), "qrc:/Quorin/Tools/ToolPageView.qml"},
        {"PlainToolPage", Page(QStringLiteral("tool.sha")), "qrc:/Quorin/Tools/ToolPageView.qml"},
        {"Catalog", &Hub(), "qrc:/Quorin/Tools/ToolHubView.qml"},
        {"MemberHub", &Hub(QStringLiteral("secrets")), "qrc:/Quorin/Tools/ToolHubView.qml"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(registry.ViewFor(c.Page), QUrl(QString::fromLatin1(c.View)));
        // The unique_ptr takes ownership of the built view, so it is deleted at the end of each
        // pass.
        const std::unique_ptr<QObject> view(registry.Build(harness.Engine(), c.Page));
        ASSERT_NE(view, nullptr);
        // Build has to hand the page over as well: a layout without its viewModel would have
        // nothing to show.
        EXPECT_EQ(view->property("viewModel").value<QObject *>(), c.Page);
    }
}

TEST_F(ToolViewsTest, SavesScreenshotsAtTwiceTheScale)
{
    // These are the four tests in this suite that call Screenshots(), joined by colons as a test
    // filter. The names are plain text, so renaming one of the tests means changing it here too.
    // This test is not in the list, so the second run does not start another.
    const vellix::testing::ProgramResult run = vellix::testing::RunOnTwiceScaleScreen(
        QStringLiteral("ToolViewsTest.EveryFieldKindTakesRealInput:ToolViewsTest.RunsShowBusyStateErrorsAndResults:"
                       "ToolViewsTest.TheHubSearchesFiltersAndStarsWithoutOpening:ToolViewsTest."
                       "AMemberHubShowsNoSearchAndAnUntitledSection"));
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
}

} // namespace
