// Form filling, form-data files and field design through the reader's model over a real worker process:
// a form with every field type designed on a blank page, filled, exported, cleared, imported and
// flattened, checked with qpdf and pdftotext.

#include "app/FieldProperties/FieldPropertiesViewModel.h"
#include "app/Forms/FormsController.h"
#include "app/Marks/MarksController.h"
#include "app/Reader/FieldDraft.h"
#include "app/Reader/Forms/FieldValueRules.h"
#include "app/Reader/Forms/FormDataFile.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tabs/TabsController.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/ReaderWorkerFixture.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/app/kit/StringTables.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerProcessTest.h"
#include "ui/RelayCommand.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

using lumivelle::ReaderPageViewModel;
using lumivelle::forms::FieldPropertiesViewModel;
using lumivelle::reader::FormDataValues;
using lumivelle::reader::PdfPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using quorin::pdfengine::PdfFieldValueEdit;
using quorin::pdfengine::PdfFormField;
using quorin::pdfengine::writing::PdfFieldType;
using vellix::testing::AwaitInTest;
using vellix::testing::RunProgram;

namespace {

// Gives the tests short steps for a round trip: open a blank page, create fields with a tool, fill
// them and read them back. The readers ask the document again on each call, since a write replaces
// the tab and would leave anything kept from before out of date.
class FormsControllerWorkerTest : public vellix::testing::ReaderWorkerFixture
{
protected:
    static void SetUpTestSuite() { vellix::testing::AddStringTables(); }

    void SetUp() override
    {
        // Comes first, because the base class sets up the reader used below.
        ReaderWorkerFixture::SetUp();
        // Lets work queued during the set-up run before a test starts.
        QCoreApplication::processEvents();
        // The user accepts every proposal of the properties dialog.
        m_reader->Forms()->SetFieldDialogPresenter([this](FieldPropertiesViewModel *model) -> QCoro::Task<> {
            // Recorded before OK runs, so it holds what the controller proposed for the field.
            m_proposed.push_back({model->Name(), model->ExportValue(), model->OptionsText()});
            model->OkCommand()->Execute();
            co_return;
        });
    }

    // Opens a page without any text, so text found on it later can only come from a field. The
    // file name matters too: the suggested export name and the XFDF reference are built from it.
    PdfTabViewModel *OpenBlankPage()
    {
        const QString path = vellix::testing::WriteTestFile(
            m_dir, QStringLiteral("blank.pdf"), vellix::testing::TextPdf({vellix::testing::TextPage(QStringList {})}));
        PdfTabViewModel *tab = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(path, std::nullopt, true));
        EXPECT_NE(tab, nullptr);
        return tab;
    }

    // Not to be kept across a change of the document, which moves it to a new tab with new pages.
    [[nodiscard]] PdfPageViewModel *FirstPage() const { return m_reader->SelectedDocument()->Pages().front(); }

    // Creates a field with a tool (13 to 18) by a drag between two points in points from the page's
    // top-left corner, or by a click when both are the same.
    bool Create(int tool, QPointF from, QPointF to)
    {
        // The controller works in view units while the tests are written in points, so both ends
        // are scaled by the same factor.
        const double scale = m_reader->SelectedDocument()->PointsToDip();
        return AwaitInTest(m_reader->Forms()->CreateFieldAsync(FirstPage(), tool, {from * scale, to * scale}));
    }

    [[nodiscard]] std::vector<PdfFormField> Fields() { return AwaitInTest(m_reader->Forms()->AllFieldsAsync()); }

    // Returns the first field with this name. The buttons of a radio group share one name, so they
    // need the export value as well. When nothing matches, the test is marked as failed but goes
    // on with an empty field.
    [[nodiscard]] PdfFormField Field(const QString &name, const QString &exportValue = {})
    {
        for (const PdfFormField &field : Fields()) {
            if (field.Name == name && (exportValue.isEmpty() || field.ExportValue == exportValue)) {
                return field;
            }
        }
        ADD_FAILURE() << "no field " << name.toStdString();
        return {};
    }

