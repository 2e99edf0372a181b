/*
 * Exercises the page organizer's view model through the row of cards it shows: what a card reports
 * about itself, how clicks and commands change the row, how files are opened into it, and how
 * thumbnails follow the turns. Most tests fill the row through the fixture, act on the view model,
 * then compare compact strings such as "a1 _ a2", in which a letter and number stand for a file
 * and page and an underscore for a blank. The table-driven tests rebuild the fixture for every
 * case, so neither selection, click anchor nor undo steps carry over. Work that needs a document
 * goes through the fixture's fake worker and dialogs, which must be prepared before the call under
 * test.
 */
#include "app/Organizer/OrganizerPageViewModel.h"
#include "app/Reader/PageEdit/PageEditOptions.h"
#include "app/Reader/PageOperations/SplitChoice.h"
#include "engine/PdfException.h"
#include "tests/app/Organizer/OrganizerModelFixture.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/commands/FeatureController.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using lumivelle::organizer::MakePage;
using lumivelle::organizer::OrganizerPage;
using lumivelle::organizer::OrganizerPageViewModel;
using lumivelle::organizer::OrganizerSource;
using lumivelle::organizer::SplitMode;
using quorin::pdfengine::PdfPagePlan;
using quorin::pdfengine::PdfPageSize;
using quorin::ui::shell::NotificationSeverity;

