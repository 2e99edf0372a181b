// The organizer page's view over the real page model: cards shown from the model, selection and drag by
// real pointer events, the page's keys, the empty state, the ribbon's enabled states and the page-tool
// flyouts, and screenshots in the light and dark themes (the 2x run repeats them at twice the scale).

#include "app/Organizer/OrganizerPage.h"
#include "app/Organizer/OrganizerPageList.h"
#include "app/Organizer/OrganizerPageViewModel.h"
#include "app/Reader/PageEdit/PageEditOptions.h"
#include "app/Reader/PageOperations/SplitChoice.h"
#include "tests/app/Organizer/OrganizerViewFixture.h"
#include "tests/app/kit/FakeDocumentScript.h"
#include "tests/app/kit/FakePdfWorkerClient.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using lumivelle::organizer::MakeEditedPage;
using lumivelle::organizer::MakePage;
using lumivelle::organizer::OrganizerPage;
using lumivelle::organizer::OrganizerPageViewModel;
using lumivelle::organizer::OrganizerSource;
using lumivelle::organizer::PagePointer;
using quorin::core::settings::ThemePreference;

namespace {

constexpr quorin::pdfengine::PdfPageSize a4 {595, 842};

// colour laid over an opaque background.
QColor Over(const QColor &colour, const QColor &background)
{
    const double a = colour.alphaF();
    return QColor::fromRgbF(colour.redF() * a + background.redF() * (1 - a),
        colour.greenF() * a + background.greenF() * (1 - a), colour.blueF() * a + background.blueF() * (1 - a));
}

// The largest difference of the two colours in one channel, 0 to 255.
int Distance(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

class OrganizerPageViewTest : public vellix::testing::OrganizerViewFixture
{
};

TEST_F(OrganizerPageViewTest, WithoutCardsTheEmptyStateOffersToAddFiles)
{
    Load();
    EXPECT_TRUE(m_view.Read(QStringLiteral("emptyState"), "visible").toBool());
    EXPECT_FALSE(m_view.Read(QStringLiteral("Scroller"), "visible").toBool());
    EXPECT_FALSE(m_view.Read(QStringLiteral("pageStrip"), "visible").toBool());
    EXPECT_FALSE(m_view.Read(QStringLiteral("busyCallout"), "visible").toBool());
    EXPECT_EQ(
        m_view.Read(QStringLiteral("emptyTitle"), "text").toString(), QStringLiteral("Merge, split and organize"));
    EXPECT_TRUE(m_view.Read(QStringLiteral("emptyAddFiles"), "enabled").toBool());
    EXPECT_TRUE(m_view.Read(QStringLiteral("home.add"), "enabled").toBool());
    EXPECT_TRUE(m_view.Read(QStringLiteral("home.file"), "enabled").toBool());
    EXPECT_FALSE(m_view.Read(QStringLiteral("home.saveAs"), "enabled").toBool());
    EXPECT_FALSE(m_view.Read(QStringLiteral("home.selection"), "enabled").toBool());
    EXPECT_FALSE(m_view.Read(QStringLiteral("pages.split"), "enabled").toBool());

    AddCards(2);
    EXPECT_FALSE(m_view.Read(QStringLiteral("emptyState"), "visible").toBool());
    EXPECT_TRUE(m_view.Read(QStringLiteral("Scroller"), "visible").toBool());
    EXPECT_TRUE(m_view.Read(QStringLiteral("pageStrip"), "visible").toBool());
    EXPECT_TRUE(m_view.Read(QStringLiteral("home.saveAs"), "enabled").toBool());
    EXPECT_TRUE(m_view.Read(QStringLiteral("pages.split"), "enabled").toBool());
    EXPECT_TRUE(m_view.Read(QStringLiteral("pages.split"), "offered").toBool());
    EXPECT_EQ(m_view.Read(QStringLiteral("summary"), "text").toString(), Organizer()->Summary());
}

// The enabled states the ribbon derives from the cards and the selection: with cards but no selection,
// rotating and reversing act on every card while deleting, duplicating, moving and extracting wait for a
// selection.
TEST_F(OrganizerPageViewTest, TheRibbonFollowsTheCardsAndTheSelection)
{
    Load();
    AddCards(3);
    const struct {
        const char *Name;
        bool WithoutSelection;
    } buttons[] = {{"pages.rotateLeft", true}, {"pages.rotateRight", true}, {"pages.reverse", true},
        {"pages.blank", true}, {"pages.delete", false}, {"pages.duplicate", false}, {"pages.moveLeft", false},
        {"pages.moveRight", false}, {"home.extract", false}};
    // Every button of the tab counts, not only those of the tab on show.
    auto enabled = [&](const char *name) {
        QQuickItem *item = Item(QString::fromLatin1(name));
        return item != nullptr && item->isEnabled();
    };
    for (const auto &button : buttons) {
        SCOPED_TRACE(button.Name);
        EXPECT_EQ(enabled(button.Name), button.WithoutSelection);
    }
    Organizer()->SelectAll();
    m_view.Settle();
    for (const auto &button : buttons) {
        SCOPED_TRACE(button.Name);
        EXPECT_TRUE(enabled(button.Name));
    }
}

// The ribbon's tab and its collapsed state live in the organizer: the toggle hides the commands and shows
// the other arrow, and choosing a tab shows them again.
TEST_F(OrganizerPageViewTest, TheRibbonToggleAndTabsFollowTheOrganizer)
{
    Load();
    auto click = [&](const QString &name) {
        QTest::mouseClick(m_view.Window(), Qt::LeftButton, {}, At(name).toPoint());
        m_view.Settle();
    };
    click(QStringLiteral("ribbonToggle"));
    EXPECT_TRUE(Organizer()->RibbonCollapsed());
    EXPECT_EQ(m_view.Read(QStringLiteral("RibbonTabs"), "classes").toString(), QStringLiteral("ribbon collapsed"));
    EXPECT_FALSE(m_view.Read(QStringLiteral("home.add"), "visible").toBool());
    click(QStringLiteral("tabHeader1"));
    EXPECT_EQ(Organizer()->RibbonTab(), 1);
    EXPECT_FALSE(Organizer()->RibbonCollapsed());
    EXPECT_TRUE(m_view.Read(QStringLiteral("pages.rotateLeft"), "visible").toBool());
    Organizer()->SetRibbonTab(2);
    m_view.Settle();
    EXPECT_EQ(m_view.Read(QStringLiteral("RibbonTabs"), "currentIndex").toInt(), 2);
}

// The Split drop-down of the Home tab shows the organizer's own choices and writes them there.
TEST_F(OrganizerPageViewTest, TheSplitDropDownChoosesTheOrganizersSplit)
{
    Load();
    AddCards(3);
    auto click = [&](const QString &name) {
        QTest::mouseClick(m_view.Window(), Qt::LeftButton, {}, At(name).toPoint());
        m_view.Settle();
    };
    click(QStringLiteral("pages.split"));
    EXPECT_TRUE(m_view.Read(QStringLiteral("pages.split.everyN"), "checked").toBool());
    click(QStringLiteral("pages.split.each"));
    EXPECT_EQ(Organizer()->Split()->Mode(), lumivelle::reader::SplitMode::EachPage);
    EXPECT_FALSE(m_view.Read(QStringLiteral("pages.split.everyN"), "checked").toBool());
    EXPECT_TRUE(m_view.Read(QStringLiteral("pages.split.go"), "enabled").toBool());
}

TEST_F(OrganizerPageViewTest, ACardShowsItsPictureNumberLabelAndBadges)
{
    Load();
    std::vector<PagePointer> cards = AddCards(2, QStringLiteral("A file name long enough to be cut at the end.pdf"));
    Organizer()->PagesModel()->Insert(2, {MakePage(nullptr, 0, a4), MakeEditedPage(nullptr, 0, a4, *cards[1])});
    TurnRight(cards[1]);
    ShowCards();

    auto *label = Item(QStringLiteral("label"));
    ASSERT_NE(label, nullptr);
    const QString fullLabel = QStringLiteral("Page 1 · A file name long enough to be cut at the end.pdf");
    EXPECT_EQ(label->property("text").toString(), fullLabel);
    EXPECT_TRUE(label->property("truncated").toBool());
    EXPECT_EQ(label->property("textFormat").toInt(), 0); // Text.PlainText

    const struct {
        const char *Name;
        int Card;
        bool Blank;
        bool Turned;
        bool Edited;
        bool Picture;
    } cases[] = {{"Page", 0, false, false, false, true}, {"Turned", 1, false, true, false, true},
        {"Blank", 2, true, false, false, false}, {"Edited", 3, true, false, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QObject *card = m_view.Find(Card(c.Card));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(m_view.Find(QStringLiteral("blankCaption"), card)->property("visible").toBool(), c.Blank);
        EXPECT_EQ(m_view.Find(QStringLiteral("turnedBadge"), card)->property("visible").toBool(), c.Turned);
        EXPECT_EQ(m_view.Find(QStringLiteral("editedBadge"), card)->property("visible").toBool(), c.Edited);
        EXPECT_EQ(m_view.Find(QStringLiteral("thumbnail"), card)->property("hasImage").toBool(), c.Picture);
        EXPECT_EQ(
            m_view.Find(QStringLiteral("position"), card)->property("text").toString(), QString::number(c.Card + 1));
    }
    // A turned card's sheet takes the page's turned shape: wider than high.
    auto *turned = qobject_cast<QQuickItem *>(m_view.Find(QStringLiteral("sheet"), m_view.Find(Card(1))));
    ASSERT_NE(turned, nullptr);
    EXPECT_NEAR(turned->height(), 132.0 * cards[1]->Size().Width / cards[1]->Size().Height, 0.01);
    EXPECT_LT(turned->height(), 132);
    EXPECT_EQ(m_view.Find(QStringLiteral("blankCaption"), m_view.Find(Card(2)))->property("text").toString(),
        QStringLiteral("Blank page"));
}

// Selection by real presses and releases on the cards, with Control, Meta and Shift held (or let go)
// as the case says.
TEST_F(OrganizerPageViewTest, PressesSelectPlainlyTogglingAndAsARange)
{
    struct Step {
        int Card;
        Qt::KeyboardModifiers PressKeys;
        Qt::KeyboardModifiers ReleaseKeys;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers meta = Qt::MetaModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const struct {
        const char *Name;
        std::vector<Step> Steps;
        std::vector<int> Selected;
    } cases[] = {
        {"PlainSelectsAlone", {{1, none, none}, {3, none, none}}, {3}},
        {"ControlAdds", {{1, none, none}, {3, ctrl, ctrl}}, {1, 3}},
        {"MetaAdds", {{1, none, none}, {2, meta, meta}}, {1, 2}},
        {"ControlOnASelectedCardRemovesIt", {{1, none, none}, {3, ctrl, ctrl}, {1, ctrl, ctrl}}, {3}},
        {"ShiftSelectsTheRange", {{1, none, none}, {4, shift, shift}}, {1, 2, 3, 4}},
        {"ShiftBackwards", {{4, none, none}, {1, shift, shift}}, {1, 2, 3, 4}},
        {"ASecondRangeStartsAtTheSameAnchor", {{1, none, none}, {4, shift, shift}, {2, shift, shift}}, {1, 2}},
        {"ARangeReplacesATogglesSelection",
            {{0, none, none}, {5, ctrl, ctrl}, {2, none, none}, {3, ctrl | shift, ctrl | shift}}, {2, 3}},
        {"PlainReleaseOnASelectedCardSelectsItAlone", {{1, none, none}, {3, shift, shift}, {2, none, none}}, {2}},
        {"ControlLetGoBeforeTheButtonSelectsAlone", {{1, none, none}, {3, ctrl, none}}, {3}},
    };
    Load();
    AddCards(6);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Organizer()->SelectNone();
        Click(0); // a fresh anchor
        for (const Step &step : c.Steps) {
            Press(At(Card(step.Card)), step.PressKeys);
            Release(At(Card(step.Card)), step.ReleaseKeys);
        }
        EXPECT_EQ(Selected(), c.Selected);
        EXPECT_TRUE(
            m_view.Find(Card(c.Selected.front()))->property("classes").toString().contains(QStringLiteral("selected")));
    }
}

TEST_F(OrganizerPageViewTest, APressBesideTheCardsClearsTheSelectionAndOtherButtonsDoNothing)
{
    Load();
    AddCards(3);
    Organizer()->SelectAll();
    // Right and middle presses leave the selection as it is.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        Press(At(Card(1)), Qt::NoModifier, button);
        Release(At(Card(1)), Qt::NoModifier, button);
        EXPECT_EQ(Selected(), (std::vector<int> {0, 1, 2}));
    }
    // Below the row of cards, in the card area.
    const QPointF below = At(QStringLiteral("Scroller"), 0.5, 0.9);
    Press(below);
    MoveTo(below + QPointF(40, 0)); // starts no drag
    EXPECT_FALSE(m_view.Read(QStringLiteral("Scroller"), "dragging").toBool());
    Release(below + QPointF(40, 0));
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(Item(QStringLiteral("OrganizerPageView"))->hasActiveFocus());
}

// A press becomes a drag once the pointer has travelled 6 DIP, counted as |dx| + |dy|; short of that the
// release is a click.
TEST_F(OrganizerPageViewTest, APressBecomesADragAtSixDip)
{
    const struct {
        const char *Name;
        QPointF Travel;
        bool Drags;
    } cases[] = {{"FivePointNineAcross", {5.9, 0}, false}, {"SplitShortOfSix", {2.9, -3}, false},
        {"SixAcross", {6, 0}, true}, {"SixSplit", {3, 3}, true}, {"SixUp", {0, -6}, true}};
    Load();
    AddCards(4);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Organizer()->SelectAll();
        const QPointF start = At(Card(1), 0.6, 0.5);
        Press(start);
        // A plain press on a selected card keeps the selection, so that all of it can be dragged.
        EXPECT_EQ(Selected().size(), 4u);
        MoveTo(start + c.Travel);
        EXPECT_EQ(m_view.Read(QStringLiteral("Scroller"), "dragging").toBool(), c.Drags);
        // The pointer is over the right half of card 1: a drop would go after it.
        EXPECT_EQ(DropTargets(), c.Drags ? std::vector<int> {2} : std::vector<int> {});
        if (c.Drags) {
            EXPECT_TRUE(
                m_view.Find(QStringLiteral("dropLine"), m_view.Find(Card(2))->parent())->property("visible").toBool());
        }
        Release(start + c.Travel);
        EXPECT_EQ(Selected(), (c.Drags ? std::vector<int> {0, 1, 2, 3} : std::vector<int> {1}));
        EXPECT_TRUE(DropTargets().empty());
    }
}

// Dragging moves the selected cards, in their order, before the card at the drop position: before the
// card under the pointer over its left half (and exactly at its middle), after it over its right half,
// and to the end away from the cards.
TEST_F(OrganizerPageViewTest, ADragMovesTheSelectionToTheDropPosition)
{
    const struct {
        const char *Name;
        std::vector<int> Selection; // the first is pressed and dragged
        int Over; // the card under the pointer at the drop, -1 for below the cards
        double Across; // where over it, as a fraction of its width
        int DropIndex;
        std::vector<int> Order;
    } cases[] = {
        {"LeftHalf", {0}, 3, 0.25, 3, {1, 2, 0, 3, 4, 5}},
        {"ExactlyHalf", {0}, 3, 0.5, 3, {1, 2, 0, 3, 4, 5}},
        {"RightHalf", {0}, 3, 0.75, 4, {1, 2, 3, 0, 4, 5}},
        {"Backwards", {4}, 1, 0.2, 1, {0, 4, 1, 2, 3, 5}},
        {"ASelectionOfTwo", {2, 0}, 5, 0.3, 5, {1, 3, 4, 0, 2, 5}},
        {"BelowTheCardsToTheEnd", {1, 3}, -1, 0, 6, {0, 2, 4, 5, 1, 3}},
        {"WhereItStands", {2}, 2, 0.3, 2, {0, 1, 2, 3, 4, 5}},
    };
    Load();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Organizer()->PagesModel()->Clear();
        const std::vector<PagePointer> cards = AddCards(6);
        for (int card : c.Selection) {
            cards[card]->SetIsSelected(true);
        }
        const QPointF start = At(Card(c.Selection.front()));
        const QPointF drop = c.Over >= 0 ? At(Card(c.Over), c.Across, 0.5) : At(QStringLiteral("Scroller"), 0.5, 0.95);
        Press(start);
        MoveTo(start + QPointF(4, 4));
        MoveTo(drop);
        EXPECT_EQ(m_view.Read(QStringLiteral("Scroller"), "dropIndex").toInt(), c.DropIndex);
        EXPECT_EQ(DropTargets(), c.DropIndex < 6 ? std::vector<int> {c.DropIndex} : std::vector<int> {});
        // A release elsewhere drops where the marker showed.
        Release(drop + QPointF(0, 1));
        EXPECT_EQ(Order(cards), c.Order);
        EXPECT_TRUE(DropTargets().empty());
        EXPECT_EQ(m_view.Read(QStringLiteral("Scroller"), "dropIndex").toInt(), -1);
        EXPECT_TRUE(Organizer()->CanUndo()); // the drop is an undo step
    }
}

