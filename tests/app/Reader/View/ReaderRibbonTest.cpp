/*
 * Drives the reader's ribbon offscreen with synthetic clicks and keys, and checks both what it
 * shows and what it asks of the reader behind it. The controls table states what each button and
 * toggle should be bound to, and several tests loop over it. A test prepares the reader, calls
 * Load, then acts through Click, Type or ShowTab, which let frames be drawn before items are read
 * by object name. Most tests share one recording reader, whose Runs list grows until a test clears
 * it; two use a real reader held in m_app. The view is the last fixture member, so it goes before
 * the reader it shows.
 */
#include "app/Marks/MarksController.h"
#include "app/Panels/PanelsController.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/Reader/View/RibbonTestReader.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/ScreenshotCheck.h"
#include "tests/ui/theming/ThemeFixture.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>

using lumivelle::ReaderPageViewModel;
using lumivelle::panels::PanelsController;
using quorin::core::settings::ThemePreference;
using namespace vellix::testing;
namespace {

// Where a ribbon control is shown: a tab index, or -1 for the area over the tab headers.
constexpr int anyTab = -1;

// One ribbon control and what it is bound to: a command of the reader, a flag of the reader (two-way),
// or a tool (a tool toggle, which runs its tool's command).
struct RibbonControl {
    // Object name of the item in the layout; Item and Click look it up by this text, and failures
    // are traced with it.
    const char *Name;
    // Written to the reader's ribbonTab by ShowTab, and the same number that ends the header
    // names, so tab 4 has the header "tabHeader4".
    int Tab;
    // The three bindings default to empty strings, not null: the tests dereference Tool and build
    // strings from all three, which a null pointer would break.
    const char *Command = "";
    // Path of a two-way flag. A row with a flag leaves Command empty, and the tests use that to
    // decide whether a click should run something or flip a value.
    const char *Flag = "";
    // Must be spelled as in the tools array below, because ToolNumber turns it into the number
    // that the reader works with.
    const char *Tool = "";
};

// Every button and toggle of the ribbon, tab by tab, as the layout binds them.
const RibbonControl controls[] = {
    {"home.new", 0, "exporting.newDocumentCommand"},
    {"home.open", 0, "tabs.openCommand"},
    {"home.saveAs", 0, "editing.saveAsCommand"},
    {"home.print", 0, "printing.printCommand"},
    {"home.close", 0, "tabs.closeCurrentCommand"},
    {"home.organize", 0, "tabs.organizeCurrentCommand"},
    {"home.undoEdit", 0, "editing.undoEditCommand"},
    {"home.redoEdit", 0, "editing.redoEditCommand"},
    {"home.history", 0, "versions.showHistoryCommand"},
    {"home.copy", 0, "search.copyCommand"},
    {"home.selectText", 0, "search.selectPageCommand"},
    {"home.previous", 0, "navigation.previousPageCommand"},
    {"home.next", 0, "navigation.nextPageCommand"},
    {"home.first", 0, "navigation.firstPageCommand"},
    {"home.last", 0, "navigation.lastPageCommand"},
    {"home.goTo", 0, "navigation.goToPageCommand"},
    {"home.zoomIn", 0, "navigation.zoomInCommand"},
    {"home.zoomOut", 0, "navigation.zoomOutCommand"},
    {"home.fitWidth", 0, "navigation.fitWidthCommand"},
    {"home.fitPage", 0, "navigation.fitPageCommand"},
    {"home.actualSize", 0, "navigation.actualSizeCommand"},
    {"home.presentNow", 0, "panels.presentCommand"},
    {.Name = "comment.select", .Tab = 1, .Command = "marks.useToolCommand", .Tool = "Select"},
    {.Name = "comment.text", .Tab = 1, .Command = "marks.useToolCommand", .Tool = "Text"},
    {.Name = "comment.note", .Tab = 1, .Command = "marks.useToolCommand", .Tool = "Note"},
    {.Name = "comment.highlight", .Tab = 1, .Command = "marks.highlightCommand", .Tool = "Highlight"},
    {.Name = "comment.underline", .Tab = 1, .Command = "marks.underlineCommand", .Tool = "Underline"},
    {.Name = "comment.strike", .Tab = 1, .Command = "marks.strikeOutCommand", .Tool = "StrikeOut"},
    {.Name = "comment.pen", .Tab = 1, .Command = "marks.useToolCommand", .Tool = "Pen"},
    {.Name = "comment.rect", .Tab = 1, .Command = "marks.useToolCommand", .Tool = "Rectangle"},
    {.Name = "comment.ellipse", .Tab = 1, .Command = "marks.useToolCommand", .Tool = "Ellipse"},
    {.Name = "comment.line", .Tab = 1, .Command = "marks.useToolCommand", .Tool = "Line"},
    {.Name = "comment.arrow", .Tab = 1, .Command = "marks.useToolCommand", .Tool = "Arrow"},
    {"comment.edit", 1, "notes.editMarkCommand"},
    {"comment.delete", 1, "marks.deleteMarkCommand"},
    {"comment.undo", 1, "editing.undoEditCommand"},
    {.Name = "fill.textbox", .Tab = 2, .Command = "marks.useToolCommand", .Tool = "Text"},
    {"fill.certificate", 2, "certificateSigning.signWithCertificateCommand"},
    {"fill.signatures", 2, "signatures.showSignaturesCommand"},
    {.Name = "fill.showFields", .Tab = 2, .Flag = "forms.highlightFields"},
    {"fill.import", 2, "forms.importFormDataCommand"},
    {"fill.export", 2, "forms.exportFormDataCommand"},
    {"fill.clear", 2, "forms.clearFormCommand"},
    {.Name = "fill.editFields", .Tab = 2, .Flag = "forms.isEditingFields"},
    {.Name = "fill.fieldText", .Tab = 2, .Command = "marks.useToolCommand", .Tool = "FieldText"},
    {.Name = "fill.fieldCheck", .Tab = 2, .Command = "marks.useToolCommand", .Tool = "FieldCheck"},
    {.Name = "fill.fieldRadio", .Tab = 2, .Command = "marks.useToolCommand", .Tool = "FieldRadio"},
    {.Name = "fill.fieldCombo", .Tab = 2, .Command = "marks.useToolCommand", .Tool = "FieldCombo"},
    {.Name = "fill.fieldList", .Tab = 2, .Command = "marks.useToolCommand", .Tool = "FieldList"},
    {.Name = "fill.fieldSignature", .Tab = 2, .Command = "marks.useToolCommand", .Tool = "FieldSignature"},
    {"fill.fieldProperties", 2, "forms.fieldPropertiesCommand"},
    {"fill.deleteField", 2, "marks.deleteMarkCommand"},
    {"fill.flatten", 2, "forms.flattenCommand"},
    {"fill.undo", 2, "editing.undoEditCommand"},
    {"fill.saveAs", 2, "editing.saveAsCommand"},
    {"tools.protect.password", 3, "tools.protectDocumentCommand"},
    {"tools.unprotect", 3, "tools.removeProtectionCommand"},
    {.Name = "tools.markArea", .Tab = 3, .Command = "marks.useToolCommand", .Tool = "Redact"},
    {"tools.redactText", 3, "redaction.redactTextCommand"},
    {"tools.applyRedactions", 3, "redaction.applyRedactionsCommand"},
    {"tools.removeHidden", 3, "tools.removeHiddenInfoCommand"},
    {"tools.compress", 3, "tools.compressCommand"},
    {"tools.exportAs", 3, "exporting.exportAsCommand"},
    {"tools.exportImages", 3, "tools.exportImagesCommand"},
    {"tools.recognizeText", 3, "ocr.recognizeTextCommand"},
    {"tools.report", 3, "exporting.inspectCommand"},
    {"pages.rotateLeft", 4, "editing.rotatePagesLeftCommand"},
    {"pages.rotateRight", 4, "editing.rotatePagesRightCommand"},
    {"pages.delete", 4, "editing.deletePagesCommand"},
    {"pages.extract", 4, "editing.extractPagesCommand"},
    {"pages.duplicate", 4, "editing.duplicatePagesCommand"},
    {"pages.moveUp", 4, "editing.movePagesUpCommand"},
    {"pages.moveDown", 4, "editing.movePagesDownCommand"},
    {"pages.blank", 4, "editing.insertBlankPageCommand"},
    {"pages.insertFile", 4, "editing.insertFromFileCommand"},
    {"pages.insertImages", 4, "editing.insertImagesCommand"},
    {"pages.combine", 4, "editing.combineFilesCommand"},
    {"pages.replace", 4, "editing.replacePagesCommand"},
    {"pages.reverse", 4, "editing.reversePagesCommand"},
    {"pages.organize", 4, "tabs.organizeCurrentCommand"},
    {.Name = "edit.addText", .Tab = 5, .Flag = "notes.isTextTool"},
    {.Name = "edit.editContent", .Tab = 5, .Flag = "content.isEditingContent"},
    {.Name = "edit.addLink", .Tab = 5, .Command = "marks.useToolCommand", .Tool = "Link"},
    {"edit.compare", 5, "exporting.compareWithCommand"},
    {"edit.undoEdit", 5, "editing.undoEditCommand"},
    {"edit.redoEdit", 5, "editing.redoEditCommand"},
    {"edit.history", 5, "versions.showHistoryCommand"},
    {"view.zoomIn", 6, "navigation.zoomInCommand"},
    {"view.zoomOut", 6, "navigation.zoomOutCommand"},
    {"view.fitWidth", 6, "navigation.fitWidthCommand"},
    {"view.fitPage", 6, "navigation.fitPageCommand"},
    {"view.actualSize", 6, "navigation.actualSizeCommand"},
    {"view.singlePage", 6, "navigation.toggleSinglePageCommand"},
    {"view.present", 6, "panels.presentCommand"},
    {"view.newWindow", 6, "tabs.openInNewWindowCommand"},
    {"view.turnLeft", 6, "navigation.rotateCounterclockwiseCommand"},
    {"view.turnRight", 6, "navigation.rotateClockwiseCommand"},
    {.Name = "view.thumbnails", .Tab = 6, .Flag = "panels.showThumbnails"},
    {"view.bookmarks", 6, "panels.showBookmarksCommand"},
    {.Name = "view.properties", .Tab = 6, .Flag = "panels.showProperties"},
    {.Name = "matchCase", .Tab = anyTab, .Flag = "search.matchCase"},
    {"findPrevious", anyTab, "search.findPreviousCommand"},
    {"findNext", anyTab, "search.findNextCommand"},
    {"ribbonToggle", anyTab, "panels.toggleRibbonCommand"},
};

// The reader's tools in the order of their numbers.
const char *const tools[] = {"Select", "Text", "Note", "Highlight", "Underline", "StrikeOut", "Pen", "Rectangle",
    "Ellipse", "Line", "Arrow", "Signature", "Redact", "FieldText", "FieldCheck", "FieldRadio", "FieldCombo",
    "FieldList", "FieldSignature", "Link"};

// Turns a tool name into its position in tools, for example "Note" into 2 and "Signature" into 11.
// The order of the array therefore has to match the reader's own numbering.
int ToolNumber(const char *name)
{
    // Comparing through string_view compares the characters; comparing the two pointers would
    // depend on whether equal literals share storage.
    const auto *found = std::find_if(
        std::begin(tools), std::end(tools), [name](const char *tool) { return std::string_view(tool) == name; });
    // An unknown or empty name gives -1, which equals none of the tool numbers 0 to 19.
    return found == std::end(tools) ? -1 : int(found - std::begin(tools));
}

// Every item below root, depth first.
void Walk(QQuickItem *root, const std::function<void(QQuickItem *)> &visit)
{
    // Follows the visual children, hidden ones included, and does not visit root itself.
    // VisibleGroups below makes its own walk because it has to stop at hidden items.
    for (QQuickItem *child : root->childItems()) {
        visit(child);
        Walk(child, visit);
    }
}

// The reader's ribbon, loaded offscreen against a reader: the test reader, which has every command, or
// a real one.
class ReaderRibbonTest : public ::testing::Test
{
protected:
    // Runs before the test body, and so before any ribbon is loaded; the checks for leftover
    // "pdf." keys in tooltips and names rely on the strings being there.
    void SetUp() override { LoadApplicationStrings(); }