namespace vellix::testing {

namespace {

class OrganizerPageViewModelTest : public OrganizerModelFixture
{
};

TEST_F(OrganizerPageViewModelTest, ANewCardIsPlainAndMeasuresItsThumbnailBox)
{
    // No document is needed here: the null first field is enough as long as only the label, size
    // and turns are read.
    const auto source
        = std::make_shared<const OrganizerSource>(OrganizerSource {nullptr, QStringLiteral("a.pdf"), false});
    OrganizerPage card(source, 4, {595, 842});
    // Position 0 means the card is not in a row yet, since cards in a row are numbered from 1. The
    // page index 4, by contrast, counts from 0 and is therefore shown as "Page 5".
    EXPECT_EQ(card.Position(), 0);
    EXPECT_EQ(card.Turns(), 0);
    // -1 differs from each real turn value, 0 to 3, so a card without a thumbnail can never pass
    // for one rendered at its present turns.
    EXPECT_EQ(card.ThumbnailTurns(), -1);
    EXPECT_FALSE(card.HasThumbnail());
    EXPECT_FALSE(card.IsSelected());
    EXPECT_FALSE(card.IsDropTarget());
    EXPECT_EQ(card.Label(), QStringLiteral("Page 5 \u00B7 a.pdf"));
    // The box is 132 wide and its height follows the page's proportions: 132 * 842 / 595 is about
    // 186.8.
    EXPECT_NEAR(card.ThumbnailHeight(), 132.0 * 842 / 595, 1e-9);

    struct Case {
        int Turns;
        bool Turned;
        PdfPageSize Displayed;
    };
    // Odd quarter turns swap width and height, while two turns leave the size alone yet still
    // count as turned. Turn 0 comes last to show that IsTurned goes back to false on a card that
    // was turned before.
    for (const Case &c : {Case {1, true, {842, 595}}, Case {2, true, {595, 842}}, Case {3, true, {842, 595}},
             Case {0, false, {595, 842}}}) {
        SCOPED_TRACE(c.Turns);
        card.SetTurns(c.Turns);
        EXPECT_EQ(card.IsTurned(), c.Turned);
        EXPECT_EQ(card.DisplayedSize(), c.Displayed);
    }
    card.SetTurns(1);
    EXPECT_NEAR(card.ThumbnailHeight(), 132.0 * 595 / 842, 1e-9);
    // The height is capped. In proportion, a 200 x 1000 page would need 132 * 5 = 660, but the box
    // stops at 211.2, which is 1.6 times its width.
    EXPECT_DOUBLE_EQ(OrganizerPage(source, 0, {200, 1000}).ThumbnailHeight(), 211.2);

    // An edited page keeps the label of the card it was made from.
    const auto intermediate
        = std::make_shared<const OrganizerSource>(OrganizerSource {nullptr, QStringLiteral("Edited pages"), true});
    // Built from its own source and index, this card would read "Page 1" of "Edited pages". The
    // card passed last supplies the label instead, so it stays "Page 5" of a.pdf.
    const OrganizerPage edited(intermediate, 0, {595, 842}, card);
    EXPECT_EQ(edited.Label(), card.Label());
    EXPECT_TRUE(edited.IsEdited());
}

TEST_F(OrganizerPageViewModelTest, PlanEntriesNameTheSourceByIdentityAndFoldABlankCardsTurnsIntoItsSize)
{
    const auto first
        = std::make_shared<const OrganizerSource>(OrganizerSource {nullptr, QStringLiteral("a.pdf"), false});
    // A source with equal fields is still another source.
    const auto second
        = std::make_shared<const OrganizerSource>(OrganizerSource {nullptr, QStringLiteral("a.pdf"), false});
    OrganizerPage card(second, 2, {612, 792});
    card.SetTurns(3);
    // The plan refers to a source by its index in the list given to ToPlan. Looking it up by field
    // values would stop at first and yield 0; only comparing the pointers gives 1. The 2 is the
    // page index and the 3 the turns.
    EXPECT_EQ(card.ToPlan({first, second}), (PdfPagePlan {1, 2, 3, 0, 0}));
    OrganizerPage blank(nullptr, 0, {595, 842});
    blank.SetTurns(1);
    EXPECT_EQ(blank.Label(), QStringLiteral("Blank page"));
    // A blank page has no source page to turn, so its turns are expressed through the size: 595 x
    // 842 with one turn becomes an unturned 842 x 595.
    EXPECT_EQ(blank.ToPlan({first}), PdfPagePlan::BlankPage(842, 595));
}

TEST_F(OrganizerPageViewModelTest, DerivedTextsFollowTheCardsTheSelectionAndTheSources)
{
    EXPECT_EQ(m_organizer->Summary(), QString());
    EXPECT_EQ(m_organizer->EditScope(), QStringLiteral("Applies to all pages (0)"));
    EXPECT_FALSE(m_organizer->CanSave());
    Add(QStringLiteral("a"), 3);
    // One selected card is enough to narrow the scope from all pages to the selection, and the
    // page tools must show the same scope text as the organizer.
    Select({2});
    EXPECT_EQ(m_organizer->Summary(), QStringLiteral("3 pages from 1 file \u00B7 1 selected"));
    EXPECT_EQ(m_organizer->EditScope(), QStringLiteral("Applies to the selected pages (1)"));
    EXPECT_EQ(m_organizer->Edit()->ScopeText(), m_organizer->EditScope());
    EXPECT_TRUE(m_organizer->CanSave());
    EXPECT_EQ(m_organizer->SignatureWarning(), QString());

    // Signed files count while their cards are gone.
    FakeDocument signedA = FakeDocument::WithPages(1);
    signedA.Info.SignatureCount = 1;
    m_worker->AddDocument(PathOf(QStringLiteral("s")), signedA);
    m_worker->AddDocument(PathOf(QStringLiteral("t")), signedA);
    Add(QStringLiteral("s"), 1);
    Add(QStringLiteral("t"), 1);
    // Every card goes, those of the signed files included, but the sources stay. The warning is
    // built from the sources and lists them in the order they were added, whereas the summary
    // depends on the cards and becomes empty.
    m_organizer->SelectAll();
    m_organizer->Delete();
    EXPECT_EQ(m_organizer->SignatureWarning(),
        QStringLiteral(
            "Digitally signed: s.pdf, t.pdf. The new file is a copy, so those signatures will not be valid in it."));
    EXPECT_TRUE(m_organizer->HasSignatureWarning());
    EXPECT_EQ(m_organizer->Summary(), QString());
}

TEST_F(OrganizerPageViewModelTest, EveryChangeOfTheRowRenumbersTheCards)
{
    Add(QStringLiteral("a"), 3);
    // The spy is attached after the file is added, so only the selection and the insertion that
    // follow are counted. The check below is a lower bound and leaves room for extra refreshes.
    QSignalSpy refreshed(m_organizer.get(), &OrganizerPageViewModel::Refreshed);
    Select({1});
    m_organizer->InsertBlank();
    EXPECT_EQ(Order(), QStringLiteral("a1 _ a2 a3"));
    // Card counts from 1, like Position, while Pages().At counts from 0. The blank card takes
    // position 2 and pushes a2 and a3 to 3 and 4.
    for (int position = 1; position <= 4; ++position) {
        EXPECT_EQ(Card(position)->Position(), position);
    }
    EXPECT_GE(refreshed.count(), 2);
}

// One click: the card's position from 1, and whether it toggles or extends a range. With both
// flags set, the range wins.
struct ClickStep {
    int Position;
    bool Toggle;
    bool Range;
};

struct ClickCase {
    const char *Name;
    std::vector<ClickStep> Steps;
    const char *Selected;
};

// A plain or toggling click sets the anchor; a range click selects from the anchor to the clicked
// card, in either direction, and replaces the earlier selection. In SecondRangeKeepsTheAnchor, 3
// is the anchor, the range to 5 selects 3 to 5, and the range to 1 then selects 1 to 3, because
// the range click to 5 did not move the anchor.
TEST_F(OrganizerPageViewModelTest, ClicksSelectAloneToggleOrSelectARangeFromTheAnchor)
{
    const ClickCase cases[] = {
        {"PlainSelectsAlone", {{2, false, false}, {4, true, false}, {3, false, false}}, "a3"},
        {"RangeEitherWay", {{4, false, false}, {2, false, true}}, "a2 a3 a4"},
        {"SecondRangeKeepsTheAnchor", {{3, false, false}, {5, false, true}, {1, false, true}}, "a1 a2 a3"},
        {"ToggleAddsAndMovesTheAnchor", {{1, false, false}, {3, true, false}, {5, false, true}}, "a3 a4 a5"},
        {"ToggleOffAnItem", {{1, false, false}, {3, true, false}, {3, true, false}}, "a1"},
        {"ToggleWithRangeSelectsOnlyTheRange", {{1, false, false}, {4, true, false}, {5, true, true}}, "a4 a5"},
        {"RangeWithoutAnchorIsAPlainClick", {{2, false, true}, {4, false, true}}, "a2 a3 a4"},
    };
    for (const ClickCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Calling the pair here gives each case a fresh view model. The order matters: the
        // framework has already run SetUp once and runs TearDown once after the body, so starting
        // with TearDown keeps the calls balanced.
        TearDown();
        SetUp();
        Add(QStringLiteral("a"), 5);
        for (const ClickStep &step : c.Steps) {
            m_organizer->Click(Card(step.Position), step.Toggle, step.Range);
        }
        EXPECT_EQ(SelectedNames(), QString::fromLatin1(c.Selected));
    }
}

TEST_F(OrganizerPageViewModelTest, ARangeClickAfterTheAnchorWasDeletedActsAsAPlainClick)
{
    Add(QStringLiteral("a"), 5);
    m_organizer->Click(Card(2), false, false);
    m_organizer->Delete(); // a2, the anchor, is gone
    // The row is now a1 a3 a4 a5, so position 3 is a4. Had the anchor survived as a mere position
    // 2, this click would have selected a3 and a4.
    m_organizer->Click(Card(3), false, true);
    EXPECT_EQ(SelectedNames(), QStringLiteral("a4"));
    m_organizer->Click(Card(1), false, true); // a4 is the new anchor
    EXPECT_EQ(SelectedNames(), QStringLiteral("a1 a3 a4"));
}

// One operation on a fresh row. Run is a plain function pointer, so the lambdas in the table must
// not capture anything. SelectedAfter lists names in row order, which is why a reversal can give
// "a4 a3 a1".
struct OperationCase {
    const char *Name;
    int Cards;
    std::vector<int> Selected;
    void (*Run)(OrganizerPageViewModel &);
    const char *Order;
    const char *SelectedAfter;
};

TEST_F(OrganizerPageViewModelTest, OperationsRearrangeTheCardsAsTheyShould)
{
    // MoveSelectedTo takes a gap in the row as it stands before the move, clamped to its ends. In
    // MoveBetween, gap 4 lies between a4 and a5, so a1 and a2 land there; counted after taking
    // them out, 4 would be the end of the row. MoveLeft and MoveRight gather a scattered selection
    // and pass one card beyond its edge, but do nothing if the selection already touches that end,
    // as with 1 and 3 in MoveLeftAtStart. Reversing a selection only swaps cards among the
    // selected slots.
    const OperationCase cases[] = {
        {"MoveToStart", 5, {3, 4}, [](OrganizerPageViewModel &o) { o.MoveSelectedTo(0); }, "a3 a4 a1 a2 a5", "a3 a4"},
        {"MoveBeyondEnd", 5, {1, 3}, [](OrganizerPageViewModel &o) { o.MoveSelectedTo(99); }, "a2 a4 a5 a1 a3",
            "a1 a3"},
        {"MoveNegative", 5, {5}, [](OrganizerPageViewModel &o) { o.MoveSelectedTo(-3); }, "a5 a1 a2 a3 a4", "a5"},
        {"MoveBetween", 6, {1, 2}, [](OrganizerPageViewModel &o) { o.MoveSelectedTo(4); }, "a3 a4 a1 a2 a5 a6",
            "a1 a2"},
        {"MoveInPlace", 4, {2}, [](OrganizerPageViewModel &o) { o.MoveSelectedTo(2); }, "a1 a2 a3 a4", "a2"},
        {"MoveLeftAtStart", 4, {1, 3}, [](OrganizerPageViewModel &o) { o.MoveLeft(); }, "a1 a2 a3 a4", "a1 a3"},
        {"MoveLeftGathers", 5, {2, 4}, [](OrganizerPageViewModel &o) { o.MoveLeft(); }, "a2 a4 a1 a3 a5", "a2 a4"},
        {"MoveRightAtEnd", 4, {4}, [](OrganizerPageViewModel &o) { o.MoveRight(); }, "a1 a2 a3 a4", "a4"},
        {"MoveRightGathers", 6, {2, 4}, [](OrganizerPageViewModel &o) { o.MoveRight(); }, "a1 a3 a5 a2 a4 a6", "a2 a4"},
        {"ReverseSelected", 5, {1, 3, 4}, [](OrganizerPageViewModel &o) { o.Reverse(); }, "a4 a2 a3 a1 a5", "a4 a3 a1"},
        {"ReverseAll", 4, {}, [](OrganizerPageViewModel &o) { o.Reverse(); }, "a4 a3 a2 a1", ""},
        {"DuplicateAfterLastSelected", 6, {2, 5}, [](OrganizerPageViewModel &o) { o.Duplicate(); },
            "a1 a2 a3 a4 a5 a2 a5 a6", "a2 a5"},
        {"DeleteSelected", 5, {2, 3, 5}, [](OrganizerPageViewModel &o) { o.Delete(); }, "a1 a4", ""},
        {"DeleteNothing", 3, {}, [](OrganizerPageViewModel &o) { o.Delete(); }, "a1 a2 a3", ""},
        {"BlankAfterSelection", 3, {1}, [](OrganizerPageViewModel &o) { o.InsertBlank(); }, "a1 _ a2 a3", "a1"},
        {"BlankAtEnd", 2, {}, [](OrganizerPageViewModel &o) { o.InsertBlank(); }, "a1 a2 _", ""},
    };
    for (const OperationCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        Add(QStringLiteral("a"), c.Cards);
        for (const auto &card : m_organizer->Pages()) {
            // Sets the flag on every card rather than clicking, so an empty list means no
            // selection and no click anchor is involved.
            card->SetIsSelected(std::find(c.Selected.begin(), c.Selected.end(), card->Position()) != c.Selected.end());
        }
        c.Run(*m_organizer);
        EXPECT_EQ(Order(), QString::fromLatin1(c.Order));
        EXPECT_EQ(SelectedNames(), QString::fromLatin1(c.SelectedAfter));
    }
}

TEST_F(OrganizerPageViewModelTest, DuplicatesAreNewCardsWithTheTurnsAndNoThumbnail)
{
    Add(QStringLiteral("a"), 2);
    Select({1});
    m_organizer->RotateRight();
    // The addresses are compared because the names cannot tell a copy from its original. The copy
    // shares the source and keeps the turns, and the selection moves over to it.
    const OrganizerPage *original = Card(1);
    m_organizer->Duplicate();
    const OrganizerPage *copy = Card(2);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->Turns(), 1);
    EXPECT_EQ(copy->Source(), original->Source());
    EXPECT_TRUE(copy->IsSelected());
    EXPECT_FALSE(original->IsSelected());
}

TEST_F(OrganizerPageViewModelTest, RotationWrapsAndTurnsEveryCardWithoutSelection)
{
    m_organizer->Rotate(1);
    EXPECT_FALSE(m_organizer->CanUndo()); // nothing to turn, no undo step
    Add(QStringLiteral("a"), 3);
    // Without a selection the rotation applies to the whole row, and one turn to the left from 0
    // wraps to 3.
    m_organizer->RotateLeft();
    for (const auto &card : m_organizer->Pages()) {
        EXPECT_EQ(card->Turns(), 3);
    }
    Select({2});
    m_organizer->RotateRight();
    EXPECT_EQ(Card(1)->Turns(), 3);
    EXPECT_EQ(Card(2)->Turns(), 0);
    // Turns are kept within 0 to 3 even for steps larger than a full circle: 0 - 6 = -6, and
    // adding 8 gives 2. A bare % 4 would give -2 in C++.
    m_organizer->Rotate(-6);
    EXPECT_EQ(Card(2)->Turns(), 2);
}

TEST_F(OrganizerPageViewModelTest, ABlankPageTakesTheDisplayedSizeOfTheCardBeforeIt)
{
    // With no card to copy from, the blank page gets the default size of 595 x 842.
    m_organizer->InsertBlank();
    EXPECT_EQ(m_organizer->Pages().At(0)->Size(), (PdfPageSize {595, 842}));
    m_organizer->SelectAll();
    m_organizer->RotateRight();
    // The card before it is 595 x 842 with one turn, so it is displayed as 842 x 595. The new page
    // takes that as its real size with no turns of its own; copying the turn as well would apply
    // it twice.
    m_organizer->InsertBlank();
    EXPECT_EQ(Card(2)->Size(), (PdfPageSize {842, 595}));
    EXPECT_EQ(Card(2)->Turns(), 0);
    EXPECT_FALSE(Card(2)->IsSelected());
}

TEST_F(OrganizerPageViewModelTest, UndoAndRedoPutTheSameCardsBackWithTheirTurns)
{
    Add(QStringLiteral("a"), 4);
    // Addresses only, noted before any step, to prove that undo brings back the same card objects
    // and not equal copies.
    std::vector<const OrganizerPage *> before;
    for (const auto &card : m_organizer->Pages()) {
        before.push_back(card.get());
    }
    Select({2, 3});
    m_organizer->RotateRight();
    m_organizer->Delete();
    // Deleting left nothing selected, so Reverse works on the whole remaining row, a1 a4.
    m_organizer->Reverse();
    EXPECT_EQ(Order(), QStringLiteral("a4 a1"));
    // One undo for each of the three steps: reverse, delete, rotate. The first two restore the
    // row, the third restores the turns.
    m_organizer->Undo();
    m_organizer->Undo();
    m_organizer->Undo();
    ASSERT_EQ(m_organizer->Pages().Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m_organizer->Pages().At(i).get(), before[static_cast<size_t>(i)]);
        EXPECT_EQ(m_organizer->Pages().At(i)->Turns(), 0);
    }
    EXPECT_TRUE(Plain("redoCommand")->CanExecute());
    // Redoes just the first step, the rotation, so a2 is back at one turn while the row still has
    // its four cards.
    m_organizer->Redo();
    EXPECT_EQ(Card(2)->Turns(), 1);
    EXPECT_EQ(Card(2), before[1]);
    // A new step after an undo drops what could be redone.
    m_organizer->InsertBlank();
    EXPECT_FALSE(m_organizer->CanRedo());
    EXPECT_FALSE(Plain("redoCommand")->CanExecute());
}

