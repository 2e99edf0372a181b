/*
 * Drives the form side of PdfDocument, from reading widgets to filling, saving and flattening
 * them, largely against one committed form whose annotation indexes appear as plain numbers in the
 * tests. A typical test opens a document, applies a list of edits, saves to a temporary directory
 * and reopens the result, so it sees what the file holds and not just what the object remembers.
 * Saved files also pass through qpdf and poppler programs, which must be installed. Smaller forms
 * are written as raw PDF objects, where the numbers in the references must match the order of the
 * objects.
 */
#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/forms/PdfFormJson.h"
#include "engine/forms/design/PdfFormEditor.h"
#include "platform/core/Errors.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/PdfCheckers.h"
#include "tests/engine/edits/EditTestSupport.h"
#include "tests/engine/forms/design/FormDesignTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorin::pdfengine;
using namespace vellix::testing;
using writing::PdfFieldType;

namespace {

// The committed form: page 1 holds a link (annotation 0), then the widgets of a required text field
// "name", a check box "agree" that is on, the radio group "colour" (Red on, Blue off), an editable
// combo box "city", a multi-select list box "langs", a read-only text field "id", a push button
// "send" and a signature field "sig"; page 2 holds a multiline field "notes" and a password field "pin".
QString EveryFieldType()
{
    return FixturePath(QStringLiteral("forms/every-field-type.pdf"));
}

// Finds a widget by page and by its place among all annotations of that page, links included. The
// result refers into the caller's vector, so a vector returned by a call may be passed straight in
// only if the result is used within the same expression. A missing widget throws, which fails the
// test.
const PdfFormField &Widget(const std::vector<PdfFormField> &fields, int annotIndex, int page = 0)
{
    const auto found = std::find_if(fields.begin(), fields.end(),
        [&](const PdfFormField &field) { return field.Page == page && field.AnnotIndex == annotIndex; });
    if (found == fields.end()) {
        throw std::out_of_range("no such widget");
    }
    return *found;
}

// Applies one edit that must be refused and hands back the exception for its code and message to
// be checked. If the edit goes through, the failure is recorded but the test runs on, so an empty
// exception is returned. Exceptions of other types pass through to the test.
PdfException FillError(PdfDocument &document, const PdfFieldValueEdit &edit)
{
    try {
        document.Apply({edit});
    } catch (const PdfException &error) {
        return error;
    }
    ADD_FAILURE() << "the fill was accepted";
    return PdfException(PdfError::Unknown, {});
}

// An edit names its widget and sets one of Text, Checked and OptionIndex. The two left empty
// matter as much, because a field refuses an edit that lacks the kind of value it takes.
PdfFieldValueEdit TextEdit(int page, int annotIndex, const QString &text)
{
    return PdfFieldValueEdit {.Page = page, .AnnotIndex = annotIndex, .Text = text, .Checked = {}, .OptionIndex = {}};
}

// The page is fixed at 0, where the committed form has its check box and radio buttons.
PdfFieldValueEdit ToggleEdit(int annotIndex, bool checked)
{
    return PdfFieldValueEdit {.Page = 0, .AnnotIndex = annotIndex, .Text = {}, .Checked = checked, .OptionIndex = {}};
}

// The option is a zero-based index into the field's Options: 2 picks "Oslo" from Paris, Rome,
// Oslo.
PdfFieldValueEdit ChoiceEdit(int annotIndex, int option)
{
    return PdfFieldValueEdit {.Page = 0, .AnnotIndex = annotIndex, .Text = {}, .Checked = {}, .OptionIndex = option};
}

// A one-page form with one list box of count options named "option 0", "option 1", ...
QByteArray LongListPdf(int count)
{
    QByteArray options;
    for (int i = 0; i < count; ++i) {
        options += "(option " + QByteArray::number(i) + ") ";
    }
    TextPage page({QStringLiteral("Long list")});
    // With one page, TextPdf numbers the extra objects from 6, which is why the widget is 6 0 R
    // here and in /Fields, and why it names its page as 4 0 R. Adding a page or an object in front
    // would shift these references.
    page.PageExtra = "/Annots [6 0 R]";
    return TextPdf({page}, "/AcroForm << /Fields [6 0 R] >>",
        {"<< /Type /Annot /Subtype /Widget /FT /Ch /T (long) /Rect [100 100 300 300] /P 4 0 R /Opt [" + options
            + "] >>"});
}

// Saves the document to path, in full or as an incremental update.
void SaveTo(const PdfDocument &document, const QString &path, bool incremental)
{
    // Opening for writing truncates, so the same path can be reused. A failed ASSERT leaves this
    // helper only; the calling test goes on.
    QFile output(path);
    ASSERT_TRUE(output.open(QIODevice::WriteOnly));
    document.Save(output, false, incremental);
}

class PdfDocumentFormsTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so files written here cannot meet
    // those of another test, and the directory is removed afterwards.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PdfDocumentFormsTest, ReadsEveryWidgetInPageAndAnnotationOrder)
{
    // The document is gone at the end of this statement, so the fields read from it must stand on
    // their own.
    const std::vector<PdfFormField> fields = PdfDocument::Open(EveryFieldType())->GetFormFields();
    struct Expected {
        int Page;
        int AnnotIndex;
        const char *Name;
        PdfFieldType Type;
        const char *Value;
    };
    // The link at annotation 0 is no widget, so the first page starts at 1. Both radio buttons
    // report the value of their group, "Red"; which of them is on shows only in Checked.
    const Expected expected[] = {
        {0, 1, "name", PdfFieldType::Text, "Ann"},
        {0, 2, "agree", PdfFieldType::CheckBox, "Yes"},
        {0, 3, "colour", PdfFieldType::RadioButton, "Red"},
        {0, 4, "colour", PdfFieldType::RadioButton, "Red"},
        {0, 5, "city", PdfFieldType::ComboBox, "Rome"},
        {0, 6, "langs", PdfFieldType::ListBox, "Fortran"},
        {0, 7, "id", PdfFieldType::Text, "X-1"},
        {0, 8, "send", PdfFieldType::PushButton, ""},
        {0, 9, "sig", PdfFieldType::Signature, ""},
        {1, 0, "notes", PdfFieldType::Text, ""},
        {1, 1, "pin", PdfFieldType::Text, ""},
    };
    // A different count must stop the test here, because the loop indexes both lists with the same
    // i.
    ASSERT_EQ(fields.size(), std::size(expected));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(expected[i].Name);
        EXPECT_EQ(fields[i].Page, expected[i].Page);
        EXPECT_EQ(fields[i].AnnotIndex, expected[i].AnnotIndex);
        EXPECT_EQ(fields[i].Name, QString::fromLatin1(expected[i].Name));
        EXPECT_EQ(fields[i].Type, expected[i].Type);
        EXPECT_EQ(fields[i].Value, QString::fromLatin1(expected[i].Value));
    }