    // One value per field name, so the buttons of a radio group count as a single entry.
    [[nodiscard]] FormDataValues Values() { return lumivelle::reader::FieldValueRules::FormValues(Fields()); }

    // Opens the value editor of a field, sets the text or the choice, and commits it.
    void Fill(const QString &name, const std::optional<QString> &text, int option = -1)
    {
        ASSERT_TRUE(AwaitInTest(m_reader->Forms()->ActivateFieldAsync(Field(name))));
        ASSERT_NE(m_reader->Forms()->FieldDraft(), nullptr);
        // The text wins when there is one; otherwise the zero-based option is chosen, so 1 stands
        // for "Choice 2".
        if (text) {
            m_reader->Forms()->FieldDraft()->SetText(*text);
        } else {
            m_reader->Forms()->FieldDraft()->SetOptionIndex(option);
        }
        AwaitInTest(m_reader->Forms()->CommitFieldDraftAsync(false));
        // The draft goes away only when the value was written; a refused commit would leave it
        // open.
        EXPECT_EQ(m_reader->Forms()->FieldDraft(), nullptr);
    }

    // Has qpdf read the form from the working file on disk, which checks what was really written
    // and does not depend on the app's own reading.
    [[nodiscard]] QString AcroForm() const
    {
        const auto dump = RunProgram(QStringLiteral("qpdf"),
            {QStringLiteral("--json"), QStringLiteral("--json-key=acroform"),
                m_reader->SelectedDocument()->WorkingPath()});
        EXPECT_EQ(dump.ExitCode, 0) << dump.Output.toStdString();
        return dump.Output;
    }

    // The newest notification (the list holds the newest first).
    [[nodiscard]] const quorin::ui::shell::NotificationItem *Latest() const
    {
        const auto items = m_app->Shell->Notifications()->Items();
        return items.isEmpty() ? nullptr : items.front();
    }

    // Empty when there is no notification yet, so comparing titles needs no null check.
    [[nodiscard]] QString LatestTitle() const { return Latest() == nullptr ? QString() : Latest()->Title(); }

    // What the properties dialog offered for a new field before it was accepted.
    struct Proposal {
        QString Name;
        QString ExportValue;
        QString OptionsText;
    };

    // In the order of creation, so index 3 belongs to the fourth field made.
    std::vector<Proposal> m_proposed;
};

// Builds the values to compare with from plain literals. A checked box is "Yes", a cleared one
// "Off" and an empty text "".
FormDataValues Expected(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    FormDataValues values;
    for (const auto &[name, value] : entries) {
        values.Set(QString::fromUtf8(name), QString::fromUtf8(value));
    }
    return values;
}

