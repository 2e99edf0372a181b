// Filling a form on the page canvas with real pointer and key events: a click opens a text field's
// editor, typing goes into it, Tab writes the value and opens the next field, Enter writes the last.

#include "app/Editing/EditingController.h"
#include "app/FieldProperties/FieldPropertiesViewModel.h"
#include "app/Forms/FormsController.h"
#include "app/Marks/MarksController.h"
#include "app/Panels/PanelsController.h"
#include "app/Reader/FieldDraft.h"
#include "app/Reader/Forms/FieldValueRules.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "tests/app/Reader/View/ReaderViewFixture.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "ui/RelayCommand.h"

#include <QQuickWindow>
#include <QTest>

using lumivelle::forms::FieldPropertiesViewModel;
using lumivelle::reader::PdfPageViewModel;
using namespace vellix::testing;

namespace {

// Prepares a form for tests that work on the view. OpenForm designs the fields through the
// controllers, Load then brings up the view, and the tests wait until both field boxes have
// appeared on the page before they click.
class FormFillingViewTest : public ReaderViewFixture
{
protected:
    // A blank page with two text fields, one under the other, designed through the reader.
    void OpenForm()
    {
        OpenFiles({m_app.PagesPdf(QStringLiteral("form.pdf"), 1)});
        // Accepts the proposed properties at once, so creating a field does not wait for a dialog.
        // The fields therefore get the proposed names, Text1 and then Text2, which the tests rely
        // on.
        m_reader->Forms()->SetFieldDialogPresenter([](FieldPropertiesViewModel *model) -> QCoro::Task<> {
            model->OkCommand()->Execute();
            co_return;
        });
        for (const double top : {100.0, 160.0}) {
            // Read again for the second field, because a change to the document puts it into a new
            // tab.
            const double scale = m_reader->SelectedDocument()->PointsToDip();
            // Tool 13 makes a text field. The corners are in points from the top of the page,
            // scaled to view units: each field is 300 - 72 = 228 points wide and 24 high.
            ASSERT_TRUE(AwaitInTest(m_reader->Forms()->CreateFieldAsync(m_reader->SelectedDocument()->Pages().front(),
                13, {QPointF(72, top) * scale, QPointF(300, top + 24) * scale})));
        }
    }

    // Looked up on each call; a page kept from before a write would belong to the old tab.
    [[nodiscard]] PdfPageViewModel *FirstPage() const { return m_reader->SelectedDocument()->Pages().front(); }

    // Requires the reader to be idle as well, so that a draft seen while a write is still running
    // does not count. The null check has to come before the name is read.
    [[nodiscard]] bool EditorOpenOn(const char *name) const
    {
        return m_reader->IsIdle() && m_reader->Forms()->FieldDraft() != nullptr
            && m_reader->Forms()->FieldDraft()->Field().Name == QLatin1String(name);
    }