    const PdfFormField &name = Widget(fields, 1);
    EXPECT_EQ(name.Tooltip, QStringLiteral("Your name"));
    EXPECT_TRUE(name.Required);
    // Coordinates are in PDF points with the origin at the bottom left, so Top is the larger
    // number: this field is 200 wide and 20 high.
    EXPECT_EQ((std::vector<double> {name.Left, name.Bottom, name.Right, name.Top}),
        (std::vector<double> {150, 690, 350, 710}));
    EXPECT_TRUE(Widget(fields, 2).Checked);
    EXPECT_EQ(Widget(fields, 2).ExportValue, QStringLiteral("Yes"));
    EXPECT_TRUE(Widget(fields, 3).Checked);
    // Blue is off although its Value reads "Red", and its ExportValue stays "Blue", the value the
    // group would take if it were on.
    EXPECT_FALSE(Widget(fields, 4).Checked);
    EXPECT_EQ(Widget(fields, 4).ExportValue, QStringLiteral("Blue"));
    const PdfFormField &city = Widget(fields, 5);
    EXPECT_EQ(city.Options, (QStringList {QStringLiteral("Paris"), QStringLiteral("Rome"), QStringLiteral("Oslo")}));
    // Selected holds indexes and not labels: 1 is "Rome", the same choice that Value gives as
    // text.
    EXPECT_EQ(city.Selected, std::vector<int> {1});
    EXPECT_TRUE(city.Editable);
    EXPECT_TRUE(Widget(fields, 6).MultiSelect);
    EXPECT_TRUE(Widget(fields, 7).ReadOnly);
    EXPECT_TRUE(Widget(fields, 0, 1).Multiline);
    EXPECT_TRUE(Widget(fields, 1, 1).Password);
    EXPECT_TRUE(Widget(fields, 8).ExportValue.isEmpty()) << "only toggles read an export value";
}

TEST_F(PdfDocumentFormsTest, ReadsOnePageAndRefusesAPageOutsideTheDocument)
{
    const auto document = PdfDocument::Open(EveryFieldType());
    const std::vector<PdfFormField> second = document->GetFormFields(1);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].Name, QStringLiteral("notes"));
    // These are the nearest indexes outside the two pages, 0 and 1.
    for (const int page : {-1, 2}) {
        try {
            (void)document->GetFormFields(page);
            ADD_FAILURE() << "page " << page << " was read";
        } catch (const PdfException &error) {
            EXPECT_EQ(error.Error(), PdfError::PageNotFound);
            // The message counts pages from one, so index 2 is reported as page 3 and index -1 as
            // page 0.
            EXPECT_EQ(error.Message(), QStringLiteral("Page %1 does not exist.").arg(page + 1));
        }
    }
}