TEST_F(FormsControllerWorkerTest, DesignFillExportClearImportAndFlattenEveryFieldType)
{
    ASSERT_NE(OpenBlankPage(), nullptr);
    EXPECT_FALSE(m_reader->Forms()->HasForm());

    // Design: drags for the boxes, clicks for the check box and the two radio buttons.
    ASSERT_TRUE(Create(13, {72, 100}, {252, 122}));
    // Tools 13 to 18 make, in order, a text field, check box, radio button, dropdown, list and
    // signature field. Equal points stand for a click, which gives the field a default size.
    ASSERT_TRUE(Create(14, {72, 150}, {72, 150}));
    ASSERT_TRUE(Create(15, {72, 200}, {72, 200}));
    ASSERT_TRUE(Create(15, {120, 200}, {120, 200}));
    ASSERT_TRUE(Create(16, {72, 250}, {252, 272}));
    ASSERT_TRUE(Create(17, {72, 300}, {232, 370}));
    ASSERT_TRUE(Create(18, {300, 100}, {480, 150}));
    EXPECT_TRUE(m_reader->Forms()->HasForm());
    // Seven proposals for six names, because the two radio buttons each get a dialog.
    ASSERT_EQ(m_proposed.size(), 7U);
    EXPECT_EQ(m_proposed[0].Name, QStringLiteral("Text1"));
    EXPECT_EQ(m_proposed[1].Name, QStringLiteral("Check1"));
    EXPECT_EQ(m_proposed[2].Name, QStringLiteral("Group1"));
    EXPECT_EQ(m_proposed[2].ExportValue, QStringLiteral("Choice 1"));
    // The second button joins the first one's group with the next free value.
    EXPECT_EQ(m_proposed[3].Name, QStringLiteral("Group1"));
    EXPECT_EQ(m_proposed[3].ExportValue, QStringLiteral("Choice 2"));
    // Index 4 is the dropdown, which is offered three choices to begin with.
    EXPECT_EQ(m_proposed[4].OptionsText, QStringLiteral("Choice 1\nChoice 2\nChoice 3"));
    EXPECT_EQ(m_proposed[6].Name, QStringLiteral("Signature1"));

    const PdfFormField check = Field(QStringLiteral("Check1"));
    EXPECT_EQ(check.Type, PdfFieldType::CheckBox);
    EXPECT_NEAR(check.Right - check.Left, 14, 0.5); // a click makes the click size, top-left at the point
    // Field rectangles are measured from the bottom of the page, while Create measures from the
    // top: 150 points down a 792-point page is 642.
    EXPECT_NEAR(check.Top, 792 - 150, 0.5);
    // Each radio button is a field of its own here, although the two share a name.
    EXPECT_EQ(Fields().size(), 7U);

    // Fill every fillable type.
    Fill(QStringLiteral("Text1"), QStringLiteral("Ada Lovelace"));
    // A check box or radio button changes as soon as it is activated and opens no editor, so Fill,
    // which expects a draft, does not suit it.
    ASSERT_TRUE(AwaitInTest(m_reader->Forms()->ActivateFieldAsync(Field(QStringLiteral("Check1")))));
    // The written button has the export value "Choice2", without the space of the "Choice 2" that
    // the dialog proposed.
    ASSERT_TRUE(
        AwaitInTest(m_reader->Forms()->ActivateFieldAsync(Field(QStringLiteral("Group1"), QStringLiteral("Choice2")))));
    Fill(QStringLiteral("Dropdown1"), std::nullopt, 1);
    Fill(QStringLiteral("List1"), std::nullopt, 2);
    // The whole radio group gives one value, that of the chosen button, and the signature field
    // gives none.
    const FormDataValues filled = Expected({{"Text1", "Ada Lovelace"}, {"Check1", "Yes"}, {"Group1", "Choice2"},
        {"Dropdown1", "Choice 2"}, {"List1", "Choice 3"}});
    EXPECT_EQ(Values(), filled);
    // A second opinion from qpdf: both the name and the value have to be in the file itself.
    const QString acroForm = AcroForm();
    EXPECT_TRUE(acroForm.contains(QStringLiteral("\"fullname\": \"Text1\""))) << acroForm.toStdString();
    EXPECT_TRUE(acroForm.contains(QStringLiteral("Ada Lovelace"))) << acroForm.toStdString();

    // Export both formats.
    const QString json = m_dir.filePath(QStringLiteral("data.json"));
    // The upper-case ending checks that the choice of format does not depend on letter case.
    const QString xfdf = m_dir.filePath(QStringLiteral("data.XFDF"));
    for (const QString &path : {json, xfdf}) {
        // The answer has to be queued before the export, which asks for a path while it runs.
        m_dialogs->SaveFileAnswers.push_back(path);
        AwaitInTest(m_reader->Forms()->ExportFormDataAsync());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Parse gets only the bytes and no file name, so it has to recognise JSON and XFDF by
        // their content.
        EXPECT_EQ(lumivelle::reader::FormDataFile::Parse(file.readAll()), filled);
    }
    // The suggested name is made from the document's: blank.pdf gives blank-data.json.
    EXPECT_EQ(m_dialogs->Asked.front().Texts.value(0), QStringLiteral("blank-data.json"));
    QFile xml(xfdf);
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    // XFDF also names the PDF that its values belong to.
    EXPECT_TRUE(xml.readAll().contains("<f href=\"blank.pdf\"/>"));

    // Clear, then import each file back.
    for (const QString &path : {json, xfdf}) {
        // Cleared before each import, so that the second file cannot pass on values left by the
        // first.
        AwaitInTest(m_reader->Forms()->ClearFormAsync());
        EXPECT_EQ(Values().Value(QStringLiteral("Text1")), QString());
        // A cleared check box has the value "Off", whereas a cleared text is empty.
        EXPECT_EQ(Values().Value(QStringLiteral("Check1")), QStringLiteral("Off"));
        AwaitInTest(m_reader->Forms()->ImportFormDataFromAsync(path));
        // The complete set of values has to be back, not just the two looked at after clearing.
        EXPECT_EQ(Values(), filled);
        EXPECT_EQ(LatestTitle(), QStringLiteral("Fields filled: 2"));
    }
    // Importing the same values again finds nothing to do.
    AwaitInTest(m_reader->Forms()->ImportFormDataFromAsync(json));
    // Values that already match are not written again, so the import ends with a message and no
    // change.
    EXPECT_EQ(LatestTitle(), QStringLiteral("Nothing to fill"));

    // Flatten: the values stay on the page, the fields are gone.
    m_dialogs->ConfirmAnswers.push_back(true);
    AwaitInTest(m_reader->Forms()->FlattenAsync());
    EXPECT_TRUE(Fields().empty());
    const QString flat = AcroForm();
    // The field has to be gone from the form in the file, not only from the reader's list.
    EXPECT_FALSE(flat.contains(QStringLiteral("Text1"))) << flat.toStdString();
    const auto text
        = RunProgram(QStringLiteral("pdftotext"), {m_reader->SelectedDocument()->WorkingPath(), QStringLiteral("-")});
    EXPECT_EQ(text.ExitCode, 0);
    // The value was drawn into the page as ordinary text, so it survives the loss of its field.
    EXPECT_TRUE(text.Output.contains(QStringLiteral("Ada Lovelace"))) << text.Output.toStdString();
}