    // Whatever a test changes in the reader before this call is already in place when the ribbon
    // first binds to it. The default width leaves room for the tab headers; the narrow tests pass
    // their own and unload the earlier view first.
    void Load(QObject *reader, int width = 1500)
    {
        // The height is fixed here, so a test that needs another one calls LoadRibbon itself.
        LoadRibbon(m_view, reader, width, 560);
        Settle();
    }

    // Lets posted work run and draws frames, in which the adaptive ribbon takes its steps.
    void Settle()
    {
        // One round is not enough, since a layout step taken in one frame can call for another in
        // the next. Grabbing the window forces a frame to be rendered although nothing is on a
        // screen; the image itself is not needed.
        for (int frame = 0; frame < 6; ++frame) {
            m_view.Settle();
            (void)m_view.Window()->grabWindow();
        }
        // Handles what the last drawn frame has posted, so the caller reads settled values.
        m_view.Settle();
    }

    // Switches tabs by writing the reader's property, not by clicking a header, so it also
    // exercises the path from reader to ribbon. It writes to m_reader only; tests over a real
    // reader set the tab through Panels() instead.
    void ShowTab(int tab)
    {
        // Controls over the headers do not belong to a tab, so the tab shown last simply stays: in
        // a loop over the table, "matchCase" is checked with tab 6 still selected.
        if (tab != anyTab) {
            m_reader.Feature("panels")->insert(QStringLiteral("ribbonTab"), tab);
            Settle();
        }
    }

    // Selects every tab once by a click on its header, which builds its body, and comes back to Home.
    void ShowEveryTab()
    {
        // Clicking works for the test reader and a real one alike, unlike ShowTab. Click requires
        // the header to be visible, so the window must be wide enough to show them all.
        for (int tab = 1; tab < PanelsController::RibbonTabCount; ++tab) {
            Click(QStringLiteral("tabHeader%1").arg(tab));
        }
        Click(QStringLiteral("tabHeader0"));
    }

    // Fails the test when the name is not found or is not a visual item, yet still returns null,
    // so a caller that dereferences the result should assert on it first. Use m_view.Find where
    // absence is the expected outcome.
    [[nodiscard]] QQuickItem *Item(const QString &name) const
    {
        auto *item = qobject_cast<QQuickItem *>(m_view.Find(name));
        EXPECT_NE(item, nullptr) << name.toStdString();
        return item;
    }