// A release of any button ends a drag: letting go of another button while dragging drops the cards there.
TEST_F(OrganizerPageViewTest, ReleasingAnotherButtonDuringADragDrops)
{
    Load();
    const std::vector<PagePointer> cards = AddCards(4);
    const QPointF start = At(Card(0));
    Press(start);
    MoveTo(At(Card(2), 0.8));
    ASSERT_TRUE(m_view.Read(QStringLiteral("Scroller"), "dragging").toBool());
    Send(QEvent::MouseButtonPress, At(Card(2), 0.8), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    Send(QEvent::MouseButtonRelease, At(Card(2), 0.8), Qt::RightButton, Qt::LeftButton);
    EXPECT_EQ(Order(cards), (std::vector<int> {1, 2, 0, 3}));
    EXPECT_FALSE(m_view.Read(QStringLiteral("Scroller"), "dragging").toBool());
    Release(At(Card(3)));
    EXPECT_EQ(Order(cards), (std::vector<int> {1, 2, 0, 3}));
    EXPECT_EQ(Selected(), std::vector<int> {2});
}

// A Control press deselects a selected card; the drag that follows moves the rest of the selection.
TEST_F(OrganizerPageViewTest, AControlPressThenDragMovesTheRestOfTheSelection)
{
    Load();
    const std::vector<PagePointer> cards = AddCards(5);
    cards[0]->SetIsSelected(true);
    cards[1]->SetIsSelected(true);
    const QPointF start = At(Card(1));
    Press(start, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<int> {0}));
    MoveTo(At(Card(4), 0.8));
    Release(At(Card(4), 0.8), Qt::ControlModifier);
    EXPECT_EQ(Order(cards), (std::vector<int> {1, 2, 3, 4, 0}));
}