TEST_F(PdfDocumentFormsTest, ADocumentWithoutAFormHasNoFieldsAndCannotBeFilled)
{
    const auto document = PdfDocument::OpenBytes(TextPdf({TextPage({QStringLiteral("No form")})}));
    EXPECT_TRUE(document->GetFormFields().empty());
    EXPECT_TRUE(document->GetFormFields(7).empty()) << "the form is looked for before the page";
    // Reading a document without a form gives an empty list, but filling it is an error.
    const PdfException error = FillError(*document, TextEdit(0, 0, QStringLiteral("x")));
    EXPECT_EQ(error.Error(), PdfError::Unknown);
    EXPECT_EQ(error.Message(), QStringLiteral("This document has no form."));
}

TEST_F(PdfDocumentFormsTest, FillsEveryKindOfFieldAndTheSavedFileKeepsTheValues)
{
    const auto document = PdfDocument::Open(EveryFieldType());
    // One Apply call carries edits for both pages and for every kind of field that can be filled.
    // Turning on button 4, Blue, is enough to switch the group; there is no edit for button 3,
    // Red.
    document->Apply({
        TextEdit(0, 1, QStringLiteral("Zoë Quill")),
        ToggleEdit(2, false),
        ToggleEdit(4, true),
        ChoiceEdit(5, 2),
        ChoiceEdit(6, 2),
        TextEdit(1, 0, QStringLiteral("a\r\nb\nc")),
        TextEdit(1, 1, QStringLiteral("1234")),
    });
    const QString saved = SaveChecked(*document, m_dir, QStringLiteral("filled.pdf"));

    // The values are read from a newly opened copy, so one that was set in memory but not written
    // would show up here.
    const std::vector<PdfFormField> fields = PdfDocument::Open(saved)->GetFormFields();
    EXPECT_EQ(Widget(fields, 1).Value, QStringLiteral("Zoë Quill"));
    EXPECT_FALSE(Widget(fields, 2).Checked);
    EXPECT_FALSE(Widget(fields, 3).Checked) << "the other button of the group went off";
    EXPECT_TRUE(Widget(fields, 4).Checked);
    EXPECT_EQ(Widget(fields, 4).Value, QStringLiteral("Blue"));
    EXPECT_EQ(Widget(fields, 5).Value, QStringLiteral("Oslo"));
    // "Fortran", index 1, was selected before the fill. Choosing index 2 keeps it, where a combo
    // box would have replaced its value.
    EXPECT_EQ(Widget(fields, 6).Selected, (std::vector<int> {1, 2})) << "a multi-select list adds the choice";
    // Each line break reaches the field once (entered as CR, which the form layer stores as CR LF).
    EXPECT_EQ(Widget(fields, 0, 1).Value, QStringLiteral("a\r\nb\r\nc"));
    EXPECT_EQ(Widget(fields, 1, 1).Value, QStringLiteral("1234"));
}