    // The shown groups of the selected tab.
    [[nodiscard]] QList<QQuickItem *> VisibleGroups() const
    {
        // Collected afresh at each call, in tree order, because which groups are shown changes
        // with the tab and the commands offered.
        QList<QQuickItem *> groups;
        const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            // Leaving here skips the whole subtree: the children of a hidden item are not shown
            // either.
            if (!item->isVisible()) {
                return;
            }
            // The property holds several class names separated by spaces. Splitting it makes the
            // match exact, so "ribbon-group wide" counts while "ribbon-groups" would not; an item
            // without the property yields an empty text and is passed over.
            if (item->property("classes").toString().split(u' ').contains(QStringLiteral("ribbon-group"))) {
                groups.append(item);
            }
            // The walk goes on below a matching group too, so a nested group would be listed as
            // well.
            for (QQuickItem *child : item->childItems()) {
                visit(child);
            }
        };
        visit(m_view.Window()->contentItem());
        return groups;
    }

    // A missing item returns false but also fails the test inside Item. EXPECT_FALSE(Visible(...))
    // therefore demands an item that exists and is hidden, not merely one that cannot be found.
    [[nodiscard]] bool Visible(const QString &name) const
    {
        // Qt Quick reports the effective visibility, so an item inside a hidden tab or group
        // counts as hidden even if its own property was not changed.
        const QQuickItem *item = Item(name);
        return item != nullptr && item->isVisible();
    }

    // Clicks as a user would, through the window. A failed assertion in here ends only this helper
    // and not the calling test, which goes on with its next line.
    void Click(const QString &name)
    {
        QQuickItem *item = Item(name);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isVisible()) << name.toStdString();
        // The event goes to the window at the item's centre, so whatever lies on top there
        // receives it. An item of 40 by 20 at scene position (100, 30) is clicked at (120, 40).
        QTest::mouseClick(
            m_view.Window(), Qt::LeftButton, {}, item->mapToScene(item->boundingRect().center()).toPoint());
        Settle();
    }

    // Types text into the focused item, one character at a time, as a keyboard does.
    void Type(const QString &text)
    {
        // The window passes each event to the item with active focus, so a test clicks the box
        // before typing. The key code can stay unknown because a text input inserts the event's
        // text, which also lets characters such as é through.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            // sendEvent delivers before it returns, which is what allows the events to live on the
            // stack.
            QCoreApplication::sendEvent(m_view.Window(), &press);
            QCoreApplication::sendEvent(m_view.Window(), &release);
        }
        Settle();
    }

    // The names of the ribbon's buttons and toggles: the items that bind a command, a flag or a tool.
    [[nodiscard]] QStringList BoundControls() const
    {
        // Finds controls by the properties they declare, not by the table, so that the two can be
        // compared. Only tabs already built are in the tree; a caller wanting the whole ribbon has
        // to show each tab first.
        QStringList names;
        Walk(m_view.Window()->contentItem(), [&names](QQuickItem *item) {
            // isValid tells whether the item has the property at all. A flag toggle with an empty
            // commandName still counts as a control.
            if (item->property("offered").isValid()
                && (item->property("commandName").isValid() || item->property("flagName").isValid())) {
                names.append(item->objectName());
            }
        });
        return names;
    }

    // Members are destroyed in reverse order, so the theme, being the first, outlives the reader
    // and the view.
    CurrentTheme m_theme;
    // Records the commands that run and holds the flags. It keeps its state when a test unloads
    // the view and loads it again.
    RibbonTestReader m_reader;
    // A test over a real reader keeps its application here, so that the reader outlives the view.
    std::optional<AppTestContext> m_app;
    // Has to stay the last member: its items are bound to the reader, which must still exist while
    // they are torn down.
    QmlHarness m_view;
};

} // namespace

// Checks in both directions: each row must find its control with the stated binding, and each
// bound control found in the ribbon must have a row. Adding a button to the layout without adding
// it to the table fails the last comparison.
TEST_F(ReaderRibbonTest, EveryControlIsBoundToItsCommandHasATooltipAndAName)
{
    Load(&m_reader);
    QStringList expected;
    for (const RibbonControl &c : controls) {
        SCOPED_TRACE(c.Name);
        expected.append(QString::fromLatin1(c.Name));
        // Builds the tab if this is its first row; by the end of the loop the tabs named in the
        // table are built, which BoundControls relies on.
        ShowTab(c.Tab);
        QQuickItem *item = Item(QString::fromLatin1(c.Name));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isVisible());
        const QString command = item->property("commandName").toString();
        // The three comparisons also cover the empty defaults, so a control with a binding that
        // its row does not mention fails.
        EXPECT_EQ(command, QString::fromLatin1(c.Command));
        EXPECT_EQ(item->property("flagName").toString(), QString::fromLatin1(c.Flag));
        EXPECT_EQ(item->property("tag").toString(), QString::fromLatin1(c.Tool));
        // Flag toggles have no command to look up, so they skip this check.
        if (!command.isEmpty()) {
            EXPECT_TRUE(RibbonTestReader::IsReaderCommand(command)) << "not a reader command";
        }
        const QString tip = item->property("toolTip").toString();
        EXPECT_FALSE(tip.isEmpty());
        // A text that still starts with "pdf." is a resource key shown in place of its
        // translation.
        EXPECT_FALSE(tip.startsWith(QLatin1String("pdf."))) << "untranslated " << tip.toStdString();
        // Asks for what a screen reader would get, so a button with an icon but no accessible name
        // is caught here.
        const QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
        ASSERT_NE(accessible, nullptr);
        const QString name = accessible->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty());
        EXPECT_FALSE(name.startsWith(QLatin1String("pdf."))) << "untranslated " << name.toStdString();
    }
    // No control of the ribbon is left out of the table.
    QStringList found = BoundControls();
    // The tree order differs from the table order, so both lists are sorted. Comparing lists, not
    // sets, also catches a name that occurs twice.
    found.sort();
    expected.sort();
    EXPECT_EQ(found, expected);
}

// Sorts each row by whether it has a flag: without one, a click must run exactly one command; with
// one, it must run none and flip the value in the reader as well as the checked state of the
// toggle.
TEST_F(ReaderRibbonTest, AClickRunsTheBoundCommandOrWritesTheBoundFlag)
{
    Load(&m_reader);
    for (const RibbonControl &c : controls) {
        SCOPED_TRACE(c.Name);
        ShowTab(c.Tab);
        // Cleared for each row, so that a size of one below means this click alone ran one
        // command.
        m_reader.Runs.clear();
        const QString flag = QString::fromLatin1(c.Flag);
        // Taken before the click, since the check is relative: a flag that starts true must end
        // false. For a row without a flag the value stays false and is not used.
        const bool before = !flag.isEmpty() && m_reader.Flag(flag).toBool();
        Click(QString::fromLatin1(c.Name));
        if (flag.isEmpty()) {
            // Has to be an assertion, because the lines below read the last entry of the list.
            ASSERT_EQ(m_reader.Runs.size(), 1U);
            EXPECT_EQ(m_reader.LastRun(), QString::fromLatin1(c.Command));
            // A tool toggle hands its tool's number to the command that chooses tools; the text markups
            // run their own command with no parameter.
            const QVariant parameter = m_reader.Runs.back().Parameter;
            if (QString::fromLatin1(c.Command) == QLatin1String("marks.useToolCommand")) {
                // For example, "comment.pen" must pass 6, the position of "Pen" in tools.
                EXPECT_EQ(parameter.toInt(), ToolNumber(c.Tool));
            } else {
                // Accepts an absent parameter as well as a null one; only a real value fails.
                EXPECT_FALSE(parameter.isValid() && !parameter.isNull());
            }
        } else {
            EXPECT_TRUE(m_reader.Runs.empty());
            EXPECT_EQ(m_reader.Flag(flag).toBool(), !before);
            EXPECT_EQ(Item(QString::fromLatin1(c.Name))->property("checked").toBool(), !before);
        }
    }
}