    // Sends one key click per character to the window, so the text lands in whichever item has the
    // focus. Suits only characters that fit in a single char.
    void Type(const char *text)
    {
        for (const char *c = text; *c != '\0'; ++c) {
            QTest::keyClick(m_view.Window(), *c);
        }
        Settle();
    }
};

TEST_F(FormFillingViewTest, ClickTypeTabToTheNextFieldAndEnter)
{
    OpenForm();
    Load();
    // The boxes arrive some time after the view has loaded, so the scene is settled on each try
    // until both are there.
    ASSERT_TRUE(RunUntil([&] {
        Settle();
        return FirstPage()->FieldBoxes().Count() == 2;
    }));
    QQuickItem *sheet = Item(QStringLiteral("sheet0"));
    ASSERT_NE(sheet, nullptr);
    // Both fields use this item name; the one found is Text1, as the wait after the click
    // confirms.
    QQuickItem *box = Within(QStringLiteral("fieldBox"), sheet);
    ASSERT_NE(box, nullptr);

    Press(box, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return EditorOpenOn("Text1"); }));
    Settle();
    QQuickItem *editor = Item(QStringLiteral("fieldDraftText"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->hasActiveFocus());
    Type("Ada");
    EXPECT_EQ(m_reader->Forms()->FieldDraft()->Text(), QStringLiteral("Ada"));

    QTest::keyClick(m_view.Window(), Qt::Key_Tab);
    // Tab first writes "Ada" and only then opens the next field, so the wait covers a whole change
    // of the document.
    ASSERT_TRUE(RunUntil([&] {
        Settle();
        return EditorOpenOn("Text2");
    }));
    Settle();
    // Looked up again, since the item of the first editor may have gone with the old page.
    editor = Item(QStringLiteral("fieldDraftText"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->hasActiveFocus());
    Type("Lovelace");
    QTest::keyClick(m_view.Window(), Qt::Key_Return);
    // No editor may open after Enter. Waiting for idle as well makes sure the value is written
    // before the fields are read.
    ASSERT_TRUE(RunUntil([&] { return m_reader->IsIdle() && m_reader->Forms()->FieldDraft() == nullptr; }));

    // Read from the document's fields, not from the draft, so this proves that the values were
    // written.
    const auto values
        = lumivelle::reader::FieldValueRules::FormValues(AwaitInTest(m_reader->Forms()->AllFieldsAsync()));
    EXPECT_EQ(values.Value(QStringLiteral("Text1")), QStringLiteral("Ada"));
    EXPECT_EQ(values.Value(QStringLiteral("Text2")), QStringLiteral("Lovelace"));
    EXPECT_TRUE(m_reader->Editing()->CanUndo());
}

TEST_F(FormFillingViewTest, EscapeDropsTheTyping)
{
    OpenForm();
    Load();
    ASSERT_TRUE(RunUntil([&] {
        Settle();
        return FirstPage()->FieldBoxes().Count() == 2;
    }));
    Press(Within(QStringLiteral("fieldBox"), Item(QStringLiteral("sheet0"))), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return EditorOpenOn("Text1"); }));
    Settle();
    Type("x");
    QTest::keyClick(m_view.Window(), Qt::Key_Escape);
    Settle();
    // Dropping a draft writes nothing, so settling once is enough and no wait for idle is needed.
    EXPECT_EQ(m_reader->Forms()->FieldDraft(), nullptr);
    const auto values
        = lumivelle::reader::FieldValueRules::FormValues(AwaitInTest(m_reader->Forms()->AllFieldsAsync()));
    EXPECT_EQ(values.Value(QStringLiteral("Text1")), QString());
}

// Field design switched off with its ribbon toggle after a field tool was chosen: the next click on a field
// fills it, as a click on a field always does outside design, and creates no new field.
TEST_F(FormFillingViewTest, AfterFieldDesignIsSwitchedOffAClickOnAFieldFillsIt)
{
    OpenForm();
    Load();
    // The fill buttons pressed below sit on this ribbon tab, so it has to be chosen before they
    // are looked up.
    m_reader->Panels()->SetRibbonTab(2);
    ASSERT_TRUE(RunUntil([&] {
        Settle();
        return FirstPage()->FieldBoxes().Count() == 2;
    }));
    Press(Item(QStringLiteral("fill.editFields")), Qt::LeftButton);
    ASSERT_TRUE(m_reader->Forms()->IsEditingFields());
    Press(Item(QStringLiteral("fill.fieldCheck")), Qt::LeftButton);
    ASSERT_EQ(m_reader->Marks()->Tool(), lumivelle::reader::MarkTool::FieldCheck);
    // The same toggle ends design, and with it the check box tool chosen a moment ago has to go.
    Press(Item(QStringLiteral("fill.editFields")), Qt::LeftButton);
    ASSERT_FALSE(m_reader->Forms()->IsEditingFields());
    EXPECT_NE(m_reader->Marks()->Tool(), lumivelle::reader::MarkTool::FieldCheck);

    QQuickItem *box = Within(QStringLiteral("fieldBox"), Item(QStringLiteral("sheet0")));
    ASSERT_NE(box, nullptr);
    Press(box, Qt::LeftButton);
    // An editor on Text1 shows that the click filled the field and did not place a check box
    // there.
    ASSERT_TRUE(RunUntil([&] { return EditorOpenOn("Text1"); }));
    // Closes the editor without a value, so that the count below is taken while the reader is at
    // rest.
    QTest::keyClick(m_view.Window(), Qt::Key_Escape);
    ASSERT_TRUE(RunUntil([&] { return m_reader->IsIdle() && m_reader->Forms()->FieldDraft() == nullptr; }));
    // Still the two fields from OpenForm.
    EXPECT_EQ(AwaitInTest(m_reader->Forms()->AllFieldsAsync()).size(), 2U);
}

} // namespace