TEST_F(FormsControllerWorkerTest, AValueThatCannotBeWrittenStaysInTheOpenEditor)
{
    ASSERT_NE(OpenBlankPage(), nullptr);
    ASSERT_TRUE(Create(13, {72, 100}, {252, 122}));
    ASSERT_TRUE(Create(14, {72, 150}, {72, 150}));
    ASSERT_TRUE(AwaitInTest(m_reader->Forms()->ActivateFieldAsync(Field(QStringLiteral("Text1")))));
    // Typed into the draft but not yet written; the rest of the test follows this text.
    m_reader->Forms()->FieldDraft()->SetText(QStringLiteral("Grace Hopper"));

    // Another change runs: the pipeline refuses the commit.
    const PdfFormField check = Field(QStringLiteral("Check1"));
    // The task is started but not awaited, so its change is still under way during the commit
    // below. The edit ticks the check box on page 0, found by its annotation index.
    QCoro::Task<bool> running
        = m_reader->Forms()->FillAsync({PdfFieldValueEdit {0, check.AnnotIndex, std::nullopt, true, std::nullopt}});
    // Without a change in progress the commit would simply succeed and the test would prove
    // nothing.
    ASSERT_TRUE(m_reader->IsBusy());
    AwaitInTest(m_reader->Forms()->CommitFieldDraftAsync(true));
    // A refused commit keeps the draft with its text and sets a problem to show, so the user loses
    // no typing.
    ASSERT_NE(m_reader->Forms()->FieldDraft(), nullptr);
    EXPECT_EQ(m_reader->Forms()->FieldDraft()->Text(), QStringLiteral("Grace Hopper"));
    EXPECT_FALSE(m_reader->Forms()->FieldDraftProblem().isEmpty());
    // Has to finish before the second try, which would otherwise be refused as well.
    ASSERT_TRUE(AwaitInTest(std::move(running)));

    // The editor follows the document into its new tab, and the next try writes the value.
    EXPECT_EQ(m_reader->Forms()->FieldDraftPage(), FirstPage());
    AwaitInTest(m_reader->Forms()->CommitFieldDraftAsync(false));
    EXPECT_EQ(m_reader->Forms()->FieldDraft(), nullptr);
    // Both changes are kept: the tick from the running change and the text from the second commit.
    EXPECT_EQ(Values(), Expected({{"Text1", "Grace Hopper"}, {"Check1", "Yes"}}));
}