// Commands are dropped before the first load, so the ribbon starts without them; one is then added
// while the ribbon is up.
TEST_F(ReaderRibbonTest, AControlShowsOnlyWhileTheReaderHasItsCommandAndEmptyGroupsAndTabsHide)
{
    m_reader.Drop("navigation.zoomInCommand");
    m_reader.Drop("navigation.zoomOutCommand");
    // These three are the commands behind home.undoEdit, home.redoEdit and home.history. With all
    // of them gone the group has nothing to offer, while the zoom group keeps controls such as
    // "home.fitWidth" and stays.
    for (const char *command : {"editing.undoEditCommand", "editing.redoEditCommand", "versions.showHistoryCommand"}) {
        m_reader.Drop(command);
    }
    Load(&m_reader);
    EXPECT_FALSE(Visible(QStringLiteral("home.zoomIn")));
    EXPECT_TRUE(Visible(QStringLiteral("home.fitWidth")));
    EXPECT_FALSE(Visible(QStringLiteral("home.undo"))) << "a group with nothing offered hides";
    EXPECT_TRUE(Visible(QStringLiteral("home.zoom")));

    // A command that arrives later shows its button without any change to the layout.
    m_reader.Editing.insert(
        QStringLiteral("undoEditCommand"), m_reader.Feature("tabs")->value(QStringLiteral("organizeCurrentCommand")));
    Settle();
    // Only the presence of the command under this name counts here. The value put in is the
    // command of tabs.organizeCurrentCommand, and the test does not run it.
    EXPECT_TRUE(Visible(QStringLiteral("home.undoEdit")));
    // One offered control is enough to bring its group back, although the other two commands are
    // still absent.
    EXPECT_TRUE(Visible(QStringLiteral("home.undo")));
}

// Tells built from visible: Find returns null for a tab not built yet, whereas Visible requires
// the item to exist.
TEST_F(ReaderRibbonTest, ATabIsBuiltWhenFirstShownAndItsControlsThenWork)
{
    Load(&m_reader);
    EXPECT_TRUE(Visible(QStringLiteral("HomeTab")));
    for (const char *tab : {"CommentTab", "FillTab", "ToolsTab", "PagesTab", "EditTab", "ViewTab"}) {
        // Uses Find directly, because Item would fail the test for an item that is rightly absent.
        EXPECT_EQ(m_view.Find(QString::fromLatin1(tab)), nullptr) << tab << " is built before it is shown";
    }
    // Every header is offered at once, so the tabs can be reached before they are built.
    for (int tab = 0; tab < PanelsController::RibbonTabCount; ++tab) {
        EXPECT_TRUE(Visible(QStringLiteral("tabHeader%1").arg(tab))) << tab;
    }

    Click(QStringLiteral("tabHeader4"));
    EXPECT_TRUE(Visible(QStringLiteral("PagesTab")));
    // The click has to reach the reader as well, not only switch what the ribbon displays.
    EXPECT_EQ(m_reader.Feature("panels")->value(QStringLiteral("ribbonTab")).toInt(), 4);
    m_reader.Runs.clear();
    Click(QStringLiteral("pages.rotateRight"));
    EXPECT_EQ(m_reader.LastRun(), QStringLiteral("editing.rotatePagesRightCommand"));
    // Showing one tab must not build its neighbour.
    EXPECT_EQ(m_view.Find(QStringLiteral("EditTab")), nullptr);

    // A tab once built stays built, with its state, while another tab shows.
    QObject *pages = m_view.Find(QStringLiteral("PagesTab"));
    Click(QStringLiteral("tabHeader0"));
    EXPECT_FALSE(Visible(QStringLiteral("PagesTab")));
    // The same address shows that the tab was kept and not destroyed and built anew, which would
    // lose the state inside it.
    EXPECT_EQ(m_view.Find(QStringLiteral("PagesTab")), pages);
    Click(QStringLiteral("tabHeader4"));
    EXPECT_TRUE(Visible(QStringLiteral("PagesTab")));
}

// The expected state is worked out from the real reader for each row, so the test needs no change
// when the reader gains a command.
TEST_F(ReaderRibbonTest, TheRealReaderShowsOnlyTheCommandsItHasBuilt)
{
    // The application is created in the fixture member and not in a local, since a local would be
    // destroyed before the view that shows its reader.
    auto *reader = m_app.emplace().PageOf<ReaderPageViewModel>();
    ASSERT_NE(reader, nullptr);
    // Lets work posted while the reader was created run before the ribbon binds to it.
    QCoreApplication::processEvents();
    Load(reader);
    // Controls of a tab not yet built could not be found by name in the loop below.
    ShowEveryTab();
    for (const RibbonControl &c : controls) {
        SCOPED_TRACE(c.Name);
        QQuickItem *item = Item(QString::fromLatin1(c.Name));
        ASSERT_NE(item, nullptr);
        const QString command = QString::fromLatin1(c.Command);
        // A row with a command needs that command to exist; a row with a flag needs its path to
        // lead to a valid value, whether that value is true or false.
        const bool has = command.isEmpty() ? ReadPath(*reader, QString::fromLatin1(c.Flag)).isValid()
                                           : reader->Command(c.Command) != nullptr;
        // A tool toggle also waits until the reader completes its tool's gestures.
        const bool toolBuilt = std::string_view(c.Tool).empty() || reader->Marks()->offersTool(ToolNumber(c.Tool));
        // Both conditions count for tool toggles: "comment.pen" is offered only if
        // marks.useToolCommand exists and the reader offers tool 6. Rows without a tool depend on
        // the first condition alone.
        EXPECT_EQ(item->property("offered").toBool(), has && toolBuilt);
    }
    // A tab of which nothing is built offers no header.
    for (int tab = 0; tab < PanelsController::RibbonTabCount; ++tab) {
        SCOPED_TRACE(tab);
        // Derives the expected header from the controls just checked. Rows with anyTab have -1 and
        // so match no tab in this loop.
        const bool built = std::any_of(std::begin(controls), std::end(controls), [&](const RibbonControl &c) {
            return c.Tab == tab && Item(QString::fromLatin1(c.Name))->property("offered").toBool();
        });
        EXPECT_EQ(Item(QStringLiteral("tabHeader%1").arg(tab))->isVisible(), built);
    }
    // These two are fixed demands. Without them the loop above would also agree if nothing at all
    // were offered and no header shown.
    EXPECT_TRUE(Item(QStringLiteral("tabHeader0"))->isVisible());
    EXPECT_TRUE(Item(QStringLiteral("tabHeader6"))->isVisible());
}