// The page's keys act once a press has given the view the focus: moving the selection one place, deleting,
// turning, selecting all and none, undo and redo; they go before the window's shortcuts for the same keys.
TEST_F(OrganizerPageViewTest, ThePagesKeysMoveTurnAndDeleteTheSelection)
{
    Load();
    const std::vector<PagePointer> cards = AddCards(5);
    // The window's shortcuts for some of the same keys (the reader's, in the application) wait.
    int windowShortcuts = 0;
    std::vector<std::unique_ptr<QShortcut>> shortcuts;
    for (const char *sequence : {"Ctrl+A", "Ctrl+D", "Ctrl+Z", "Delete"}) {
        shortcuts.push_back(std::make_unique<QShortcut>(QKeySequence(QString::fromLatin1(sequence)), m_view.Window()));
        QObject::connect(shortcuts.back().get(), &QShortcut::activated, [&windowShortcuts] { ++windowShortcuts; });
    }
    m_view.Window()->requestActivate();
    Click(2);
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers keys = Qt::ControlModifier) {
        QTest::keyClick(m_view.Window(), k, keys);
        m_view.Settle();
    };
    key(Qt::Key_Left);
    EXPECT_EQ(Order(cards), (std::vector<int> {0, 2, 1, 3, 4}));
    key(Qt::Key_Left);
    key(Qt::Key_Left); // at the start: nothing more
    EXPECT_EQ(Order(cards), (std::vector<int> {2, 0, 1, 3, 4}));
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(Order(cards), (std::vector<int> {0, 1, 2, 3, 4}));
    key(Qt::Key_R);
    EXPECT_EQ(cards[2]->Turns(), 1);
    EXPECT_TRUE(m_view.Find(QStringLiteral("turnedBadge"), m_view.Find(Card(2)))->property("visible").toBool());
    key(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    key(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(cards[2]->Turns(), 3);
    key(Qt::Key_Z);
    EXPECT_EQ(cards[2]->Turns(), 0);
    key(Qt::Key_Y);
    EXPECT_EQ(cards[2]->Turns(), 3);
    key(Qt::Key_D);
    EXPECT_EQ(Organizer()->Pages().Count(), 6);
    key(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(Organizer()->Pages().Count(), 5);
    key(Qt::Key_A);
    EXPECT_EQ(Selected().size(), 5u);
    key(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(windowShortcuts, 0);
}

// Opening a page tool's flyout shows the panel on that tool, whichever panel was used before.
TEST_F(OrganizerPageViewTest, APageToolOpensThePanelOnItsOwnTool)
{
    Load();
    AddCards(2);
    Organizer()->SetRibbonTab(2);
    m_view.Settle();
    for (const auto &[button, tool] : {std::pair {"edit.crop", 0}, std::pair {"edit.resize", 1},
             std::pair {"edit.watermark", 4}, std::pair {"edit.numbers", 2}}) {
        SCOPED_TRACE(button);
        QTest::mouseClick(m_view.Window(), Qt::LeftButton, {}, At(QString::fromLatin1(button)).toPoint());
        m_view.Settle();
        EXPECT_EQ(Organizer()->Edit()->property("toolIndex").toInt(), tool);
        QTest::keyClick(m_view.Window(), Qt::Key_Escape);
        m_view.Settle();
    }
}

// The card area acts for an organizer only: over any other view model a press selects nothing and a
// drag drops nothing.
TEST_F(OrganizerPageViewTest, AnyOtherViewModelLeavesTheCardAreaInert)
{
    const std::vector<PagePointer> cards {MakePage(nullptr, 0, a4), MakePage(nullptr, 0, a4)};
    Organizer()->PagesModel()->Insert(0, cards);
    m_view.LoadText("import QtQuick\nimport Lumivelle.Organizer\n"
                    "PageCardArea { implicitWidth: 400; implicitHeight: 300; property QtObject card: null\n"
                    "  Rectangle { objectName: 'card'; property string classes: 'pagecard';"
                    " property QtObject page: parent.card; width: 100; height: 100 } }");
    m_view.Root()->setProperty("card", QVariant::fromValue<QObject *>(cards[1].get()));
    for (QObject *viewModel : {static_cast<QObject *>(Organizer()), static_cast<QObject *>(m_app.Shell.get())}) {
        SCOPED_TRACE(viewModel->metaObject()->className());
        m_view.Root()->setProperty("viewModel", QVariant::fromValue(viewModel));
        const bool organizer = viewModel == Organizer();
        Organizer()->SelectNone();
        const QPointF start = At(QStringLiteral("card"), 0.2);
        Press(start);
        MoveTo(start + QPointF(40, 0));
        EXPECT_EQ(m_view.Root()->property("dropIndex").toInt(), organizer ? 2 : -1);
        Release(start + QPointF(40, 0));
        EXPECT_EQ(Selected(), organizer ? std::vector<int> {1} : std::vector<int> {});
        EXPECT_EQ(Order(cards), (std::vector<int> {0, 1}));
    }
}

// While the organizer writes or edits, nothing may change its cards: the commands that would are off, and so
// are their keys and the drag; the busy callout says what runs. Selecting stays possible.
TEST_F(OrganizerPageViewTest, WhileTheOrganizerWorksTheCardsStayPut)
{
    // An organizer over the scripted worker, whose page edit waits for the event loop at least once.
    auto worker = vellix::testing::FakePdfWorkerClient::Create();
    worker->AddDocument(QStringLiteral("/docs/a.pdf"), vellix::testing::FakeDocument::WithPages(4));
    OrganizerPageViewModel organizer(*m_app.Context, worker, nullptr);
    m_organizer = &organizer;
    ASSERT_TRUE(vellix::testing::AwaitInTest(organizer.AddFilesAsync({QStringLiteral("/docs/a.pdf")}, false)));
    const std::vector<PagePointer> cards = organizer.Pages().Items();
    Load();
    ShowCards();
    m_view.Window()->requestActivate();
    Click(1);
    organizer.Edit()->SetToolIndex(2);
    QCoro::Task<bool> edit = organizer.ApplyEditAsync();
    ASSERT_TRUE(organizer.IsBusy());

    EXPECT_TRUE(m_view.Read(QStringLiteral("busyCallout"), "visible").toBool());
    EXPECT_EQ(m_view.Read(QStringLiteral("busyText"), "text").toString(), organizer.BusyText());
    for (const char *name : {"pages.rotate", "pages.pages", "pages.insert", "pages.arrange", "home.add", "home.undo",
             "home.redo", "edit.undo", "home.clear", "strip.clear", "emptyAddFiles"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(m_view.Read(QString::fromLatin1(name), "enabled").toBool());
    }
    // A drag does not start; the release selects the pressed card, as a click.
    const QPointF start = At(Card(0));
    Press(start);
    MoveTo(At(Card(3), 0.8));
    EXPECT_FALSE(m_view.Read(QStringLiteral("Scroller"), "dragging").toBool());
    EXPECT_TRUE(DropTargets().empty());
    Send(QEvent::MouseButtonRelease, At(Card(3), 0.8), Qt::LeftButton, Qt::NoButton);
    // The keys that change cards do nothing; those that select still act (the last one selects all).
    for (const auto &[key, keys] :
        {std::pair {Qt::Key_Right, Qt::ControlModifier}, std::pair {Qt::Key_R, Qt::ControlModifier},
            std::pair {Qt::Key_D, Qt::ControlModifier}, std::pair {Qt::Key_Z, Qt::ControlModifier},
            std::pair {Qt::Key_Delete, Qt::NoModifier}, std::pair {Qt::Key_A, Qt::ControlModifier}}) {
        QKeyEvent press(QEvent::KeyPress, key, keys);
        QCoreApplication::sendEvent(m_view.Window(), &press);
    }
    EXPECT_EQ(Selected(), (std::vector<int> {0, 1, 2, 3}));
    EXPECT_EQ(Order(cards), (std::vector<int> {0, 1, 2, 3}));
    EXPECT_EQ(cards[1]->Turns(), 0);
    EXPECT_TRUE(organizer.IsBusy());

    ASSERT_TRUE(vellix::testing::AwaitInTest(std::move(edit)));
    m_view.Settle();
    EXPECT_FALSE(m_view.Read(QStringLiteral("busyCallout"), "visible").toBool());
    EXPECT_TRUE(m_view.Read(QStringLiteral("pages.rotate"), "enabled").toBool());
    m_view.Unload();
}

// A page tool's panel edits the selected cards: they are replaced by edited cards with the edited badge,
// and the others stay. The open panel is also a picture for a person to look at.
TEST_F(OrganizerPageViewTest, APageToolsPanelEditsTheSelectedCards)
{
    Load({1100, 800});
    const std::vector<PagePointer> cards = AddCards(3);
    Click(1);
    auto click = [&](const QString &name) {
        QTest::mouseClick(m_view.Window(), Qt::LeftButton, {}, At(name).toPoint());
        m_view.Settle();
    };
    click(QStringLiteral("tabHeader2"));
    click(QStringLiteral("edit.numbers"));
    EXPECT_EQ(m_view.Read(QStringLiteral("edit.numbers.panel.scopeText"), "text").toString(),
        QStringLiteral("Applies to the selected pages (1)"));
    m_view.Screenshot(
        QStringLiteral("organizer-page-numbers-%1x.png").arg(qRound(m_view.Window()->devicePixelRatio())));

    click(QStringLiteral("edit.numbers.panel.apply"));
    ASSERT_TRUE(
        vellix::testing::RunUntil([&] { return !Organizer()->IsBusy() && Organizer()->Pages().At(1)->IsEdited(); }));
    EXPECT_EQ(Organizer()->Pages().At(0), cards[0]);
    EXPECT_EQ(Organizer()->Pages().At(2), cards[2]);
    EXPECT_EQ(Organizer()->Pages().At(1)->Label(), cards[1]->Label());
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return Organizer()->Pages().At(1)->HasThumbnail(); }));
    m_view.Settle();
    for (int card = 0; card < 3; ++card) {
        SCOPED_TRACE(card);
        EXPECT_EQ(m_view.Find(QStringLiteral("editedBadge"), m_view.Find(Card(card)))->property("visible").toBool(),
            card == 1);
    }
}

TEST_F(OrganizerPageViewTest, TheWindowsScalingReachesTheOrganizer)
{
    Load();
    EXPECT_DOUBLE_EQ(Organizer()->RenderScaling(), m_view.Window()->effectiveDevicePixelRatio());
}

// Pictures for a person to look at (build/screenshots), and what they must show: the selected card's
// accent frame and tint, white sheets, the drop line in the gap before the card a drag would drop on.
// The empty state for a person to look at, and what it must show: the accent mark and button on the card
// in the middle of the canvas.
TEST_F(OrganizerPageViewTest, ScreenshotsOfTheEmptyState)
{
    Load({1000, 700});
    const QString scale = QStringLiteral("%1x").arg(qRound(m_view.Window()->devicePixelRatio()));
    for (const auto &[theme, name] :
        {std::pair {ThemePreference::Light, "light"}, std::pair {ThemePreference::Dark, "dark"}}) {
        SCOPED_TRACE(name);
        m_theme.Apply(theme);
        m_view.Settle();
        m_view.Screenshot(QStringLiteral("organizer-empty-%1-%2.png").arg(QString::fromLatin1(name), scale));
        const QImage shot = m_view.Window()->grabWindow();
        const double ratio = double(shot.width()) / m_view.Window()->width();
        auto pixel = [&](QPointF point) { return shot.pixelColor((point * ratio).toPoint()); };
        const QColor accent = m_theme.Lookup(QStringLiteral("Quorin.AccentBrush")).value<QColor>();
        EXPECT_LE(Distance(pixel(At(QStringLiteral("emptyAddFiles"), 0, 0.5) + QPointF(4, 0)), accent), 12);
        EXPECT_EQ(pixel(At(QStringLiteral("emptyState"), 0.02, 0.5)).rgb(),
            m_theme.Lookup(QStringLiteral("Quorin.CanvasBrush")).value<QColor>().rgb());
        EXPECT_TRUE(m_view.Read(QStringLiteral("emptyTitle"), "visible").toBool());
    }
}

TEST_F(OrganizerPageViewTest, ScreenshotsInTheLightAndDarkThemes)
{
    Load({1000, 700});
    std::vector<PagePointer> cards = AddCards(5);
    AddCards(2, QStringLiteral("Appendix.pdf"));
    Organizer()->PagesModel()->Insert(5, {MakePage(nullptr, 0, {842, 595})});
    TurnRight(cards[1]);
    cards[2]->SetIsSelected(true);
    cards[3]->SetIsSelected(true);
    cards[4]->SetIsDropTarget(true);
    Organizer()->Refresh();
    ShowCards();
    const QString scale = QStringLiteral("%1x").arg(qRound(m_view.Window()->devicePixelRatio()));
    const std::pair<ThemePreference, const char *> themes[]
        = {{ThemePreference::Light, "light"}, {ThemePreference::Dark, "dark"}};
    for (const auto &[theme, name] : themes) {
        SCOPED_TRACE(name);
        m_theme.Apply(theme);
        m_view.Settle();
        m_view.Screenshot(QStringLiteral("organizer-%1-%2.png").arg(QString::fromLatin1(name), scale));

        const QImage shot = m_view.Window()->grabWindow();
        const double ratio = double(shot.width()) / m_view.Window()->width();
        auto pixel = [&](QPointF point) { return shot.pixelColor((point * ratio).toPoint()); };
        const QColor accent = m_theme.Lookup(QStringLiteral("Quorin.AccentBrush")).value<QColor>();
        const QColor canvas = m_theme.Lookup(QStringLiteral("Quorin.CanvasBrush")).value<QColor>();
        // The selected card's frame, 1 DIP inside its edge, and its tint beside the sheet, which stands out
        // from the canvas of an unselected card.
        EXPECT_EQ(pixel(At(Card(2), 0, 0.5) + QPointF(1, 0)).rgb(), accent.rgb());
        const QColor tint = Over(m_view.Read(Card(2), "color").value<QColor>(), canvas);
        EXPECT_LE(Distance(pixel(At(Card(2), 0, 0.5) + QPointF(6, 0)), tint), 3);
        EXPECT_GT(Distance(tint, canvas), 8);
        EXPECT_EQ(pixel(At(Card(0), 0, 0.5) + QPointF(6, 0)).rgb(), canvas.rgb());
        // Under the pointer an unselected card takes the hover brush, and a selected one stays as it is.
        m_view.HoverOver(Card(2));
        EXPECT_EQ(m_view.Read(Card(2), "color").value<QColor>(),
            m_theme.Lookup(QStringLiteral("Quorin.AccentSubtleBrush")).value<QColor>());
        m_view.HoverOver(Card(0));
        EXPECT_EQ(m_view.Read(Card(0), "color").value<QColor>(),
            m_theme.Lookup(QStringLiteral("Quorin.HoverBrush")).value<QColor>());
        m_view.HoverOver(QString());
        // The blank sheet is white in every theme, and the drop line lies before card 4.
        auto *blankSheet = qobject_cast<QQuickItem *>(m_view.Find(QStringLiteral("sheet"), m_view.Find(Card(5))));
        ASSERT_NE(blankSheet, nullptr);
        EXPECT_EQ(pixel(blankSheet->mapToScene(QPointF(blankSheet->width() / 2, 4))).rgb(), QColor(Qt::white).rgb());
        EXPECT_EQ(pixel(At(Card(4), 0, 0.5) - QPointF(9, 0)).rgb(), accent.rgb());
    }
}

} // namespace