TEST_F(OrganizerPageViewModelTest, UndoingAnAddedFileKeepsItAmongTheSources)
{
    Add(QStringLiteral("a"), 1);
    Add(QStringLiteral("b"), 2);
    m_organizer->Undo();
    EXPECT_EQ(Order(), QStringLiteral("a1"));
    // Undo takes the two cards of b out of the row but leaves its source in the list. The summary
    // counts sources, not the files that still have cards, hence one page from 2 files.
    EXPECT_EQ(m_organizer->Sources().size(), 2U);
    EXPECT_EQ(m_organizer->Summary(), QStringLiteral("1 page from 2 files \u00B7 0 selected"));
}

// Size is a QVariant so that the table can hold whole numbers, fractions and an empty value, all
// of which SetSizeValue must cope with.
struct SplitCase {
    const char *Name;
    SplitMode Mode;
    QVariant Size;
    int Cards;
    std::vector<int> Selected;
    std::vector<int> GroupSizes;
};

TEST_F(OrganizerPageViewModelTest, SplitGroupsFollowTheRule)
{
    // For EveryN the size is cut to a whole number of at least 1: 2.9 counts as 2, while 0 and an
    // empty value count as 1. A size beyond the range of int must not wrap; it puts all cards in
    // one group. EachPage ignores the size. With BeforeSelected each selected card starts a group,
    // so 1, 4 and 6 of 7 cards give 3, 2 and 2, and selecting the first card adds no empty group
    // in front.
    const SplitCase cases[] = {
        {"EveryThree", SplitMode::EveryN, 3, 7, {}, {3, 3, 1}},
        {"EveryOne", SplitMode::EveryN, 1, 3, {}, {1, 1, 1}},
        {"EveryZero", SplitMode::EveryN, 0, 3, {}, {1, 1, 1}},
        {"EveryEmpty", SplitMode::EveryN, QVariant(), 3, {}, {1, 1, 1}},
        {"EveryTwoPointNine", SplitMode::EveryN, 2.9, 5, {}, {2, 2, 1}},
        {"EveryHuge", SplitMode::EveryN, 1e12, 4, {}, {4}},
        {"EachPage", SplitMode::EachPage, 5, 3, {}, {1, 1, 1}},
        {"BeforeSelected", SplitMode::BeforeSelected, 1, 7, {1, 4, 6}, {3, 2, 2}},
        {"BeforeOneSelected", SplitMode::BeforeSelected, 1, 7, {4}, {3, 4}},
        {"BeforeNoneSelected", SplitMode::BeforeSelected, 1, 3, {}, {3}},
        {"NoCards", SplitMode::EveryN, 2, 0, {}, {}},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        // The NoCards case adds no file at all and expects no groups, not one empty group.
        if (c.Cards > 0) {
            Add(QStringLiteral("a"), c.Cards);
        }
        for (const auto &card : m_organizer->Pages()) {
            card->SetIsSelected(std::find(c.Selected.begin(), c.Selected.end(), card->Position()) != c.Selected.end());
        }
        m_organizer->Split()->SetMode(c.Mode);
        m_organizer->Split()->SetSizeValue(c.Size);
        std::vector<int> sizes;
        for (const auto &group : m_organizer->SplitGroups()) {
            sizes.push_back(static_cast<int>(group.size()));
        }
        EXPECT_EQ(sizes, c.GroupSizes);
    }
}