TEST_F(PdfDocumentFormsTest, TypesIntoAComboBoxWhateverItHeldBefore)
{
    struct Case {
        const char *Name;
        QByteArray Before; // the field's /V entry
        QString Text;
    };
    // The starting values cover no value, one from the list and one outside it, since each may
    // leave the box in a different state. The new text must replace the old: "Rome" followed by
    // "Lima" has to read "Lima" and not a mix of the two.
    const Case cases[] = {
        {"EmptyToCustom", {}, QStringLiteral("Lima")},
        {"ChoiceToCustom", "/V (Rome)", QStringLiteral("Lima")},
        {"CustomToCustom", "/V (Elsewhere)", QStringLiteral("Lima")},
        {"ChoiceToAnotherChoice", "/V (Rome)", QStringLiteral("Paris")},
        {"ChoiceToGreek", "/V (Rome)", QStringLiteral("Ωμέγα")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TextPage page({QStringLiteral("Combo")});
        page.PageExtra = "/Annots [6 0 R]";
        // The field flags 393216 are 131072 for a combo box plus 262144 for one that accepts typed
        // text. Without the second, values outside /Opt such as "Lima" could not be entered. /Helv
        // in /DA resolves through /DR to the page's font, object 3.
        const QByteArray pdf = TextPdf({page}, "/AcroForm << /Fields [6 0 R] /DR << /Font << /Helv 3 0 R >> >> >>",
            {"<< /Type /Annot /Subtype /Widget /FT /Ch /Ff 393216 /T (c) /Rect [100 100 300 120] /P 4 0 R "
             "/DA (/Helv 12 Tf 0 g) /Opt [(Paris) (Rome)] "
                + c.Before + " >>"});
        const auto document = PdfDocument::OpenBytes(pdf);
        document->Apply({TextEdit(0, 0, c.Text)});
        EXPECT_EQ(document->GetFormFields(0).at(0).Value, c.Text);
    }
}

TEST_F(PdfDocumentFormsTest, LeavesAToggleAloneWhenItIsAlreadyInTheWantedState)
{
    const auto document = PdfDocument::Open(EveryFieldType());
    // Each edit asks for the state the widget already has: the check box and Red are on, Blue is
    // off.
    document->Apply({ToggleEdit(2, true), ToggleEdit(3, true), ToggleEdit(4, false)});
    const std::vector<PdfFormField> fields = document->GetFormFields(0);
    EXPECT_TRUE(Widget(fields, 2).Checked) << "a click would have turned the check box off";
    EXPECT_TRUE(Widget(fields, 3).Checked);
    EXPECT_FALSE(Widget(fields, 4).Checked);
}

TEST_F(PdfDocumentFormsTest, RefusesFillsTheFieldCannotTake)
{
    struct Case {
        const char *Name;
        PdfFieldValueEdit Edit;
        const char *Message;
    };
    const QString text = QStringLiteral("x");
    // Index 0 is the link, and 10 is one past the last annotation. The read-only field gets text,
    // a value its type would accept, so the refusal can only come from the flag. The list has
    // three options, which makes -1 and 3 the nearest indexes outside it. The remaining cases pair
    // a field with the wrong kind of value, or use a field that takes none.
    const Case cases[] = {
        {"NotAWidget", TextEdit(0, 0, text), "The form field was not found."},
        {"NoSuchAnnotation", TextEdit(0, 10, text), "The form field was not found."},
        {"NegativeIndex", TextEdit(0, -1, text), "The form field was not found."},
        {"ReadOnly", TextEdit(0, 7, text), "This field is read-only."},
        {"OptionBelowTheList", ChoiceEdit(5, -1), "That choice is not in the list."},
        {"OptionPastTheList", ChoiceEdit(6, 3), "That choice is not in the list."},
        {"ListBoxWithText", TextEdit(0, 6, text), "This field cannot be filled that way."},
        {"TextWithoutText", ToggleEdit(1, true), "This field cannot be filled that way."},
        {"ToggleWithText", TextEdit(0, 2, text), "This field cannot be filled that way."},
        {"PushButton", ToggleEdit(8, true), "This field cannot be filled that way."},
        {"Signature", TextEdit(0, 9, text), "This field cannot be filled that way."},
    };
    // All cases share one document, so each refusal must also leave it fit for the next edit.
    const auto document = PdfDocument::Open(EveryFieldType());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const PdfException error = FillError(*document, c.Edit);
        EXPECT_EQ(error.Error(), PdfError::Unknown);
        EXPECT_EQ(error.Message(), QString::fromLatin1(c.Message));
    }
    // A refused edit must change nothing: the fields still hold the values from the file.
    const std::vector<PdfFormField> fields = document->GetFormFields(0);
    EXPECT_EQ(Widget(fields, 1).Value, QStringLiteral("Ann"));
    EXPECT_EQ(Widget(fields, 7).Value, QStringLiteral("X-1"));
    EXPECT_EQ(Widget(fields, 5).Value, QStringLiteral("Rome"));
}

TEST_F(PdfDocumentFormsTest, ReadsAtMostTenThousandOptionLabels)
{
    // The list is 2000 options over the limit. The first 10000 are kept in order, so the last
    // label read is number 9999, and the longer list is cut without an error.
    const std::vector<PdfFormField> fields = PdfDocument::OpenBytes(LongListPdf(12000))->GetFormFields();
    ASSERT_EQ(fields.size(), 1u);
    ASSERT_EQ(fields[0].Options.size(), 10000);
    EXPECT_EQ(fields[0].Options.back(), QStringLiteral("option 9999"));
}

namespace {

// Flattening holds on every kind of source: as written, with an inherited media box on a turned page, and
// encrypted under an open password.
class PdfDocumentFlattenTest : public ::testing::TestWithParam<SourceVariant>
{
protected:
    QTemporaryDir m_dir;

    // The same bytes are turned into the variant under test before opening. GetParam has a value
    // only inside a parameterized test, so these helpers cannot move to the plain fixture.
    std::unique_ptr<PdfDocument> Open(const QByteArray &pdf) { return OpenVariant(m_dir, pdf, GetParam()); }