TEST_F(FormsControllerWorkerTest, UnreadableFormDataIsReportedAsAnImportFailure)
{
    ASSERT_NE(OpenBlankPage(), nullptr);
    ASSERT_TRUE(Create(13, {72, 100}, {252, 122}));
    // Three ways to be unreadable: JSON that is a list and not an object of names, an object that
    // gives the same name twice, and XFDF that declares an external entity. A repeated name is
    // refused outright, so neither "a" nor "b" is picked.
    const std::pair<const char *, QByteArray> files[] = {
        {"array.json", "[\"Text1\"]"},
        {"twice.json", R"({"Text1": "a", "Text1": "b"})"},
        {"entity.xfdf", R"(<?xml version="1.0"?><!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/hostname">]>
            <xfdf><fields><field name="Text1"><value>&e;</value></field></fields></xfdf>)"},
    };
    for (const auto &[name, bytes] : files) {
        // Names the file in the failure message, since all three go through the same checks.
        SCOPED_TRACE(name);
        const QString path = vellix::testing::WriteTestFile(m_dir, QString::fromLatin1(name), bytes);
        AwaitInTest(m_reader->Forms()->ImportFormDataFromAsync(path));
        // Checked first because the error flag is read through this pointer.
        ASSERT_NE(Latest(), nullptr);
        EXPECT_TRUE(Latest()->IsError());
        EXPECT_EQ(LatestTitle(), QStringLiteral("The form data could not be read"));
    }
    // The only field is still empty, so a refused file has not been applied in part.
    EXPECT_EQ(Values(), Expected({{"Text1", ""}}));
}

// Leaving field design puts a field tool away, so the next click on a field fills it instead of making a
// new field; other tools are left as they are.
TEST_F(FormsControllerWorkerTest, LeavingFieldDesignPutsTheFieldToolAway)
{
    ASSERT_NE(OpenBlankPage(), nullptr);
    const struct {
        const char *Name;
        lumivelle::reader::MarkTool Chosen;
        // The tool expected once design has been left.
        lumivelle::reader::MarkTool Left;
    } cases[] = {
        {"CheckBoxTool", lumivelle::reader::MarkTool::FieldCheck, lumivelle::reader::MarkTool::Select},
        {"SignatureFieldTool", lumivelle::reader::MarkTool::FieldSignature, lumivelle::reader::MarkTool::Select},
        {"PenStays", lumivelle::reader::MarkTool::Pen, lumivelle::reader::MarkTool::Pen},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Design goes on before the tool is chosen, so that switching it off is what may change
        // the tool.
        m_reader->Forms()->SetIsEditingFields(true);
        m_reader->Marks()->SetTool(c.Chosen);
        m_reader->Forms()->SetIsEditingFields(false);
        EXPECT_EQ(m_reader->Marks()->Tool(), c.Left);
        // Starts the next case from the same tool; otherwise the pen, which stays selected, would
        // carry over.
        m_reader->Marks()->SetTool(lumivelle::reader::MarkTool::Select);
    }
}