TEST_F(OrganizerPageViewModelTest, SplitAndRibbonSettingsAnnounceTheirChanges)
{
    QSignalSpy mode(m_organizer->Split(), &lumivelle::reader::SplitChoice::ModeChanged);
    m_organizer->Split()->SetEachPage(true);
    EXPECT_TRUE(m_organizer->Split()->EachPage());
    // These setters behave like radio buttons: false never clears the mode, only choosing another
    // one does. The following true therefore finds the mode unchanged, and the signal count stays
    // at 1.
    m_organizer->Split()->SetEachPage(false); // does nothing
    m_organizer->Split()->SetEachPage(true);
    EXPECT_EQ(mode.count(), 1);
    m_organizer->Split()->SetBeforeSelected(true);
    EXPECT_EQ(m_organizer->Split()->Mode(), SplitMode::BeforeSelected);

    Plain("toggleRibbonCommand")->Execute();
    EXPECT_TRUE(m_organizer->RibbonCollapsed());
    m_organizer->SetRibbonTab(0); // the tab already chosen: nothing changes
    EXPECT_TRUE(m_organizer->RibbonCollapsed());
    // Choosing a different tab opens the collapsed ribbon again, whereas naming the current one
    // leaves it collapsed.
    m_organizer->SetRibbonTab(2);
    EXPECT_FALSE(m_organizer->RibbonCollapsed());
}