    // Saves the document, checks it with qpdf and poppler, and returns its path.
    QString SaveSound(const PdfDocument &document, const QString &name)
    {
        // Both checkers get the variant's password, because the saved copy of an encrypted source
        // still needs one to be read.
        const QString path = SaveDocument(document, m_dir, name);
        ExpectQpdfCheckPasses(path, GetParam().Password);
        EXPECT_EQ(PopplerWarnings(path, GetParam().Password), QString());
        return path;
    }

    // Pages count from one here, as pdftotext does, while edits count from zero: flattening page 0
    // is checked with PageText(path, 1).
    QString PageText(const QString &path, int page) { return PdfToText(path, page, GetParam().Password); }
};

// A file that does not open records a failure and gives empty bytes, so the caller still runs on.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

} // namespace

TEST_P(PdfDocumentFlattenTest, FlatteningTurnsFilledFieldsIntoPageContent)
{
    const auto document = Open(FileBytes(EveryFieldType()));
    // The fills stand before the flattening in the same list. Flattening removes the widgets, so a
    // fill placed after it would have no field to go to.
    document->Apply({TextEdit(0, 1, QStringLiteral("Zoe Quill")), ChoiceEdit(5, 2),
        TextEdit(1, 0, QStringLiteral("Second page note")), PdfFlattenEdit {.Pages = {0, 1}}});
    const QString saved = SaveSound(*document, QStringLiteral("flat.pdf"));

    // An encrypted variant keeps its password through the save, so the copy is opened with it.
    EXPECT_TRUE(PdfDocument::Open(saved, GetParam().OpenPassword())->GetFormFields().empty())
        << "no widget is left on the pages";
    const QString first = PageText(saved, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("Zoe Quill"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Oslo"))) << first.toStdString();
    EXPECT_TRUE(PageText(saved, 2).contains(QStringLiteral("Second page note")));
}

TEST_P(PdfDocumentFlattenTest, FlatteningAPageWithNothingToFlattenSucceeds)
{
    const auto document = Open(TextPdf({TextPage({QStringLiteral("Plain")})}));
    // Filling a document without a form is refused, but flattening one is not: the page must come
    // through with its text in place.
    document->Apply({PdfFlattenEdit {.Pages = {0}}});
    const QString saved = SaveSound(*document, QStringLiteral("plain.pdf"));
    EXPECT_TRUE(PageText(saved, 1).contains(QStringLiteral("Plain")));
}

TEST_P(PdfDocumentFlattenTest, FlatteningAPageWithoutContentObjectsWritesValidContent)
{
    // The page draws nothing but its field; saved once by the engine, its empty content is compressed.
    const QByteArray pdf = BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] /NeedAppearances true >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [5 0 R] >>",
        StreamObject({}, {}),
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Flat value) /DA (/Helv 12 Tf 0 g) "
        "/Rect [100 100 300 130] /P 3 0 R >>",
    });
    // Two saves are needed. This first one produces the compressed empty content, and the copy
    // opened from it is the document that gets flattened.
    const QByteArray resaved = SavedBytes(*Open(pdf));
    const auto document = PdfDocument::OpenBytes(resaved, GetParam().OpenPassword());
    document->Apply({PdfFlattenEdit {.Pages = {0}}});
    const QString saved = SaveSound(*document, QStringLiteral("flat.pdf"));
    EXPECT_TRUE(PageText(saved, 1).contains(QStringLiteral("Flat value")));
}

// Each flattening test runs once per variant, named after it. GoogleTest needs those names to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Sources, PdfDocumentFlattenTest, ::testing::ValuesIn(SourceVariants()),
    [](const ::testing::TestParamInfo<SourceVariant> &info) { return std::string(info.param.Name); });

