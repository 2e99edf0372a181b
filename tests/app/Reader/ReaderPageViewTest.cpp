/*
 * Tests the reader page's QML from outside: values go in through the view model, and items found
 * by object name are read or clicked. The fixture's tests build that view model from property
 * maps, so a flag such as isBusy is set directly and the page's bindings answer to it. Each change
 * is followed by a drawn frame, so positions and visibility are up to date when a test reads them.
 * The one test without the fixture puts the page over the application's own reader and waits for a
 * file to open and render.
 */
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tabs/TabsController.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/support/RunUntil.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/RelayCommand.h"

#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using lumivelle::reader::PdfTabViewModel;
using quorin::ui::RelayCommand;
using quorin::ui::theming::ThemeResources;
using namespace vellix::testing;

namespace {

const QUrl viewUrl(QStringLiteral("qrc:/Lumivelle/Reader/ReaderPageView.qml"));

// The reader page over a stand-in for the reader's view model that carries the members the page binds,
// with a real tab of the fake worker.
class ReaderPageViewTest : public ::testing::Test
{
protected:
    // The maps nest as the page's bindings do: the reader holds tabs, printing and panels, and two
    // of these hold commands. The flags get a value here, before any test calls Load, so the first
    // evaluation of the bindings finds them defined.
    void SetUp() override
    {
        LoadApplicationStrings();
        m_tabs.insert(QStringLiteral("openCommand"), QVariant::fromValue<QObject *>(&m_open));
        m_reader.insert(QStringLiteral("tabs"), QVariant::fromValue<QObject *>(&m_tabs));
        m_printing.insert(QStringLiteral("cancelPrintCommand"), QVariant::fromValue<QObject *>(&m_cancelPrint));
        m_reader.insert(QStringLiteral("printing"), QVariant::fromValue<QObject *>(&m_printing));
        m_reader.insert(QStringLiteral("panels"), QVariant::fromValue<QObject *>(&m_panels));
        ShowDocument(nullptr);
        Set("isBusy", false);
        SetPrinting("isPrinting", false);
        SetPanels("showProperties", true);
    }

    // The view model is handed over as an initial property, so it is there when the page is
    // created. Values a test sets before this call shape the first layout, and values set later
    // arrive as changes.
    void Load()
    {
        m_view.Load(viewUrl, {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(&m_reader)}});
        Settle();
    }

    // Inserting an existing key with a new value notifies the QML bindings that read it, so no
    // signal has to be raised here. It also works before Load, when no binding reads the map yet.
    void Set(const char *name, const QVariant &value)
    {
        m_reader.insert(QString::fromLatin1(name), value);
        Settle();
    }

    // The same for the reader's printing feature.
    void SetPrinting(const char *name, const QVariant &value)
    {
        m_printing.insert(QString::fromLatin1(name), value);
        Settle();
    }

    // The same for the reader's panels.
    void SetPanels(const char *name, const QVariant &value)
    {
        m_panels.insert(QString::fromLatin1(name), value);
        Settle();
    }

    // Lets posted work run and draws a frame, which lays the page out.
    void Settle()
    {
        m_view.Settle();
        // SetUp and tests that set values before Load get here without a window, so the grab is
        // skipped then. Otherwise the image is thrown away: only the layout and rendering that the
        // grab forces are wanted.
        if (m_view.Window()) {
            (void)m_view.Window()->grabWindow();
        }
    }

    // The three values change one after another with a frame between them, so the page briefly
    // sees mixed states. Going back to no document, for example, it has a null selectedDocument
    // while hasDocuments is still true, and its bindings have to cope with that.
    void ShowDocument(PdfTabViewModel *tab)
    {
        Set("selectedDocument", QVariant::fromValue<QObject *>(tab));
        Set("hasDocuments", tab != nullptr);
        Set("hasNoDocuments", tab == nullptr);
    }

    // QQuickItem::isVisible is false as well when an ancestor is hidden, so this tells whether the
    // item can really show. A name that is not found fails the test by itself, so
    // EXPECT_FALSE(Visible(...)) cannot pass because of a misspelt name.
    [[nodiscard]] bool Visible(const QString &name) const
    {
        auto *item = qobject_cast<QQuickItem *>(m_view.Find(name));
        EXPECT_NE(item, nullptr) << name.toStdString();
        return item && item->isVisible();
    }

    // The click goes to a point in the window, the centre of the named item, and not to the item
    // itself. Whatever lies on top there receives it, which is how the tests notice one overlay
    // covering another.
    void Click(const QString &name)
    {
        auto *item = qobject_cast<QQuickItem *>(m_view.Find(name));
        ASSERT_NE(item, nullptr) << name.toStdString();
        QTest::mouseClick(
            m_view.Window(), Qt::LeftButton, {}, item->mapToScene(item->boundingRect().center()).toPoint());
        Settle();
    }