TEST_F(OrganizerPageViewModelTest, EachCommandIsDeclaredOnceWithItsKeyAndIsTheCommandsPropertyOfThatName)
{
    // Only commands with a shortcut are listed. For the others the loop expects an empty gesture,
    // so a new command with a key has to be entered here too.
    const std::map<QString, QString> keys {{QStringLiteral("rotateRightCommand"), QStringLiteral("Ctrl+R")},
        {QStringLiteral("rotateLeftCommand"), QStringLiteral("Ctrl+Shift+R")},
        {QStringLiteral("deleteCommand"), QStringLiteral("Delete")},
        {QStringLiteral("duplicateCommand"), QStringLiteral("Ctrl+D")},
        {QStringLiteral("moveLeftCommand"), QStringLiteral("Ctrl+Left")},
        {QStringLiteral("moveRightCommand"), QStringLiteral("Ctrl+Right")},
        {QStringLiteral("selectAllCommand"), QStringLiteral("Ctrl+A")},
        {QStringLiteral("selectNoneCommand"), QStringLiteral("Escape")},
        {QStringLiteral("undoCommand"), QStringLiteral("Ctrl+Z")},
        {QStringLiteral("redoCommand"), QStringLiteral("Ctrl+Y")}};
    const auto *commands = m_organizer->Commands();
    ASSERT_EQ(commands->Declarations().size(), 20U); // the page's nineteen and the page tools' Apply
    for (const auto &declaration : commands->Declarations()) {
        const QString name = QString::fromLatin1(declaration.Name);
        SCOPED_TRACE(name.toStdString());
        const auto key = keys.find(name);
        EXPECT_EQ(QString::fromLatin1(declaration.Gesture), key == keys.end() ? QString() : key->second);
        EXPECT_EQ(declaration.Id, nullptr); // the page's own keys, not the palette's
        // Apply belongs to the page tools, so it is left out of the property check and compared
        // with the tools' own command after the loop.
        if (name != QStringLiteral("applyEditCommand")) {
            EXPECT_EQ(commands->value(name).value<QObject *>(), commands->Command(declaration.Name));
        }
    }
    EXPECT_EQ(m_organizer->Edit()->ApplyCommand(), commands->Command("applyEditCommand"));
}