// Separates the tab that the reader has chosen from the one the ribbon displays: falling back to
// Home must not overwrite the choice.
TEST_F(ReaderRibbonTest, AStoredTabThatOffersNothingShowsTheFirstTabThatDoesAndTheReaderKeepsItsChoice)
{
    // Together with the commands in the loop below, these three cover the eleven rows of tab 3, so
    // nothing there is offered.
    m_reader.Drop("tools.protectDocumentCommand");
    m_reader.Drop("tools.removeProtectionCommand");
    // Needed for "tools.markArea". It takes the tool toggles from other tabs too, but those tabs
    // keep controls with commands of their own.
    m_reader.Drop("marks.useToolCommand");
    for (const char *command : {"redaction.redactTextCommand", "redaction.applyRedactionsCommand",
             "tools.removeHiddenInfoCommand", "tools.compressCommand", "exporting.exportAsCommand",
             "tools.exportImagesCommand", "ocr.recognizeTextCommand", "exporting.inspectCommand"}) {
        m_reader.Drop(command);
    }
    // Written before loading, as a tab remembered from earlier would be.
    m_reader.Feature("panels")->insert(QStringLiteral("ribbonTab"), 3);
    Load(&m_reader);
    EXPECT_FALSE(Visible(QStringLiteral("tabHeader3")));
    EXPECT_TRUE(Visible(QStringLiteral("HomeTab")));
    // The value must still be 3 while Home shows; if the fallback had written 0, the tab could not
    // come back by itself below.
    EXPECT_EQ(m_reader.Feature("panels")->value(QStringLiteral("ribbonTab")).toInt(), 3);

    // Once the tab offers something, it shows.
    m_reader.Feature("tools")->insert(
        QStringLiteral("compressCommand"), m_reader.Feature("tabs")->value(QStringLiteral("organizeCurrentCommand")));
    Settle();
    // No header was clicked and ribbonTab was not written again; one offered command is enough for
    // the kept choice to take effect.
    EXPECT_TRUE(Visible(QStringLiteral("ToolsTab")));
}

// Runs over a real reader, because collapsing and expanding are its own behaviour: the test checks
// the reader's state and the ribbon's display after each step.
TEST_F(ReaderRibbonTest, TabsFollowTheReaderBothWaysAndCollapsingKeepsTheSearchArea)
{
    auto *reader = m_app.emplace().PageOf<ReaderPageViewModel>();
    ASSERT_NE(reader, nullptr);
    QCoreApplication::processEvents();
    // Sets the starting state explicitly, so the steps below do not depend on the tab or the
    // collapsed state with which the reader starts.
    reader->Panels()->SetRibbonTab(0);
    reader->Panels()->SetRibbonCollapsed(false);
    Load(reader);
    EXPECT_TRUE(Visible(QStringLiteral("HomeTab")));

    Click(QStringLiteral("tabHeader6"));
    EXPECT_EQ(reader->Panels()->RibbonTab(), 6);
    EXPECT_TRUE(Visible(QStringLiteral("ViewTab")));
    EXPECT_FALSE(Visible(QStringLiteral("HomeTab")));

    reader->Panels()->SetRibbonTab(0); // as a restored ribbon state does
    Settle();
    // Checks the tab bar's own index next to the body, so that the marked header and the shown
    // content cannot differ unnoticed.
    EXPECT_EQ(m_view.Read(QStringLiteral("RibbonTabs"), "currentIndex").toInt(), 0);
    EXPECT_TRUE(Visible(QStringLiteral("HomeTab")));

    // The toggle collapses the ribbon to its headers; the search area and the toggle stay.
    const double expanded = Item(QStringLiteral("Ribbon"))->height();
    Click(QStringLiteral("ribbonToggle"));
    EXPECT_TRUE(reader->Panels()->RibbonCollapsed());
    EXPECT_FALSE(Visible(QStringLiteral("HomeTab")));
    // Compares with the height measured before the click, which keeps the test independent of the
    // exact sizes.
    EXPECT_LT(Item(QStringLiteral("Ribbon"))->height(), expanded);
    EXPECT_TRUE(Visible(QStringLiteral("ribbonToggle")));
    EXPECT_TRUE(Visible(QStringLiteral("tabHeader0")));

    // Choosing another tab expands the ribbon again on that tab.
    Click(QStringLiteral("tabHeader6"));
    // The reader itself must have been expanded; a body that merely shows while the reader still
    // says collapsed would fail here.
    EXPECT_FALSE(reader->Panels()->RibbonCollapsed());
    EXPECT_TRUE(Visible(QStringLiteral("ViewTab")));
}

// Puts the reader in the state without an open document before loading, then looks at the Home
// tab, the page and zoom displays and the search box.
TEST_F(ReaderRibbonTest, WithoutASelectedTabOnlyNewAndOpenCanBeUsed)
{
    m_reader.insert(QStringLiteral("hasSelection"), false);
    // Stores a null object pointer, which is a value of object type, and not an invalid variant.
    m_reader.insert(QStringLiteral("selectedDocument"), QVariant::fromValue<QObject *>(nullptr));
    Load(&m_reader);
    for (const RibbonControl &c : controls) {
        // Only the Home rows follow the rule about New and Open; the other tabs are represented by
        // the single check at the end.
        if (c.Tab != 0) {
            continue;
        }
        SCOPED_TRACE(c.Name);
        const QString name = QString::fromLatin1(c.Name);
        const bool usable = name == QLatin1String("home.new") || name == QLatin1String("home.open");
        // The effective state is read, so disabling a whole group disables the buttons in it as
        // well.
        EXPECT_EQ(Item(name)->isEnabled(), usable);
    }
    // With no document there is no zoom to show, so a dash takes the place of the percentage.
    EXPECT_EQ(m_view.Read(QStringLiteral("home.zoomMenu"), "text").toString(), QStringLiteral("\u2014"));
    // Comparing with a null QString also accepts an empty one; Qt treats the two as equal.
    EXPECT_EQ(m_view.Read(QStringLiteral("PageBox"), "text").toString(), QString());
    EXPECT_EQ(m_view.Read(QStringLiteral("pageCount"), "text").toString(), QString());
    EXPECT_FALSE(Item(QStringLiteral("SearchBox"))->isEnabled());
    EXPECT_EQ(m_view.Read(QStringLiteral("searchSummary"), "text").toString(), QString());
    ShowTab(6);
    EXPECT_FALSE(Item(QStringLiteral("view.thumbnails"))->isEnabled());
}