TEST_F(PdfDocumentFormsTest, AFilledFormSavesAsOneIncrementalUpdate)
{
    const QString source = EveryFieldType();
    const auto document = PdfDocument::Open(source);
    document->Apply({TextEdit(0, 1, QStringLiteral("Appended"))});
    const QString saved = m_dir.filePath(QStringLiteral("update.pdf"));
    SaveTo(*document, saved, true);
    QFile original(source);
    QFile updated(saved);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    ASSERT_TRUE(updated.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    // An incremental update appends the changed objects behind the old file, so the new file must
    // begin with every byte of the old one.
    EXPECT_TRUE(updated.readAll().startsWith(before)) << "the original bytes stay in front";
    ExpectQpdfCheckPasses(saved);
    // Reopening shows that the appended revision wins over the old value, which is still in the
    // file.
    EXPECT_EQ(Widget(PdfDocument::Open(saved)->GetFormFields(0), 1).Value, QStringLiteral("Appended"));
}

namespace {

// A hybrid form: one text field "name" holding "Old value", whose XFA datasets hold the same.
QByteArray HybridFormPdf()
{
    const QByteArray datasets = "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data>"
                                "<form><name>Old value</name></form></xfa:data></xfa:datasets>";
    TextPage page({QStringLiteral("Hybrid form")});
    page.PageExtra = "/Annots [6 0 R]";
    // The extra objects take numbers 6 and 7 in list order: the widget, then the XFA stream that
    // /XFA points to. /Length is computed from the XML, so the XML can be edited without breaking
    // the stream.
    return TextPdf({page}, "/AcroForm << /Fields [6 0 R] /XFA [(datasets) 7 0 R] >>",
        {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Old value) /Rect [100 600 300 620] /P 4 0 R >>",
            "<< /Length " + QByteArray::number(datasets.size()) + " >>\nstream\n" + datasets + "\nendstream"});
}

// What qpdf keeps of a saved file when it rewrites it from its newest revision, streams uncompressed.
QByteArray NewestRevision(const QTemporaryDir &dir, const QString &saved)
{
    const QString expanded = dir.filePath(QStringLiteral("expanded.pdf"));
    // An incremental save keeps the old revision in the file, so a search of the raw bytes would
    // still find the dropped XFA. qpdf writes just the objects reachable from the newest trailer,
    // and these options leave them as plain text that can be searched.
    const ProgramResult result = RunProgram(QStringLiteral("qpdf"),
        {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), saved, expanded});
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    QFile file(expanded);
    // A file that cannot be opened gives empty bytes, in which no search finds anything. The exit
    // code check above is what reports a failed rewrite.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Filling a field of a hybrid form leaves the XFA datasets behind with the old value, which XFA readers
// show: the saved file drops the XFA, in a full save and in an incremental one. A save without a fill
// keeps it.
TEST_F(PdfDocumentFormsTest, AFilledHybridFormLosesItsStaleXfa)
{
    const QString source = WriteTestFile(m_dir, QStringLiteral("hybrid.pdf"), HybridFormPdf());
    for (const bool incremental : {false, true}) {
        SCOPED_TRACE(incremental ? "incremental" : "full");
        // Each round opens the source again, as a filled document would carry the first round's
        // change into the second.
        const auto document = PdfDocument::Open(source);
        document->Apply({TextEdit(0, 0, QStringLiteral("New value"))});
        const QString saved = m_dir.filePath(QStringLiteral("filled.pdf"));
        SaveTo(*document, saved, incremental);
        ExpectQpdfCheckPasses(saved);
        const QByteArray newest = NewestRevision(m_dir, saved);
        EXPECT_FALSE(newest.contains("/XFA"));
        EXPECT_FALSE(newest.contains("xfa:datasets"));
        EXPECT_EQ(Widget(PdfDocument::Open(saved)->GetFormFields(0), 0).Value, QStringLiteral("New value"));
    }
    // This is the counter-check: with no fill the entry stays, which also proves that the search
    // can find /XFA when it is there.
    const auto untouched = PdfDocument::Open(source);
    const QString kept = SaveChecked(*untouched, m_dir, QStringLiteral("kept.pdf"));
    EXPECT_TRUE(NewestRevision(m_dir, kept).contains("/XFA"));
}

// A value in any script keeps every character: the saved appearance draws it from embedded subset fonts,
// so poppler shows it exactly after qpdf flattens the field, and so does our own flattening of the saved file.
TEST_F(PdfDocumentFormsTest, ATypedValueInAnyScriptIsShownExactlyWithEmbeddedFonts)
{
    // Latin, Greek and Chinese characters in one value call for more than one font, so the test
    // looks for two faces in the saved file.
    const QString value = QStringLiteral("Imported Ωmega 中文");
    const auto document = PdfDocument::Open(EveryFieldType());
    document->Apply({TextEdit(0, 1, value)});
    const QString saved = SaveChecked(*document, m_dir, QStringLiteral("typed.pdf"));
    EXPECT_EQ(Widget(PdfDocument::Open(saved)->GetFormFields(0), 1).Value, value);

    const ProgramResult fonts = RunProgram(QStringLiteral("pdffonts"), {saved});
    for (const char *face : {"DejaVuSans", "WenQuanYi"}) {
        // A subset font has a tag of six capitals and a plus sign before its name, as in
        // ABCDEF+DejaVuSans. The two "yes" columns side by side are what pdffonts prints for
        // embedded and subset.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("[A-Z]{6}\\+%1\\S* .* yes yes").arg(QLatin1String(face)))
                        .match(fonts.Output)
                        .hasMatch())
            << face << "\n" << fonts.Output.toStdString();
    }
    const QString flattenedByQpdf = m_dir.filePath(QStringLiteral("qpdf-flat.pdf"));
    // qpdf moves the appearance stored in the file into the page and typesets nothing itself, so
    // this copy shows what the save wrote. The engine's own flattening is checked on a reopened
    // file further down.
    const ProgramResult flatten = RunProgram(
        QStringLiteral("qpdf"), {QStringLiteral("--flatten-annotations=all"), saved, flattenedByQpdf});
    ASSERT_EQ(flatten.ExitCode, 0) << flatten.Output.toStdString();
    const auto reopened = PdfDocument::Open(saved);
    reopened->Apply({PdfFlattenEdit {.Pages = {0}}});
    const QString flattenedHere = SaveChecked(*reopened, m_dir, QStringLiteral("flat.pdf"));
    // Both copies must give the value as one unbroken string, so a missing glyph or a wrong
    // character mapping in either fails here.
    for (const QString &flat : {flattenedByQpdf, flattenedHere}) {
        const ProgramResult text = RunProgram(QStringLiteral("pdftotext"), {flat, QStringLiteral("-")});
        EXPECT_TRUE(text.Output.contains(value)) << flat.toStdString() << "\n" << text.Output.toStdString();
    }
}