    CurrentTheme m_theme;
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    // The counters stand before the commands whose callbacks raise them, and the harness comes
    // last. Members are destroyed in reverse, so the page goes before the maps it is bound to, and
    // the maps before the commands they point at.
    int m_opened = 0;
    int m_printCancelled = 0;
    RelayCommand m_open {[this] { ++m_opened; }};
    RelayCommand m_cancelPrint {[this] { ++m_printCancelled; }};
    QQmlPropertyMap m_printing;
    QQmlPropertyMap m_tabs;
    QQmlPropertyMap m_panels;
    QQmlPropertyMap m_reader;
    QmlHarness m_view;
};

// Being busy from the start puts both the overlay and the empty state on the page, and the clicks
// tell which is on top: one at the overlay's centre must not open anything, one on the button must
// run the command exactly once.
TEST_F(ReaderPageViewTest, WithoutDocumentsTheEmptyStateCoversTheOverlaysAndItsButtonOpens)
{
    Set("isBusy", true);
    Load();
    EXPECT_TRUE(Visible(QStringLiteral("emptyState")));
    EXPECT_FALSE(Visible(QStringLiteral("documentArea")));
    EXPECT_EQ(m_view.Read(QStringLiteral("emptyTitle"), "text").toString(), QStringLiteral("No document open"));

    Click(QStringLiteral("busyOverlay")); // under the empty state: the click lands on the card's backdrop
    EXPECT_EQ(m_opened, 0);
    Click(QStringLiteral("emptyOpen"));
    EXPECT_EQ(m_opened, 1);

    // While a start opens the files it was given, the page shows nothing rather than the empty state.
    Set("awaitsFirstDocument", true);
    EXPECT_FALSE(Visible(QStringLiteral("emptyState")));
    Set("awaitsFirstDocument", false);
    EXPECT_TRUE(Visible(QStringLiteral("emptyState")));
}

TEST_F(ReaderPageViewTest, BusyAndPrintingOverlaysFollowTheirFlagsAndCancelStopsPrinting)
{
    auto tab = OpenFakeTab(*m_client, QStringLiteral("/docs/a.pdf"), FakeDocument::WithPages(3));
    ShowDocument(tab.get());
    Load();
    EXPECT_FALSE(Visible(QStringLiteral("emptyState")));
    EXPECT_FALSE(Visible(QStringLiteral("busyOverlay")));
    EXPECT_FALSE(Visible(QStringLiteral("printingOverlay")));

    Set("isBusy", true);
    // The tags belong to the test: the text has to reach the label as written, with the markup
    // neither stripped nor interpreted.
    Set("busyText", QStringLiteral("Saving <i>the</i> document…"));
    EXPECT_TRUE(Visible(QStringLiteral("busyOverlay")));
    EXPECT_EQ(
        m_view.Read(QStringLiteral("busyText"), "text").toString(), QStringLiteral("Saving <i>the</i> document…"));
    EXPECT_EQ(m_view.Read(QStringLiteral("busyText"), "textFormat").toInt(), 0); // Text.PlainText

    // isBusy is still true here, so both overlays are wanted at once. The click below reaches the
    // cancel button only if the printing overlay lies above the busy one.
    SetPrinting("isPrinting", true);
    SetPrinting("printStatus", QStringLiteral("Printing page 2 of 3"));
    EXPECT_TRUE(Visible(QStringLiteral("printingOverlay")));
    Click(QStringLiteral("cancelPrint"));
    EXPECT_EQ(m_printCancelled, 1);
}