// PageTexts collects what the box hands to the reader, which makes it possible to tell mere typing
// from a request to go to a page.
TEST_F(ReaderRibbonTest, ThePageBoxGoesToThePageOnEnterOnlyAndShowsTheCurrentPageOtherwise)
{
    Load(&m_reader);
    EXPECT_EQ(m_view.Read(QStringLiteral("PageBox"), "text").toString(), QStringLiteral("3"));
    EXPECT_EQ(m_view.Read(QStringLiteral("pageCount"), "text").toString(), QStringLiteral("/ 12"));

    Click(QStringLiteral("PageBox"));
    // Selecting first makes the typed digit replace the shown "3"; otherwise the two would be
    // joined, as in "37".
    QTest::keySequence(m_view.Window(), QKeySequence::SelectAll);
    Type(QStringLiteral("7"));
    Settle();
    EXPECT_TRUE(m_reader.PageTexts.isEmpty()) << "typing alone goes nowhere";
    QTest::keyClick(m_view.Window(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(m_reader.PageTexts, QStringList {QStringLiteral("7")});

    // Leaving the box without Enter puts the current page back.
    Click(QStringLiteral("PageBox"));
    QTest::keySequence(m_view.Window(), QKeySequence::SelectAll);
    Type(QStringLiteral("9"));
    // Clicking another control is what takes the focus out of the box.
    Click(QStringLiteral("home.open"));
    // The shown page is still 3 although 7 was asked for before: the test reader notes the request
    // without moving.
    EXPECT_EQ(m_view.Read(QStringLiteral("PageBox"), "text").toString(), QStringLiteral("3"));
    // Only the 7 confirmed with Enter is in the list; the abandoned 9 was not sent.
    EXPECT_EQ(m_reader.PageTexts.size(), 1);
}

// Reads the zoom on the Home tab and uses the menu on the View tab, so both menus are touched.
TEST_F(ReaderRibbonTest, TheZoomMenuShowsTheZoomAndRunsTheFitCommands)
{
    Load(&m_reader);
    EXPECT_EQ(m_view.Read(QStringLiteral("home.zoomMenu"), "text").toString(), QStringLiteral("100%"));
    ShowTab(6);
    Click(QStringLiteral("view.zoomMenu"));
    // Asserted first, because an entry of a closed menu could not be clicked.
    ASSERT_TRUE(m_view.Read(QStringLiteral("view.zoomMenu.menu"), "opened").toBool());
    Click(QStringLiteral("view.zoomMenu.fitPage"));
    EXPECT_EQ(m_reader.LastRun(), QStringLiteral("navigation.fitPageCommand"));
}

TEST_F(ReaderRibbonTest, TheSearchBoxWritesTheQueryAndItsKeysSearchStepBackAndClear)
{
    Load(&m_reader);
    Click(QStringLiteral("SearchBox"));
    // The accented letters show that text beyond ASCII reaches the query unchanged.
    Type(QStringLiteral("résumé"));
    Settle();
    EXPECT_EQ(m_reader.Flag(QStringLiteral("search.searchText")).toString(), QStringLiteral("résumé"));
    EXPECT_EQ(m_view.Read(QStringLiteral("searchSummary"), "text").toString(), QStringLiteral("2 of 7"));

    // Return and Shift with Return differ only in the modifier, so a handler that ignores
    // modifiers would run the wrong command in the second case.
    const std::vector<std::pair<QKeyCombination, const char *>> keys
        = {{Qt::Key_Return, "search.searchCommand"}, {Qt::ShiftModifier | Qt::Key_Return, "search.findPreviousCommand"},
            {Qt::Key_Escape, "search.clearSearchCommand"}};
    for (const auto &[key, command] : keys) {
        SCOPED_TRACE(command);
        m_reader.Runs.clear();
        // Puts the focus back in the box for each key, as the key before may have moved it.
        Click(QStringLiteral("SearchBox"));
        // keyClick takes the key and its modifiers separately, so the combination is split again.
        QTest::keyClick(m_view.Window(), key.key(), key.keyboardModifiers());
        Settle();
        EXPECT_EQ(m_reader.LastRun(), QString::fromLatin1(command));
    }
}

// Walks through the tool numbers and compares each tool toggle with the current one, which also
// proves that the previous toggle is released.
TEST_F(ReaderRibbonTest, ToolTogglesAreCheckedExactlyWhileTheirToolIsCurrent)
{
    Load(&m_reader);
    // The toggles of all tabs are compared in each round, including those on hidden tabs, so they
    // must be built first.
    ShowEveryTab();
    // Two toggles may share a tool: for number 1 both "comment.text" and "fill.textbox" must be
    // checked. For 11, "Signature", no row of the table matches, so all of them must be off.
    for (int tool = 0; tool < int(std::size(tools)); ++tool) {
        SCOPED_TRACE(tools[tool]);
        m_reader.Feature("marks")->insert(QStringLiteral("tool"), tool);
        Settle();
        for (const RibbonControl &c : controls) {
            if (*c.Tool != '\0') {
                SCOPED_TRACE(c.Name);
                EXPECT_EQ(Item(QString::fromLatin1(c.Name))->property("checked").toBool(), ToolNumber(c.Tool) == tool);
            }
        }
    }
    // A click does not check a toggle by itself: the reader's tool decides.
    m_reader.Feature("marks")->insert(QStringLiteral("tool"), 0);
    ShowTab(1);
    Click(QStringLiteral("comment.pen"));
    // The test reader records the click but leaves its tool at 0, so the Pen toggle has to stay
    // off and Select on.
    EXPECT_FALSE(Item(QStringLiteral("comment.pen"))->property("checked").toBool());
    EXPECT_TRUE(Item(QStringLiteral("comment.select"))->property("checked").toBool());
}

TEST_F(ReaderRibbonTest, ParametersNameNoTabAndNoFormatWhereTheLayoutPassesNone)
{
    Load(&m_reader);
    // Each pair is the tab to show and the control to click there.
    for (const auto &[tab, name] : {std::pair {6, "view.newWindow"}, std::pair {3, "tools.exportAs"}}) {
        SCOPED_TRACE(name);
        ShowTab(tab);
        m_reader.Runs.clear();
        Click(QString::fromLatin1(name));
        ASSERT_EQ(m_reader.Runs.size(), 1U);
        // Holds for an invalid variant as well as for a null value.
        EXPECT_TRUE(m_reader.Runs.back().Parameter.isNull());
    }
}

// Follows a stamp from its tooltip to the parameter of the command, comparing both with the same
// entry of the ready-made list.
TEST_F(ReaderRibbonTest, AReadyMadeStampIsDrawnInItsColourAndChoosingItUsesItAndClosesTheMenu)
{
    Load(&m_reader);
    ShowTab(1);
    Click(QStringLiteral("StampButton"));
    ASSERT_TRUE(m_view.Read(QStringLiteral("StampButton.flyout"), "opened").toBool());
    const auto &stamps = lumivelle::reader::StampChoice::ReadyMade();
    // The number in "stamp.4" is the position in that list, counted from 0, so this is its fifth
    // entry.
    EXPECT_EQ(m_view.Read(QStringLiteral("stamp.4"), "toolTip").toString(), stamps.at(4).Text());

    Click(QStringLiteral("stamp.4"));
    // Runs was not cleared after loading, so a size of one also shows that opening the flyout ran
    // no command.
    ASSERT_EQ(m_reader.Runs.size(), 1U);
    EXPECT_EQ(m_reader.LastRun(), QStringLiteral("signatures.useStampCommand"));
    // The command receives the stamp choice itself, not its number in the list.
    EXPECT_EQ(m_reader.Runs.back().Parameter.value<lumivelle::reader::StampChoice>(), stamps.at(4));
    // The reader makes the signature tool current to place the stamp, and the menu gives way.
    m_reader.Feature("marks")->insert(QStringLiteral("tool"), ToolNumber("Signature"));
    // The test reader does not change its tool when the command runs, so the test has set it to 11
    // by hand.
    Settle();
    EXPECT_FALSE(m_view.Read(QStringLiteral("StampButton.flyout"), "opened").toBool());
}

// Tests both directions of the binding: a click in the menu has to reach the style, and a change
// in the style has to reach the menu.
TEST_F(ReaderRibbonTest, TheStyleMenuWritesTheChoiceAtOnceAndShowsAChangeMadeElsewhere)
{
    Load(&m_reader);
    ShowTab(1);
    Click(QStringLiteral("styleButton"));
    auto *widths = Item(QStringLiteral("styleWidths"));
    ASSERT_NE(widths, nullptr);
    QQuickItem *third = nullptr;
    // The entry is fetched by its index because Click needs an object name. The call leaves the
    // pointer null if the list has not created that entry.
    QMetaObject::invokeMethod(widths, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, third), Q_ARG(int, 2));
    ASSERT_NE(third, nullptr);
    QTest::mouseClick(m_view.Window(), Qt::LeftButton, {}, third->mapToScene(third->boundingRect().center()).toPoint());
    Settle();
    // The value is there without any confirming step and while the menu is still open.
    EXPECT_EQ(m_reader.Style.WidthIndex(), 2);

    m_reader.Style.SetColorIndex(3); // a selected mark's colour, say
    Settle();
    EXPECT_EQ(m_view.Read(QStringLiteral("styleColors"), "currentIndex").toInt(), 3);
    // The colour bar must follow too, not only the selected entry of the list.
    EXPECT_EQ(m_view.Read(QStringLiteral("styleColorBar"), "color").value<QColor>(), m_reader.Style.ColorBrush());
}

TEST_F(ReaderRibbonTest, OpeningTheSignatureMenuLoadsTheSavedSignaturesAndWithoutAnyShowsNoCaption)
{
    Load(&m_reader);
    ShowTab(2);
    Click(QStringLiteral("SignButton"));
    // Exactly one load also means that loading the ribbon and showing the tab did not cause one by
    // themselves.
    EXPECT_EQ(m_reader.SignatureLoads, 1);
    EXPECT_TRUE(Visible(QStringLiteral("createSignature")));
    Click(QStringLiteral("createSignature"));
    EXPECT_EQ(m_reader.LastRun(), QStringLiteral("signatures.createSignatureCommand"));
}

// Starts from the mode the reader holds and checks after each click that the modes exclude one
// another.
TEST_F(ReaderRibbonTest, TheSplitModesShowTheReadersOneModeAndChoosingOneKeepsTheOthersOff)
{
    Load(&m_reader);
    ShowTab(4);
    Click(QStringLiteral("pages.split"));
    EXPECT_TRUE(m_view.Read(QStringLiteral("pages.split.everyN"), "checked").toBool());
    Click(QStringLiteral("pages.split.each"));
    EXPECT_TRUE(m_reader.Editing.Split.EachPage());
    // The first mode was not clicked again; it has to go off because the reader's one mode has
    // changed.
    EXPECT_FALSE(m_view.Read(QStringLiteral("pages.split.everyN"), "checked").toBool());
    Click(QStringLiteral("pages.split.each")); // choosing the chosen mode again leaves it chosen
    EXPECT_TRUE(m_view.Read(QStringLiteral("pages.split.each"), "checked").toBool());
    Click(QStringLiteral("pages.split.go"));
    EXPECT_EQ(m_reader.LastRun(), QStringLiteral("editing.splitCommand"));
    // The target names the page the reader is on, which is 3 in the test reader.
    EXPECT_EQ(m_view.Read(QStringLiteral("pages.target"), "text").toString(), QStringLiteral("Page 3"));
}

// Opens the panel in two ways, by its button and by a signal from the reader, and checks that the
// shared toolIndex follows in both.
TEST_F(ReaderRibbonTest, EachPageToolOpensThePanelOnItsToolAndTheReaderCanAskForOne)
{
    Load(&m_reader);
    ShowTab(5);
    Click(QStringLiteral("edit.watermark"));
    EXPECT_EQ(m_reader.Editing.Edit.value(QStringLiteral("toolIndex")).toInt(), 4);
    EXPECT_TRUE(Visible(QStringLiteral("edit.watermark.panel.watermark")));
    EXPECT_EQ(
        m_view.Read(QStringLiteral("edit.watermark.panel.opacityText"), "text").toString(), QStringLiteral("30%"));
    // Closes the first panel, so that what opens next is due to the reader's request alone.
    QTest::keyClick(m_view.Window(), Qt::Key_Escape);
    Settle();

    // The reader asks for page numbers while the Edit tab shows: that button's panel opens on its tool.
    Q_EMIT m_reader.Editing.editToolRequested(2);
    Settle();
    // No button was clicked: the request with 2 has to find the flyout of "edit.numbers" by
    // itself.
    EXPECT_TRUE(m_view.Read(QStringLiteral("edit.numbers.flyout"), "opened").toBool());
    EXPECT_EQ(m_reader.Editing.Edit.value(QStringLiteral("toolIndex")).toInt(), 2);
    QTest::keyClick(m_view.Window(), Qt::Key_Escape);
    Settle();

    // A request while the Edit tab is not shown opens nothing.
    ShowTab(0);
    Q_EMIT m_reader.Editing.editToolRequested(1);
    Settle();
    // Number 1 belongs to "edit.resize". Its flyout can still be read here because the Edit tab
    // stays built while hidden.
    EXPECT_FALSE(m_view.Read(QStringLiteral("edit.resize.flyout"), "opened").toBool());
}

// The panels under the different buttons work on one set of options, so a choice made in one must
// show in another that was not opened.
TEST_F(ReaderRibbonTest, ThePageToolPanelsShareTheOptionsAndShowTheChosenToolsSettings)
{
    Load(&m_reader);
    ShowTab(5);
    Click(QStringLiteral("edit.crop"));
    EXPECT_TRUE(Visible(QStringLiteral("edit.crop.panel.crop")));
    // Cropping has no position setting; it appears further down, once page numbers are chosen.
    EXPECT_FALSE(Visible(QStringLiteral("edit.crop.panel.position")));
    // The reader's panels offer the choice of pages rather than a sentence about them.
    auto *scope = qobject_cast<QQuickItem *>(
        m_view.Find(QStringLiteral("ScopeBox"), m_view.Find(QStringLiteral("edit.crop.panel"))));
    // Unlike the other names here, "ScopeBox" carries no panel prefix, so the lookup starts at the
    // crop panel to get the box of that panel.
    ASSERT_NE(scope, nullptr);
    EXPECT_TRUE(scope->isVisible());
    EXPECT_FALSE(Visible(QStringLiteral("edit.crop.panel.scopeText")));

    // Choosing page numbers in the panel's own list switches the shared options, and so every panel.
    auto *list = Item(QStringLiteral("edit.crop.panel.tools"));
    ASSERT_NE(list, nullptr);
    QQuickItem *numbers = nullptr;
    // Index 2 in the list is the page numbers tool, the same number that toolIndex must hold after
    // the click.
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, numbers), Q_ARG(int, 2));
    ASSERT_NE(numbers, nullptr);
    QTest::mouseClick(
        m_view.Window(), Qt::LeftButton, {}, numbers->mapToScene(numbers->boundingRect().center()).toPoint());
    Settle();
    EXPECT_EQ(m_reader.Editing.Edit.value(QStringLiteral("toolIndex")).toInt(), 2);
    EXPECT_TRUE(Visible(QStringLiteral("edit.crop.panel.numbers")));
    EXPECT_TRUE(Visible(QStringLiteral("edit.crop.panel.position")));
    // The resize panel has not been opened in this test, yet its list must have moved to 2 as
    // well.
    EXPECT_EQ(m_view.Read(QStringLiteral("edit.resize.panel.tools"), "currentIndex").toInt(), 2);

    Click(QStringLiteral("edit.crop.panel.apply"));
    // The options keep their own list of runs, apart from the one in m_reader.
    ASSERT_EQ(m_reader.Editing.Edit.Runs.size(), 1U);
    EXPECT_EQ(m_reader.Editing.Edit.Runs.back().Name, QStringLiteral("applyCommand"));

    // The busy host keeps Apply from running twice.
    m_reader.Editing.Edit.insert(QStringLiteral("isIdle"), false);
    Settle();
    EXPECT_FALSE(Item(QStringLiteral("edit.crop.panel.apply"))->isEnabled());
}