// A field shown by two widgets (one field, two kids) gets the typeset value in both, so a flattened copy
// shows every character twice.
TEST_F(PdfDocumentFormsTest, ATypedValueIsTypesetInEveryWidgetOfItsField)
{
    TextPage page({QStringLiteral("Twice")});
    page.PageExtra = "/Annots [7 0 R 8 0 R]";
    // Object 6 is the field, with its type and name, and objects 7 and 8 are its widgets. They
    // take /FT from that parent and the default appearance from the form, while the page lists the
    // widgets and the form lists the field.
    const QByteArray form = TextPdf({page},
        "/AcroForm << /Fields [6 0 R] /DR << /Font << /Helv 3 0 R >> >> /DA (/Helv 12 Tf 0 g) >>",
        {"<< /FT /Tx /T (name) /Kids [7 0 R 8 0 R] >>",
            "<< /Type /Annot /Subtype /Widget /Parent 6 0 R /P 4 0 R /Rect [100 600 300 620] /F 4 >>",
            "<< /Type /Annot /Subtype /Widget /Parent 6 0 R /P 4 0 R /Rect [100 500 300 520] /F 4 >>"});
    const QString value = QStringLiteral("Ωmega 中文");
    const auto document = PdfDocument::OpenBytes(form);
    // The list has one entry per widget, so this single field counts twice.
    ASSERT_EQ(document->GetFormFields(0).size(), 2u);
    // Only the first widget is named in the edit. The second must follow because the value belongs
    // to the field they share.
    document->Apply({TextEdit(0, 0, value)});
    const QString saved = SaveChecked(*document, m_dir, QStringLiteral("twice.pdf"));

    const QString flat = m_dir.filePath(QStringLiteral("twice-flat.pdf"));
    const ProgramResult flatten
        = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--flatten-annotations=all"), saved, flat});
    ASSERT_EQ(flatten.ExitCode, 0) << flatten.Output.toStdString();
    const QString text = RunProgram(QStringLiteral("pdftotext"), {flat, QStringLiteral("-")}).Output;
    // Each widget adds the value to the page once. A count of 1 would mean that one of them kept
    // an empty appearance.
    EXPECT_EQ(text.count(value), 2) << text.toStdString();
}

TEST_F(PdfDocumentFormsTest, ADisposedDocumentRefusesFormOperationsInsteadOfLookingFormless)
{
    const auto document = PdfDocument::Open(EveryFieldType());
    // The page has ten annotations, one of them the link, so nine fields are expected. This read
    // also shows that the form was there before the document was disposed.
    EXPECT_EQ(document->GetFormFields(0).size(), 9u);
    document->Dispose();
    // The disposed state must be checked before the form is looked for; otherwise the call would
    // return an empty list, as for a document without a form.
    EXPECT_THROW((void)document->GetFormFields(), quorin::core::ObjectDisposedException);
    EXPECT_THROW(document->Apply({TextEdit(0, 1, QStringLiteral("x"))}), quorin::core::ObjectDisposedException);
}