TEST_F(OrganizerPageViewModelTest, DroppedFilesAddOnlyPdfsInTheirOrder)
{
    m_worker->AddDocument(QStringLiteral("/docs/a.PDF"), FakeDocument::WithPages(1));
    m_worker->AddDocument(QStringLiteral("/docs/c.pdf"), FakeDocument::WithPages(1));
    // The extension is matched without regard to case, so a.PDF counts. The text file is passed
    // over without making the call fail, since other files were added.
    EXPECT_TRUE(AwaitInTest(m_organizer->HandleFilesDroppedAsync(
        {QStringLiteral("/docs/a.PDF"), QStringLiteral("/docs/b.txt"), QStringLiteral("/docs/c.pdf")})));
    EXPECT_EQ(Order(), QStringLiteral("a1 c1"));
    // A name that is just "pdf", without a dot, is no PDF file. With nothing left to add the
    // result is false, and the count of opens below shows that the rejected paths never reached
    // the worker.
    EXPECT_FALSE(
        AwaitInTest(m_organizer->HandleFilesDroppedAsync({QStringLiteral("/docs/b.txt"), QStringLiteral("pdf")})));
    ASSERT_EQ(m_worker->Opens().size(), 2U);
}

TEST_F(OrganizerPageViewModelTest, FilesGoAfterTheLastSelectedCardOrAtTheEnd)
{
    Add(QStringLiteral("a"), 4);
    Select({2});
    m_worker->AddDocument(PathOf(QStringLiteral("b")), FakeDocument::WithPages(1));
    m_worker->AddDocument(PathOf(QStringLiteral("c")), FakeDocument::WithPages(2));
    EXPECT_TRUE(
        AwaitInTest(m_organizer->AddFilesAsync({PathOf(QStringLiteral("b")), PathOf(QStringLiteral("c"))}, false)));
    // Each file goes directly after a2, which stays the last selected card because added cards are
    // not selected. So b1 is inserted first, and then c1 and c2 go between a2 and b1.
    EXPECT_EQ(Order(), QStringLiteral("a1 a2 c1 c2 b1 a3 a4"));
    m_organizer->SelectNone();
    EXPECT_TRUE(AwaitInTest(m_organizer->AddFilesAsync({PathOf(QStringLiteral("b"))}, false)));
    EXPECT_EQ(Order(), QStringLiteral("a1 a2 c1 c2 b1 a3 a4 b1"));
    // A hand-over names the file as the user knows it.
    EXPECT_TRUE(AwaitInTest(
        m_organizer->AddFilesAsync({PathOf(QStringLiteral("b"))}, false, QStringList {QStringLiteral("report.pdf")})));
    // The row had eight cards, so the new one is at index 8. The display name replaces the file's
    // own name in the label.
    EXPECT_EQ(m_organizer->Pages().At(8)->Label(), QStringLiteral("Page 1 \u00B7 report.pdf"));
}

