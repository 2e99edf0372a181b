/*
 * Builds a one-page PDF form in memory, sends it through ComposePdf with redaction, flattening and
 * hidden-data edits, and judges the resulting bytes with qpdf, pdfinfo and pdftotext rather than
 * with the engine's own reader. TestForm designs the plain fields and hands them to Completed,
 * which uses TopField, Look and ParentTextField to add the looks and parent-held values the edits
 * must later remove or keep. The tests save the form and the result in a temporary directory,
 * because the tools and PdfDocument::Open work on paths. The machine that runs them needs those
 * three programs.
 */
#include "engine/worker/PdfComposePipeline.h"

#include "engine/PdfDocument.h"
#include "engine/forms/design/PdfFormEditor.h"
#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfUpdate.h"
#include "platform/core/Json.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace quorin::pdfengine::worker {
namespace {

using namespace writing;
using vellix::testing::RunProgram;

// Where each widget of the test form sits on its page of 612 x 792 points; each is redacted on its own.
const PdfRect nameRect {72, 700, 272, 720};
// The rows are 20 points apart or more (Town ends at 680, Name starts at 700) and neighbours in a
// row 28 points, so an area equal to one rectangle touches no other widget. Keep such gaps when
// adding a field.
const PdfRect townRect {72, 660, 272, 680};
const PdfRect alphaRect {72, 600, 92, 620};
const PdfRect betaRect {120, 600, 140, 620};
const PdfRect pairLeftRect {72, 540, 172, 560};
const PdfRect pairRightRect {200, 540, 300, 560};
const PdfRect codeRect {72, 480, 272, 500};

// The value goes in without the slash that marks a name in the file: "Beta" here is what the tests
// later search for as "/Beta".
std::shared_ptr<PdfName> Name(const QString &value)
{
    return std::make_shared<PdfName>(value);
}

// Gives the lower-left corner and then the upper-right one, the order of a PDF rectangle.
std::shared_ptr<PdfArray> Rect(const PdfRect &rect)
{
    return std::make_shared<PdfArray>(
        std::vector<PdfObjectPtr> {std::make_shared<PdfNumber>(rect.Left), std::make_shared<PdfNumber>(rect.Bottom),
            std::make_shared<PdfNumber>(rect.Right), std::make_shared<PdfNumber>(rect.Top)});
}

// An appearance dictionary whose normal appearance draws text, so a kept appearance shows in the file.
std::shared_ptr<PdfDictionary> Look(PdfUpdate &update, const QByteArray &text)
{
    // The box is 200 by 20 points, the size of the Name and Code rectangles; the Pair widgets are
    // only 100 wide but use the same one.
    auto form = std::make_shared<PdfDictionary>();
    form->Set(QStringLiteral("Type"), Name(QStringLiteral("XObject")))
        .Set(QStringLiteral("Subtype"), Name(QStringLiteral("Form")))
        .Set(QStringLiteral("BBox"), Rect(PdfRect {0, 0, 200, 20}));
    auto appearances = std::make_shared<PdfDictionary>();
    // The text is placed between the parentheses of a PDF string as it stands, so it must hold no
    // backslash or unbalanced parenthesis. The stream has to be an object of its own, which is why
    // it goes through update.Add.
    appearances->Set(QStringLiteral("N"),
        update.Add(std::make_shared<PdfStream>(form, "BT /Helv 9 Tf 2 5 Td (" + text + ") Tj ET")));
    return appearances;
}

// The top-level field named name, with its object number.
std::pair<qint32, std::shared_ptr<PdfDictionary>> TopField(const PdfFile &file, const QString &name)
{
    const auto form = file.Dict(file.Dict(file.Root())->Get(u"AcroForm"));
    // Only the entries of Fields itself are compared, not their kids, so a widget below a parent
    // is not found by this.
    for (const PdfObjectPtr &item : As<PdfArray>(file.Resolve(form->Get(u"Fields")))->Items()) {
        const auto field = file.Dict(item);
        if (As<PdfString>(field->Get(u"T"))->Decode() == name) {
            // The number comes from the reference in Fields, since the resolved dictionary is not
            // asked for it; Completed needs it to replace the object in place.
            return {As<PdfReference>(item)->Number(), field};
        }
    }
    ADD_FAILURE() << "no field " << name.toStdString();
    return {0, nullptr};
}

// A text field whose value sits on the parent, with one widget per rectangle drawing the given looks;
// the widgets are appended to annotations.
std::shared_ptr<PdfReference> ParentTextField(PdfUpdate &update, const std::shared_ptr<PdfReference> &page,
    const QString &name, const QString &value, const std::vector<std::pair<PdfRect, QByteArray>> &widgets,
    std::vector<PdfObjectPtr> &annotations)
{
    // Type, name and value are set here and not on the widgets, so a reader has to follow Parent
    // to learn them. Removing a widget therefore does not by itself remove the value, which is the
    // case the redaction test is after.
    auto parent = std::make_shared<PdfDictionary>();
    parent->Set(QStringLiteral("FT"), Name(QStringLiteral("Tx")))
        .Set(QStringLiteral("T"), PdfString::Text(name))
        .Set(QStringLiteral("V"), PdfString::Text(value));
    // The reference must exist before the loop, because every widget points back to it through
    // Parent.
    const std::shared_ptr<PdfReference> parentReference = update.Add(parent);
    std::vector<PdfObjectPtr> kids;
    for (const auto &[rect, look] : widgets) {
        auto widget = std::make_shared<PdfDictionary>();
        widget->Set(QStringLiteral("Type"), Name(QStringLiteral("Annot")))
            .Set(QStringLiteral("Subtype"), Name(QStringLiteral("Widget")))
            .Set(QStringLiteral("Rect"), Rect(rect))
            .Set(QStringLiteral("P"), page)
            .Set(QStringLiteral("Parent"), parentReference)
            .Set(QStringLiteral("AP"), Look(update, look));
        kids.push_back(update.Add(widget));
        // The same reference goes into Kids and into the page's annotations, so both lists name
        // one object and not two copies.
        annotations.push_back(kids.back());
    }
    // The parent is written with the update, so its kids can still be set after it was added.
    parent->Set(QStringLiteral("Kids"), std::make_shared<PdfArray>(std::move(kids)));
    return parentReference;
}

// Completes what the field designer cannot make: an appearance showing the value of "Name", the selected
// radio button, and two fields whose values sit on their parents ("Pair" with two widgets, "Code" with one).
QByteArray Completed(const QByteArray &designed)
{
    const PdfFile file(designed);
    PdfUpdate update(file);
    const auto [nameNumber, name] = TopField(file, QStringLiteral("Name"));
    // The change is made on a copy and written under the old object number, so references to the
    // field elsewhere in the file still lead to it.
    auto withLook = name->Copy();
    // The look repeats the field's value, so "Secret Name" now stands in the file twice: as the
    // value and inside a drawing stream. A redaction has to remove both.
    withLook->Set(QStringLiteral("AP"), Look(update, "Secret Name"));
    update.Replace(nameNumber, withLook);

    const auto [choiceNumber, choice] = TopField(file, QStringLiteral("Choice"));
    auto selected = choice->Copy();
    // A selected radio button is recorded in two places: the group's V names the chosen state, and
    // the button's own AS, set below, says which look it shows.
    selected->Set(QStringLiteral("V"), Name(QStringLiteral("Beta")));
    update.Replace(choiceNumber, selected);
    // Beta is taken as the second kid, which relies on TestForm creating Alpha first.
    const auto beta = As<PdfReference>(As<PdfArray>(file.Resolve(choice->Get(u"Kids")))->Items().at(1));
    auto betaOn = file.Dict(beta)->Copy();
    betaOn->Set(QStringLiteral("AS"), Name(QStringLiteral("Beta")));
    update.Replace(beta->Number(), betaOn);

    const std::shared_ptr<PdfReference> page = file.PageReferences().front();
    auto pageWithWidgets = file.Dict(page)->Copy();
    // Starts from the widgets already on the page; ParentTextField appends to this list, so the
    // page keeps the designed fields as well.
    std::vector<PdfObjectPtr> annotations = As<PdfArray>(file.Resolve(pageWithWidgets->Get(u"Annots")))->Items();
    // The entries of a braced list are evaluated from left to right, so the widgets join the page
    // as Pair left, Pair right, Code. The order shows in what WidgetValues returns.
    update.AddFields({
        ParentTextField(update, page, QStringLiteral("Pair"), QStringLiteral("Pair Value"),
            {{pairLeftRect, "Pair left look"}, {pairRightRect, "Pair right look"}}, annotations),
        ParentTextField(update, page, QStringLiteral("Code"), QStringLiteral("Secret Code"),
            {{codeRect, "Secret Code"}}, annotations),
    });
    // The list is moved from here, so both calls of ParentTextField must have run before this
    // line.
    pageWithWidgets->Set(QStringLiteral("Annots"), std::make_shared<PdfArray>(std::move(annotations)));
    update.Replace(page->Number(), pageWithWidgets);
    return update.Write();
}

// A one-page form: the text fields "Name" and "Town" with their own widgets and values, the radio group
// "Choice" (buttons Alpha and Beta, Beta selected), and the parent-valued fields of Completed.
QByteArray TestForm()
{
    // ComposePdf also makes the empty page: no source documents, one blank page in the plan, no
    // edits.
    const QByteArray blank = ComposePdf({}, {PdfPagePlan::BlankPage(612, 792)}, {}).Bytes;
    // One value serves as both the field's value and its export value; for the radio buttons it is
    // the state name, Alpha or Beta.
    const auto field = [](const QString &name, PdfFieldType type, const PdfRect &rect, const QString &value) {
        return PdfFieldCreateEdit {
            PdfFieldSpec {.Name = name, .Type = type, .Page = 0, .Rect = rect, .Value = value, .ExportValue = value}};
    };
    // The two entries named "Choice" become one group with two kids, which Completed then looks up
    // as a single top-level field.
    return Completed(PdfFormEditor::Apply(blank,
        {
            field(QStringLiteral("Name"), PdfFieldType::Text, nameRect, QStringLiteral("Secret Name")),
            field(QStringLiteral("Town"), PdfFieldType::Text, townRect, QStringLiteral("Kept Town")),
            field(QStringLiteral("Choice"), PdfFieldType::RadioButton, alphaRect, QStringLiteral("Alpha")),
            field(QStringLiteral("Choice"), PdfFieldType::RadioButton, betaRect, QStringLiteral("Beta")),
        }));
}

// Runs qpdf and returns its output. A nonzero exit code is recorded as a failure but the test goes
// on; qpdf also exits with 3 for mere warnings, so those fail as well.
QString Checked(const QStringList &arguments)
{
    const auto result = RunProgram(QStringLiteral("qpdf"), arguments);
    EXPECT_EQ(result.ExitCode, 0) << arguments.join(u' ').toStdString() << ": " << result.Output.toStdString();
    return result.Output;
}

// Each widget's field name with the field's value as qpdf reports it, in page order.
std::vector<std::pair<std::string, std::string>> WidgetValues(const QString &path)
{
    const core::Json json = core::Json::parse(
        Checked({QStringLiteral("--json"), QStringLiteral("--json-key=acroform"), path}).toStdString());
    std::vector<std::pair<std::string, std::string>> values;
    for (const core::Json &field : json["acroform"]["fields"]) {
        // The value is kept as JSON text, quotes included. In qpdf's JSON a text string starts
        // with "u:" and a name with a slash, so Town gives "u:Kept Town" and the group gives
        // "/Beta", each within its quotes.
        values.emplace_back(field["fullname"].get<std::string>(), field["value"].dump());
    }
    return values;
}

// Writes bytes to a new file of dir; the file's path, or empty when it could not be written.
QString Saved(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A short write counts as a failure too. The file is closed when it leaves scope, so the
    // caller can hand the path to another program at once.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// Covers four ways a widget can hang on its field: Name is field and widget in one, Alpha is one
// button of a group, the left Pair widget shares its parent with another, and Code's parent has no
// other widget, so the parent must go with it.
TEST(PdfComposePipelineTest, RedactedWidgetsTakeTheirFieldsValuesAndAppearancesOutOfTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString formPath = Saved(dir, QStringLiteral("form.pdf"), TestForm());
    ASSERT_FALSE(formPath.isEmpty());
    // Name, Town, two Choice buttons, two Pair widgets and Code make seven. Checking this first
    // shows that the later absences come from the redaction and not from a badly built form.
    ASSERT_EQ(WidgetValues(formPath).size(), 7u);

    const auto source = PdfDocument::Open(formPath);
    const std::vector<PdfPageEdit> edits {
        PdfRedactEdit {.Page = 0, .Areas = {nameRect, alphaRect, pairLeftRect, codeRect}, .Fill = 0x000000},
    };
    const PdfComposeResult result = ComposePdf({source.get()}, {{0, 0, 0, 0, 0}}, edits);
    const QString path = Saved(dir, QStringLiteral("redacted.pdf"), result.Bytes);
    ASSERT_FALSE(path.isEmpty());

    Checked({QStringLiteral("--check"), path});
    // An incremental update would append a further end marker and leave the earlier objects in the
    // bytes, so a single marker shows the file was written anew.
    EXPECT_EQ(result.Bytes.count("%%EOF"), 1);
    // The fields that keep a widget on the page keep their values; the others are gone.
    EXPECT_EQ(WidgetValues(path),
        (std::vector<std::pair<std::string, std::string>> {
            {"Town", "\"u:Kept Town\""},
            {"Choice", "\"/Beta\""},
            {"Pair", "\"u:Pair Value\""},
        }));
    // Streams are uncompressed and object streams split up, since a plain text search would
    // otherwise miss a string that is still there. The final "-" sends the result to standard
    // output.
    const QString uncompressed
        = Checked({QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), path, QStringLiteral("-")});
    // "Pair left look" must go although the field Pair stays, and "/Alpha" must leave no trace as
    // a state name of the group.
    for (const char *gone : {"Secret Name", "Secret Code", "Pair left look", "/Alpha"}) {
        EXPECT_FALSE(uncompressed.contains(QLatin1String(gone))) << gone;
    }
    // These also prove the search itself works: if the output were unreadable, the check above
    // would pass for the wrong reason.
    for (const char *kept : {"Kept Town", "Pair Value", "Pair right look", "/Beta"}) {
        EXPECT_TRUE(uncompressed.contains(QLatin1String(kept))) << kept;
    }
}

// Two checks belong together here: the form must be gone, and the text its widgets drew must still
// be on the page. Dropping the fields without drawing them would pass the first alone.
TEST(PdfComposePipelineTest, FlatteningEveryWidgetLeavesNoFormBehind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString formPath = Saved(dir, QStringLiteral("form.pdf"), TestForm());
    ASSERT_FALSE(formPath.isEmpty());

    const auto source = PdfDocument::Open(formPath);
    const PdfComposeResult result = ComposePdf({source.get()}, {{0, 0, 0, 0, 0}}, {PdfFlattenEdit {.Pages = {0}}});
    const QString path = Saved(dir, QStringLiteral("flat.pdf"), result.Bytes);
    ASSERT_FALSE(path.isEmpty());

    Checked({QStringLiteral("--check"), path});
    const auto info = RunProgram(QStringLiteral("pdfinfo"), {path});
    // The run of spaces is pdfinfo's column layout and has to match exactly.
    EXPECT_TRUE(info.Output.contains(QStringLiteral("Form:            none"))) << info.Output.toStdString();
    const auto text = RunProgram(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    EXPECT_TRUE(text.Output.contains(QStringLiteral("Secret Name"))) << "the field's look is now page content";
}

// Runs redaction and hidden-data removal in one list on an encrypted source, and expects the
// result to open with the same password and no earlier revision to remain.
TEST(PdfComposePipelineTest, ARedactionOfAFileWithAnOpenPasswordFinishesAndStaysProtected)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plainPath = Saved(dir, QStringLiteral("form.pdf"), TestForm());
    ASSERT_FALSE(plainPath.isEmpty());
    const QString password = QStringLiteral("open sesame");
    const QString formPath = dir.filePath(QStringLiteral("protected.pdf"));
    // After --encrypt come the user password, the owner password and the key length in bits; "--"
    // ends these options, and the output path follows.
    Checked({plainPath, QStringLiteral("--encrypt"), password, QStringLiteral("owner secret"), QStringLiteral("256"),
        QStringLiteral("--"), formPath});

    // Beta is the chosen button: once it is gone, the group's value must not name it.
    const auto source = PdfDocument::Open(formPath, password);
    const PdfComposeResult result = ComposePdf({source.get()}, {{0, 0, 0, 0, 0}},
        {PdfRedactEdit {.Page = 0, .Areas = {nameRect, betaRect}, .Fill = 0x000000}, PdfRemoveHiddenEdit {}});
    const QString path = Saved(dir, QStringLiteral("redacted.pdf"), result.Bytes);
    ASSERT_FALSE(path.isEmpty());

    const QString withPassword = QStringLiteral("--password=") + password;
    Checked({QStringLiteral("--check"), withPassword, path});
    // Exit code 0 means here that a password is needed beyond what was given, which is none. A
    // file without encryption would give 2, so this is more than a check that qpdf ran.
    EXPECT_EQ(RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), path}).ExitCode, 0)
        << "the result needs the password as the source did";
    EXPECT_EQ(result.Bytes.count("%%EOF"), 1);
    // Decrypted as well as uncompressed, because encrypted strings would hide a leftover value
    // from the search.
    const QString uncompressed = Checked({QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"),
        withPassword, QStringLiteral("--decrypt"), path, QStringLiteral("-")});
    // "/Beta" covers the group's value, the button's state and the name of its look at once.
    for (const char *gone : {"Secret Name", "/Beta"}) {
        EXPECT_FALSE(uncompressed.contains(QLatin1String(gone))) << gone;
    }
    EXPECT_TRUE(uncompressed.contains(QLatin1String("Kept Town")));
}

} // namespace
} // namespace quorin::pdfengine::worker