// The whole life of a form made by the program: designed on the engine's own writer (one revision per
// field), reopened by PDFium, filled, read back as JSON, then flattened.
TEST_F(PdfDocumentFormsTest, AFormDesignedByTheEditorFillsExportsAndFlattens)
{
    const auto spec = [](PdfFieldType type, const char *name, PdfRect rect) {
        writing::PdfFieldSpec field;
        field.Name = QString::fromLatin1(name);
        field.Type = type;
        field.Rect = rect;
        return field;
    };
    writing::PdfFieldSpec check = spec(PdfFieldType::CheckBox, "agree", {100, 650, 116, 666});
    check.ExportValue = QStringLiteral("Sure");
    // The two buttons share the name "colour", which makes them one group. Their export values
    // tell them apart and become the value of the group.
    writing::PdfFieldSpec red = spec(PdfFieldType::RadioButton, "colour", {100, 600, 116, 616});
    red.ExportValue = QStringLiteral("Red");
    writing::PdfFieldSpec blue = spec(PdfFieldType::RadioButton, "colour", {130, 600, 146, 616});
    blue.ExportValue = QStringLiteral("Blue");
    writing::PdfFieldSpec combo = spec(PdfFieldType::ComboBox, "city", {100, 550, 300, 570});
    combo.Options = QStringList {QStringLiteral("Paris"), QStringLiteral("Rome")};
    writing::PdfFieldSpec list = spec(PdfFieldType::ListBox, "langs", {100, 450, 300, 530});
    list.Options = QStringList {QStringLiteral("Cobol"), QStringLiteral("Fortran")};
    // The order counts: the checks below use positions in this list, such as 2 for Red, 3 for
    // Blue, 4 for the combo box and 5 for the list box.
    const std::vector<writing::PdfFieldSpec> specs {spec(PdfFieldType::Text, "name", {100, 700, 300, 720}), check, red,
        blue, combo, list, spec(PdfFieldType::Signature, "sig", {300, 100, 500, 150})};
    std::vector<PdfPageEdit> design;
    for (const writing::PdfFieldSpec &field : specs) {
        design.push_back(writing::PdfFieldCreateEdit {field});
    }
    const QByteArray designed = formdesign::Designed(formdesign::PlainPage(), design);

    const auto document = PdfDocument::OpenBytes(designed);
    const std::vector<PdfFormField> before = document->GetFormFields();
    // The later checks index into both lists, so the test must stop here if a field is missing.
    ASSERT_EQ(before.size(), specs.size());
    for (std::size_t i = 0; i < specs.size(); ++i) {
        EXPECT_EQ(before[i].Name, specs[i].Name);
        EXPECT_EQ(before[i].Type, specs[i].Type);
    }
    EXPECT_EQ(before[2].ExportValue, QStringLiteral("Red"));
    // Looks up an annotation index by field name and gives the first match, so the name must be
    // one from specs. For "colour" that would be Red, which is why the edit for Blue uses
    // before[3] instead.
    const auto at = [&](const char *name) {
        const auto found = std::find_if(
            before.begin(), before.end(), [&](const PdfFormField &field) { return field.Name == QLatin1String(name); });
        return found->AnnotIndex;
    };
    document->Apply({TextEdit(0, at("name"), QStringLiteral("Ada Lovelace")), ToggleEdit(at("agree"), true),
        ToggleEdit(before[3].AnnotIndex, true), ChoiceEdit(at("city"), 1), ChoiceEdit(at("langs"), 1)});

    const std::vector<PdfFormField> filled = document->GetFormFields();
    const QString json = PdfFormJson::ToJson(filled);
    // The round trip must give equal fields, so a member that takes part in the comparison has to
    // be both written and read by PdfFormJson.
    EXPECT_EQ(PdfFormJson::ListFromJson(json), filled);
    EXPECT_TRUE(json.contains(QStringLiteral("\"value\":\"Ada Lovelace\""))) << json.toStdString();
    // The search needs these three keys side by side in this order. Red has the same group value,
    // but its own export value, so the match belongs to Blue.
    EXPECT_TRUE(json.contains(QStringLiteral("\"value\":\"Blue\",\"exportValue\":\"Blue\",\"checked\":true")))
        << json.toStdString();
    EXPECT_EQ(filled[1].Checked, true);
    EXPECT_EQ(filled[4].Value, QStringLiteral("Rome"));
    EXPECT_EQ(filled[5].Selected, std::vector<int> {1});

    // Flattening is a separate step here, after the fields were read and exported, because it
    // leaves no fields to read.
    document->Apply({PdfFlattenEdit {.Pages = {0}}});
    const QString flat = SaveChecked(*document, m_dir, QStringLiteral("designed-flat.pdf"));
    EXPECT_TRUE(PdfDocument::Open(flat)->GetFormFields().empty());
    const QString text = PdfToText(flat, 1);
    // "Application form" is in none of the specs: it comes from the starting page and shows that
    // the page's own text survives. The check box and the radio buttons draw marks and not words,
    // so their values are not searched for.
    for (const char *value : {"Application form", "Ada Lovelace", "Rome", "Fortran"}) {
        EXPECT_TRUE(text.contains(QString::fromLatin1(value))) << value << " in " << text.toStdString();
    }
}