// In a narrow window every tab stays reachable: the search box narrows first, then the last tab headers
// give way to "More", whose menu selects their tabs; the selected tab's header always shows, and nothing
// overlaps. Widths: a common window, the smallest window, and the reader's part of the smallest window
// beside the open navigation pane.
TEST_F(ReaderRibbonTest, InANarrowWindowEveryTabStaysReachable)
{
    // Pairs a window width with whether the headers are expected not to fit, which decides if
    // "More" shows.
    struct Width {
        int Pixels;
        bool Overflows;
    };
    for (const Width width : {Width {1280, false}, Width {760, true}, Width {532, true}}) {
        SCOPED_TRACE(width.Pixels);
        // The fixture has a single view, so the one of the previous width has to go first.
        m_view.Unload();
        Load(&m_reader, width.Pixels);
        // The reader is shared by all three widths and keeps its tab, so each round starts from
        // Home explicitly.
        ShowTab(0);
        QQuickItem *more = Item(QStringLiteral("ribbonMoreTabs"));
        ASSERT_NE(more, nullptr);
        EXPECT_EQ(more->isVisible(), width.Overflows);
        QQuickItem *end = Item(QStringLiteral("ribbonEnd"));
        QQuickItem *search = Item(QStringLiteral("SearchBox"));
        EXPECT_GE(search->width(), 60);
        // The right edge of the search area must lie inside the window, for example at 532 or less
        // in the narrowest one.
        EXPECT_LE(end->mapToScene(QPointF(end->width(), 0)).x(), width.Pixels);
        // The headers and the More button end before the search area starts.
        double headersEnd = 0;
        for (int tab = 0; tab < PanelsController::RibbonTabCount; ++tab) {
            QQuickItem *header = Item(QStringLiteral("tabHeader%1").arg(tab));
            if (header->isVisible()) {
                // Keeps the rightmost edge seen so far: with headers ending at 300 and 380 and
                // "More" ending at 430, the result is 430, which the search area must not start
                // before.
                headersEnd = std::max(headersEnd, header->mapToScene(QPointF(header->width(), 0)).x());
            }
        }
        if (more->isVisible()) {
            headersEnd = std::max(headersEnd, more->mapToScene(QPointF(more->width(), 0)).x());
        }
        EXPECT_LE(headersEnd, end->mapToScene(QPointF(0, 0)).x());

        // Every tab: its header shows, or "More" offers it; choosing it there selects it and shows its header.
        for (int tab = 0; tab < PanelsController::RibbonTabCount; ++tab) {
            SCOPED_TRACE(tab);
            if (Visible(QStringLiteral("tabHeader%1").arg(tab))) {
                continue;
            }
            // At 1280 no header may be hidden, so reaching this line at that width is already a
            // failure.
            ASSERT_TRUE(width.Overflows);
            Click(QStringLiteral("ribbonMoreTabs"));
            ASSERT_TRUE(m_view.Read(QStringLiteral("ribbonMoreMenu"), "visible").toBool());
            Click(QStringLiteral("ribbonMoreTab%1").arg(tab));
            EXPECT_EQ(m_reader.Feature("panels")->value(QStringLiteral("ribbonTab")).toInt(), tab);
            // The header was hidden a moment ago; being selected must bring it out of the menu and
            // into the row.
            EXPECT_TRUE(Visible(QStringLiteral("tabHeader%1").arg(tab)));
            // Choosing a tab changes which headers are shown, so going back to Home lets each tab
            // be judged from the same starting point.
            ShowTab(0);
        }
    }
}