TEST_F(OrganizerPageViewModelTest, PasswordsAreAskedAtMostThreeTimes)
{
    FakeDocument locked = FakeDocument::WithPages(2);
    locked.Password = QStringLiteral("right");
    m_worker->AddDocument(PathOf(QStringLiteral("p")), locked);

    // An empty optional stands for a cancelled dialog: the file is not added, and no error is
    // shown because the user chose to stop.
    m_dialogs->PasswordAnswers = {std::nullopt};
    EXPECT_FALSE(AwaitInTest(m_organizer->AddFilesAsync({PathOf(QStringLiteral("p"))}, true)));
    EXPECT_TRUE(Notices(NotificationSeverity::Error).isEmpty());

    m_dialogs->PasswordAnswers = {QStringLiteral("wrong"), QStringLiteral("right")};
    EXPECT_TRUE(AwaitInTest(m_organizer->AddFilesAsync({PathOf(QStringLiteral("p"))}, true)));
    ASSERT_GE(m_dialogs->Asked.size(), 3U);
    // Asked keeps growing across the calls: index 0 is the cancelled request, 1 the first of this
    // call, and 2 the repeat after "wrong", which is the one that must mention the incorrect
    // password.
    EXPECT_EQ(m_dialogs->Asked[2].Message, QStringLiteral("The password for \"p.pdf\" is not correct. Try again."));
    EXPECT_EQ(Order(), QStringLiteral("p1 p2"));

    // Three wrong answers use up the attempts. That gives a single error notice, not one per
    // attempt, and the two cards added before stay as they are.
    m_dialogs->PasswordAnswers = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    EXPECT_FALSE(AwaitInTest(m_organizer->AddFilesAsync({PathOf(QStringLiteral("p"))}, true)));
    const QStringList errors = Notices(NotificationSeverity::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().startsWith(QStringLiteral("Could not open \"p.pdf\" | ")));
    EXPECT_EQ(m_organizer->Pages().Count(), 2);
}

TEST_F(OrganizerPageViewModelTest, AFileThatCannotBeOpenedIsReportedAndTheOthersAreAdded)
{
    m_worker->AddDocument(PathOf(QStringLiteral("a")), FakeDocument::WithPages(2));
    // No document was registered for "missing", so opening it fails. The result is still true
    // because one of the files was added.
    EXPECT_TRUE(AwaitInTest(
        m_organizer->AddFilesAsync({PathOf(QStringLiteral("missing")), PathOf(QStringLiteral("a"))}, true)));
    EXPECT_EQ(Order(), QStringLiteral("a1 a2"));
    EXPECT_EQ(Notices(NotificationSeverity::Error).size(), 1);
    EXPECT_TRUE(m_organizer->CanUndo());
    m_organizer->Undo();
    EXPECT_FALSE(m_organizer->CanUndo()); // one step for the one file added
}