TEST_F(ReaderPageViewTest, ThePropertiesPanelShowsTheSelectedTabAndGivesItsWidthBackWhenHidden)
{
    // Title and version are scripted and the author is left alone, so one document covers both a
    // filled row and an unset one.
    FakeDocument document = FakeDocument::WithPages(7);
    document.Info.Title = QStringLiteral("<b>Manual</b>");
    document.Info.Version = QStringLiteral("1.7");
    auto tab = OpenFakeTab(*m_client, QStringLiteral("/docs/Guide.pdf"), std::move(document));
    ShowDocument(tab.get());
    Load();

    EXPECT_TRUE(Visible(QStringLiteral("propertiesPanel")));
    EXPECT_EQ(m_view.Read(QStringLiteral("prop.fileName"), "text").toString(), QStringLiteral("Guide.pdf"));
    EXPECT_EQ(m_view.Read(QStringLiteral("prop.path"), "text").toString(), QStringLiteral("/docs/Guide.pdf"));
    EXPECT_EQ(m_view.Read(QStringLiteral("prop.pages"), "text").toString(), QStringLiteral("7"));
    EXPECT_EQ(m_view.Read(QStringLiteral("prop.title"), "text").toString(), QStringLiteral("<b>Manual</b>"));
    EXPECT_EQ(m_view.Read(QStringLiteral("prop.title"), "textFormat").toInt(), 0); // plain text
    EXPECT_EQ(m_view.Read(QStringLiteral("prop.author"), "text").toString(), QString());
    EXPECT_EQ(m_view.Read(QStringLiteral("prop.version"), "text").toString(), QStringLiteral("1.7"));
    // A value the document leaves out reads "Not set" instead of leaving an empty row.
    EXPECT_FALSE(Visible(QStringLiteral("prop.author")));
    EXPECT_TRUE(Visible(QStringLiteral("prop.author.unset")));
    EXPECT_EQ(m_view.Read(QStringLiteral("prop.author.unset"), "text").toString(), QStringLiteral("Not set"));
    EXPECT_FALSE(Visible(QStringLiteral("prop.title.unset")));

    auto *pages = qobject_cast<QQuickItem *>(m_view.Find(QStringLiteral("Pages")));
    ASSERT_NE(pages, nullptr);
    // The width is taken while the panel is open. Hiding the panel must widen the pages by exactly
    // 280, so a pages area of 700 would become 980.
    const double narrow = pages->width();
    SetPanels("showProperties", false);
    EXPECT_FALSE(Visible(QStringLiteral("propertiesPanel")));
    EXPECT_DOUBLE_EQ(pages->width(), narrow + 280);

    // The panel is shown again with no tab behind it. Its rows must then be empty and not keep the
    // values of Guide.pdf.
    ShowDocument(nullptr);
    SetPanels("showProperties", true);
    EXPECT_EQ(m_view.Read(QStringLiteral("prop.fileName"), "text").toString(), QString());
    EXPECT_EQ(m_view.Read(QStringLiteral("prop.version"), "text").toString(), QString());
}

// The page over the real reader: a file it opens shows at once, its first page rendered.
TEST(ReaderPageViewOverTheReaderTest, AFileTheReaderOpensShowsItsPages)
{
    // There is no fixture here, so the test sets the current theme itself. The inner block makes
    // the view and then the application end while that theme is still current.
    auto theme = MakeThemeResources();
    ThemeResources::SetCurrent(theme.get());
    {
        AppTestContext app;
        auto *reader = app.PageOf<lumivelle::ReaderPageViewModel>();
        ASSERT_NE(reader, nullptr);
        QmlHarness view;
        view.Load(viewUrl, {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(reader)}});
        EXPECT_TRUE(view.Read(QStringLiteral("emptyState"), "visible").toBool());

        ASSERT_TRUE(AwaitInTest(reader->TabsFeature()->OpenFilesAsync({app.Pdf(QStringLiteral("Opened.pdf"))})));
        // Opening finishes before the first page is rendered, hence the wait. Each round draws a
        // frame, so the page can create its sheets and ask for images. The conditions are ordered:
        // the tab is checked for null before its pages are touched.
        ASSERT_TRUE(RunUntil([&] {
            (void)view.Window()->grabWindow();
            const auto *tab = reader->SelectedDocument();
            return tab && view.Find(QStringLiteral("sheet0")) && tab->Pages().front()->HasImage();
        }));
        EXPECT_FALSE(view.Read(QStringLiteral("emptyState"), "visible").toBool());
        EXPECT_TRUE(view.Read(QStringLiteral("documentArea"), "visible").toBool());
    }
    // The current theme is a plain pointer, so it is cleared before the local owner destroys the
    // resources at the end of the test.
    ThemeResources::SetCurrent(nullptr);
}

} // namespace

// A start given documents draws their first page before the ribbon's commands, and the ribbon keeps its
// height meanwhile, so the page does not move when they come.
TEST_F(ReaderPageViewTest, WhileTheFirstPageIsAwaitedTheRibbonKeepsItsPlaceWithoutItsCommands)
{
    // Set before Load, so the page is built in the waiting state and never had the commands to
    // begin with.
    Set("awaitsFirstDocument", true);
    Load();
    // The tab must not exist at all, which is stricter than being hidden. The ribbon's height is
    // noted now and must be exactly the same once the tab has been created.
    EXPECT_EQ(m_view.Find(QStringLiteral("HomeTab")), nullptr);
    const double waiting = m_view.Read(QStringLiteral("Ribbon"), "height").toDouble();

    Set("awaitsFirstDocument", false);
    EXPECT_NE(m_view.Find(QStringLiteral("HomeTab")), nullptr);
    EXPECT_EQ(m_view.Read(QStringLiteral("Ribbon"), "height").toDouble(), waiting);
}