TEST_F(FormsControllerWorkerTest, DesignMovesResizesCopiesAndDeletesFields)
{
    ASSERT_NE(OpenBlankPage(), nullptr);
    ASSERT_TRUE(Create(13, {72, 100}, {252, 122}));
    // Used only up to the resize below, which puts the document into a new tab; after that the
    // page is fetched again.
    PdfPageViewModel *page = FirstPage();
    const double scale = m_reader->SelectedDocument()->PointsToDip();
    // The point (80, 110) lies inside the field, which spans 72 to 252 across and 100 to 122 down.
    ASSERT_TRUE(AwaitInTest(m_reader->Forms()->SelectFieldAtAsync(page, 80 * scale, 110 * scale)));
    ASSERT_TRUE(page->HasFrame());
    EXPECT_TRUE(page->Frame()->Resizable);

    // An exact size keeps the top-left corner.
    ASSERT_TRUE(AwaitInTest(m_reader->Forms()->ResizeSelectedFieldAsync(150, 30)));
    // Read back from the document. The top edge is 792 - 100 = 692 and stays; a width of 150 puts
    // the right edge at 72 + 150 = 222, and a height of 30 puts the bottom at 692 - 30 = 662.
    PdfFormField field = Field(QStringLiteral("Text1"));
    EXPECT_NEAR(field.Left, 72, 0.5);
    EXPECT_NEAR(field.Top, 692, 0.5);
    EXPECT_NEAR(field.Right, 222, 0.5);
    EXPECT_NEAR(field.Bottom, 662, 0.5);
    ASSERT_TRUE(m_reader->Forms()->HasSelectedField()); // selected again on the new tab
    // A size that is refused: the user gets a message titled "Field size", and the field keeps its
    // 150 by 30 points, as the position of the copy below confirms.
    m_dialogs->PromptAnswers.push_back(QStringLiteral("3 × 20"));
    AwaitInTest(m_reader->Forms()->ResizeFieldAsync());
    EXPECT_EQ(LatestTitle(), QStringLiteral("Field size"));
    // The prompt starts from the field's current size.
    EXPECT_EQ(m_dialogs->Asked.back().Texts.value(0), QStringLiteral("150 × 30"));

    // A copy goes below with the next free name and is selected.
    AwaitInTest(m_reader->Forms()->DuplicateFieldAsync());
    const PdfFormField copy = Field(QStringLiteral("Text2"));
    // The gap is 8 points below the original's bottom edge at 662, so the copy's top is at 654.
    EXPECT_NEAR(copy.Top, 662 - 8, 0.5);
    ASSERT_TRUE(m_reader->Forms()->HasSelectedField());
    EXPECT_EQ(m_reader->Forms()->SelectedField()->Name, QStringLiteral("Text2"));

    // Moving the frame moves the field.
    lumivelle::reader::MarkFrame frame = *m_reader->SelectedDocument()->Pages().front()->Frame();
    // The frame is a copy in view units, so 36 points are scaled first. Nothing moves until the
    // frame is handed back, and the left edge then goes from 72 to 108.
    frame.Left += 36 * scale;
    ASSERT_TRUE(AwaitInTest(m_reader->Forms()->PlaceSelectedFieldAsync(frame)));
    EXPECT_NEAR(Field(QStringLiteral("Text2")).Left, 108, 0.5);

    ASSERT_TRUE(AwaitInTest(m_reader->Forms()->DeleteSelectedFieldAsync()));
    // Only the copy was selected, so the original field remains.
    EXPECT_EQ(Fields().size(), 1U);
    // After a deletion nothing is selected, and a second one reports false instead of failing.
    EXPECT_FALSE(AwaitInTest(m_reader->Forms()->DeleteSelectedFieldAsync()));
}

} // namespace