TEST_F(OrganizerPageViewModelTest, InterleavingAlternatesAndCanTakeTheOtherFileBackwards)
{
    m_worker->AddDocument(PathOf(QStringLiteral("b")), FakeDocument::WithPages(5));
    // The row is still empty, so the call ends before the worker is asked to open anything.
    AwaitInTest(m_organizer->InterleaveWithAsync(PathOf(QStringLiteral("b"))));
    EXPECT_TRUE(m_worker->Opens().empty()); // nothing to interleave with
    Add(QStringLiteral("a"), 3);
    AwaitInTest(m_organizer->InterleaveWithAsync(PathOf(QStringLiteral("b"))));
    // Cards alternate until the shorter side runs out after a3, and the rest of b follows in its
    // own order.
    EXPECT_EQ(Order(), QStringLiteral("a1 b1 a2 b2 a3 b3 b4 b5"));
    m_organizer->Undo();
    EXPECT_EQ(Order(), QStringLiteral("a1 a2 a3"));
    // Only the other file is reversed; the cards already in the row keep their order.
    m_organizer->SetInterleaveReverse(true);
    AwaitInTest(m_organizer->InterleaveWithAsync(PathOf(QStringLiteral("b"))));
    EXPECT_EQ(Order(), QStringLiteral("a1 b5 a2 b4 a3 b3 b2 b1"));
    // Undo kept the first source of b, and interleaving again opened the file as a new one: a, b
    // and b make three.
    EXPECT_EQ(m_organizer->Sources().size(), 3U);
}

TEST_F(OrganizerPageViewModelTest, ThumbnailsAreRenderedAtTheirBoxSizeAndAgainAfterATurn)
{
    Add(QStringLiteral("a"), 1, {595, 842});
    // Waiting for the idle state alone could succeed before a pass has begun, so the condition
    // also asks for the thumbnail itself.
    EXPECT_TRUE(RunUntil([this] { return !m_organizer->IsRenderingThumbnails() && Card(1)->HasThumbnail(); }));
    ASSERT_EQ(m_worker->Renders().size(), 1U);
    EXPECT_EQ(m_worker->Renders()[0].Width, 132);
    // The box height of about 186.8 is cut to whole pixels, not rounded to 187.
    EXPECT_EQ(m_worker->Renders()[0].Height, 186);
    m_organizer->RotateRight();
    EXPECT_TRUE(RunUntil([this] { return !m_organizer->IsRenderingThumbnails() && Card(1)->ThumbnailTurns() == 1; }));
    ASSERT_EQ(m_worker->Renders().size(), 2U);
    EXPECT_EQ(m_worker->Renders()[1].Width, 132);
    // After one turn the page is displayed as 842 x 595, so the height is 132 * 595 / 842, about
    // 93.3, cut to 93.
    EXPECT_EQ(m_worker->Renders()[1].Height, 93);
    EXPECT_EQ(m_worker->Renders()[1].QuarterTurns, 1);

    // The scaling multiplies the pixels, not the box: 132 * 1.5 = 198 wide and about 280.2 high,
    // cut to 280. The turn back to 0 gives the wait something to observe, and reading the last
    // render makes the check independent of how many came before.
    m_organizer->SetRenderScaling(1.5);
    m_organizer->RotateLeft();
    EXPECT_TRUE(RunUntil([this] { return !m_organizer->IsRenderingThumbnails() && Card(1)->ThumbnailTurns() == 0; }));
    EXPECT_EQ(m_worker->Renders().back().Width, 198);
    EXPECT_EQ(m_worker->Renders().back().Height, 280);
}

TEST_F(OrganizerPageViewModelTest, TurnsDuringAPassCostExactlyOneMorePass)
{
    // Must come before the file is added, because adding cards starts the thumbnail pass that is
    // to be caught midway.
    m_worker->HoldRenders();
    Add(QStringLiteral("a"), 2);
    // Renders are requested one after another: with two cards waiting, only the one for a1 is
    // held, and a2 has not been asked for yet.
    EXPECT_TRUE(RunUntil([this] { return m_worker->HeldRenderCount() == 1; }));
    // Nothing is selected, so both calls turn both cards, to two turns in all, while a1 is still
    // being rendered at 0.
    m_organizer->RotateRight();
    m_organizer->RotateRight();
    m_worker->ReleaseRenders();
    EXPECT_TRUE(RunUntil([this] { return !m_organizer->IsRenderingThumbnails(); }));
    // a1 at its first turns (held), a2 already at the new turns when its turn came, then a1 once more.
    EXPECT_EQ(m_worker->RenderCount(PathOf(QStringLiteral("a")), 0), 2);
    // A pass that simply started over would render a2 twice. One render is enough because the pass
    // reads a card's turns when it reaches that card, and the extra pass skips thumbnails that
    // already match.
    EXPECT_EQ(m_worker->RenderCount(PathOf(QStringLiteral("a")), 1), 1);
    EXPECT_EQ(Card(1)->ThumbnailTurns(), 2);
}

} // namespace

} // namespace vellix::testing