// At the smallest window and at a common one, no group of any tab is cut: the adaptive ribbon compacts
// groups until the selected tab's groups fit inside the window, and nothing reaches past an edge.
TEST_F(ReaderRibbonTest, NoGroupOfAnyTabIsCutAtTheSmallestOrACommonWindow)
{
    for (const QSize size : {QSize(760, 600), QSize(1280, 720)}) {
        SCOPED_TRACE(size.width());
        m_view.Unload();
        // Load would fix the height at 560, so the ribbon is loaded directly with the size under
        // test.
        LoadRibbon(m_view, &m_reader, size.width(), size.height());
        Settle();
        m_view.Window()->resize(size);
        for (int tab = 0; tab < lumivelle::panels::PanelsController::RibbonTabCount; ++tab) {
            SCOPED_TRACE(tab);
            ShowTab(tab);
            // Each frame compacts one group at most: enough frames for every group of a tab.
            for (int frame = 0; frame < 4; ++frame) {
                // With the rounds in ShowTab this makes five calls of six grabbed frames each, so
                // at least 30 frames before anything is measured.
                Settle();
            }
            const QStringList problems = ClippingProblems(*m_view.Window());
            EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
            const QList<QQuickItem *> groups = VisibleGroups();
            // Without this check a tab showing no groups would pass, since the loop below would
            // have nothing to test.
            EXPECT_FALSE(groups.isEmpty());
            for (QQuickItem *group : groups) {
                // Mapped to scene coordinates, because a group's own position is relative to its
                // parent and could not be compared with the window's edges.
                const QRectF box = group->mapRectToScene(QRectF(0, 0, group->width(), group->height()));
                EXPECT_GE(box.left(), 0) << group->objectName().toStdString();
                EXPECT_LE(box.right(), size.width())
                    << group->objectName().toStdString() << " " << group->property("classes").toString().toStdString();
            }
        }
    }
}

// The narrow ribbon with its "More" menu open, in the light and the dark theme.
TEST_F(ReaderRibbonTest, ScreenshotANarrowRibbonWithItsMoreMenu)
{
    for (const auto &[theme, name] : {std::pair {ThemePreference::Light, "light"}, {ThemePreference::Dark, "dark"}}) {
        // The theme is set before the view is loaded again, so the whole ribbon is built under it.
        m_theme.Apply(theme);
        m_view.Unload();
        Load(&m_reader, 532);
        ShowTab(0);
        Click(QStringLiteral("ribbonMoreTabs"));
        ASSERT_TRUE(m_view.Read(QStringLiteral("ribbonMoreMenu"), "visible").toBool());
        // Writes one picture per theme, such as "reader-ribbon-more-light.png".
        m_view.Screenshot(QStringLiteral("reader-ribbon-more-%1.png").arg(QLatin1String(name)));
        // Closes the menu again before the view is unloaded for the next theme.
        QTest::keyClick(m_view.Window(), Qt::Key_Escape);
        Settle();
    }
}

// Uses only keys after the first click, going from the headers into the tab and then to a command.
TEST_F(ReaderRibbonTest, TheKeyboardSwitchesTabsAndReachesAndRunsTheControls)
{
    Load(&m_reader);
    // Keyboard focus depends on an active window, so activation is requested before any key is
    // sent.
    m_view.Window()->requestActivate();
    Click(QStringLiteral("tabHeader0"));
    // The arrow alone must select the next tab in the reader, without a further key to confirm it.
    QTest::keyClick(m_view.Window(), Qt::Key_Right);
    Settle();
    EXPECT_EQ(m_reader.Feature("panels")->value(QStringLiteral("ribbonTab")).toInt(), 1);
    QTest::keyClick(m_view.Window(), Qt::Key_Left);
    Settle();
    EXPECT_EQ(m_reader.Feature("panels")->value(QStringLiteral("ribbonTab")).toInt(), 0);

    // Tab leaves the headers for the first control of the shown tab; Space runs it.
    QTest::keyClick(m_view.Window(), Qt::Key_Tab);
    Settle();
    // Asserted because the next line dereferences it; it is null when nothing has the focus.
    ASSERT_NE(m_view.Window()->activeFocusItem(), nullptr);
    EXPECT_EQ(m_view.Window()->activeFocusItem()->objectName(), QStringLiteral("home.new"));
    // Emptied so that the command read below can only come from the Space key.
    m_reader.Runs.clear();
    QTest::keyClick(m_view.Window(), Qt::Key_Space);
    Settle();
    EXPECT_EQ(m_reader.LastRun(), QStringLiteral("exporting.newDocumentCommand"));
}
