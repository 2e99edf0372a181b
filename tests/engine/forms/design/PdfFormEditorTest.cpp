/*
 * Runs create, update and delete edits through PdfFormEditor::Apply and checks the PDF objects
 * that result. A typical test builds a Spec, applies it with Designed, reopens the bytes as a
 * PdfFile and compares entries in PDF syntax, with qpdf and PDFium as independent readers. The
 * fixed object numbers rest on the input's next free number and on the order in which the editor
 * appends objects, so a change to that order breaks many tests at once. Edits apply one after
 * another, each seeing the result of the one before. A WidgetIndex is a position in the page's
 * whole annotation array, other annotations included.
 */
#include "engine/forms/design/PdfFormEditor.h"

#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/writing/PdfUpdate.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/PdfCheckers.h"
#include "tests/engine/forms/design/FormDesignTestSupport.h"
#include "tests/engine/writing/WritingTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace quorin::pdfengine {
namespace {

using namespace vellix::testing::formdesign;
using writing::As;
using writing::PdfFieldCreateEdit;
using writing::PdfFieldDeleteEdit;
using writing::PdfFieldSpec;
using writing::PdfFieldType;
using writing::PdfFieldUpdateEdit;
using writing::PdfFile;

// The rectangle is given as left, bottom, right, top in points with y growing upwards, so the
// default is 200 wide and 20 high. Members not set here keep their defaults, which put the field
// on the first page with automatic font size.
PdfFieldSpec Spec(PdfFieldType type, const QString &name, PdfRect rect = {100, 700, 300, 720})
{
    PdfFieldSpec spec;
    spec.Name = name;
    spec.Type = type;
    spec.Rect = rect;
    return spec;
}

PdfPageEdit CreateEdit(const PdfFieldSpec &spec)
{
    return PdfFieldCreateEdit {spec};
}

// Runs the edits and expects them to fail with this code and message.
void ExpectRefused(const QByteArray &pdf, const std::vector<PdfPageEdit> &edits, PdfError error,
                   const QString &message)
{
    try {
        (void)PdfFormEditor::Apply(pdf, edits);
        // This line is reached only if Apply returns. An exception of another type passes the
        // handler below and fails the test as well.
        ADD_FAILURE() << "expected: " << message.toStdString();
    } catch (const PdfException &e) {
        EXPECT_EQ(e.Error(), error);
        EXPECT_EQ(e.Message(), message);
    }
}

// A field with several widgets appears once per widget, so the two-widget field "pair" gives
// "pair", "pair". The comparisons therefore check the number of widgets as well as the names.
std::vector<std::string> FullNames(const core::Json &fields)
{
    std::vector<std::string> names;
    for (const auto &field : fields) {
        names.push_back(field["fullname"].get<std::string>());
    }
    return names;
}

TEST(PdfFormEditorTest, NewTextFieldIsTheNextObjectAndJoinsANewForm)
{
    const QByteArray original = PlainPage();
    // Size is one more than the highest object number, so it is also the number the first new
    // object receives: 6 here, which makes the size 7 afterwards.
    const qint32 next = PdfFile(original).Size();
    const QByteArray result = Designed(original, {CreateEdit(Spec(PdfFieldType::Text, QStringLiteral("Name")))});

    const PdfFile file(result);
    // Just one object may be added. The form dictionary, its font resources and both arrays
    // therefore have to be written directly inside the catalog and the page.
    EXPECT_EQ(file.Size(), next + 1);
    const auto widget = Object(file, next);
    ASSERT_TRUE(widget);
    EXPECT_EQ(Entry(*widget, QStringLiteral("Subtype")), QStringLiteral("/Widget"));
    EXPECT_EQ(Entry(*widget, QStringLiteral("FT")), QStringLiteral("/Tx"));
    EXPECT_EQ(Entry(*widget, QStringLiteral("T")), QStringLiteral("(Name)"));
    EXPECT_EQ(Entry(*widget, QStringLiteral("Rect")), QStringLiteral("[100 700 300 720]"));
    EXPECT_EQ(Entry(*widget, QStringLiteral("DA")), QStringLiteral("(/Helv 0 Tf 0 g)"));
    // Annotation flag 4 is the print bit; without it a viewer leaves the field out when printing.
    EXPECT_EQ(Entry(*widget, QStringLiteral("F")), QStringLiteral("4"));
    // Text fields get no appearance of their own. NeedAppearances, checked below, asks the viewer
    // to draw them.
    EXPECT_EQ(Entry(*widget, QStringLiteral("AP")), QStringLiteral("absent"));
    EXPECT_EQ(Entry(*Object(file, 4), QStringLiteral("Annots")), QStringLiteral("[%1 0 R]").arg(next));

    const auto form = Form(file);
    ASSERT_TRUE(form);
    EXPECT_EQ(Entry(*form, QStringLiteral("Fields")), QStringLiteral("[%1 0 R]").arg(next));
    EXPECT_EQ(Entry(*form, QStringLiteral("NeedAppearances")), QStringLiteral("true"));
    EXPECT_EQ(Entry(*form, QStringLiteral("DA")), QStringLiteral("(/Helv 0 Tf 0 g)"));
    // Text uses Helv and the button marks use ZaDb, so a new form has to offer both names,
    // whichever field type is added first.
    const auto fonts = file.Dict(file.Dict(form->Get(u"DR"))->Get(u"Font"));
    EXPECT_EQ(Entry(*file.Dict(fonts->Get(u"Helv")), QStringLiteral("BaseFont")), QStringLiteral("/Helvetica"));
    EXPECT_EQ(Entry(*file.Dict(fonts->Get(u"ZaDb")), QStringLiteral("BaseFont")), QStringLiteral("/ZapfDingbats"));

    const core::Json fields = QpdfFields(result);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0]["fullname"], "Name");
    EXPECT_EQ(fields[0]["fieldtype"], "/Tx");
    const auto document = PdfDocument::OpenBytes(result);
    EXPECT_TRUE(document->HasForm());
}

// The outcome depends on the kind of edit. When a field is created, an infinite size becomes 0,
// which means automatic; when it is updated, a NaN size leaves the existing one alone, so 12 stays
// 12.
TEST(PdfFormEditorTest, FontSizesThatAreNotNumbersMeanAutomatic)
{
    PdfFieldSpec spec = Spec(PdfFieldType::Text, QStringLiteral("t"));
    spec.FontSize = std::numeric_limits<double>::infinity();
    const QByteArray created = Designed(PlainPage(), {CreateEdit(spec)});
    EXPECT_EQ(Entry(*Object(PdfFile(created), 6), QStringLiteral("DA")), QStringLiteral("(/Helv 0 Tf 0 g)"));

    spec.FontSize = 12;
    PdfFieldSpec change = spec;
    change.FontSize = std::numeric_limits<double>::quiet_NaN();
    // Page 0, index 0 is the widget made by the edit just before, since the plain page starts
    // without annotations.
    const QByteArray changed = Designed(PlainPage(), {CreateEdit(spec), PdfFieldUpdateEdit {0, 0, change}});
    EXPECT_EQ(Entry(*Object(PdfFile(changed), 6), QStringLiteral("DA")), QStringLiteral("(/Helv 12 Tf 0 g)"));
}

TEST(PdfFormEditorTest, TextFieldCarriesItsOptions)
{
    PdfFieldSpec spec = Spec(PdfFieldType::Text, QStringLiteral("Remarks"));
    spec.Multiline = true;
    spec.Required = true;
    spec.FontSize = 10.5;
    spec.Value = QStringLiteral("Gr\u00FC\u00DFe");
    spec.Tooltip = QStringLiteral("Anything else");
    const QByteArray result = Designed(PlainPage(), {CreateEdit(spec)});

    const PdfFile file(result);
    const auto widget = Object(file, 6);
    // 4098 is 4096 for multiline plus 2 for required.
    EXPECT_EQ(Entry(*widget, QStringLiteral("Ff")), QStringLiteral("4098"));
    EXPECT_EQ(Entry(*widget, QStringLiteral("DA")), QStringLiteral("(/Helv 10.5 Tf 0 g)"));
    EXPECT_EQ(Entry(*widget, QStringLiteral("TU")), QStringLiteral("(Anything else)"));
    // The text is compared after decoding because it goes beyond ASCII; the test does not tie the
    // writer to one of the string encodings that PDF allows.
    EXPECT_EQ(As<writing::PdfString>(widget->Get(u"V"))->Decode(), spec.Value);
}

TEST(PdfFormEditorTest, CheckBoxWritesOnAppearanceOffAppearanceAndWidgetInOrder)
{
    PdfFieldSpec spec = Spec(PdfFieldType::CheckBox, QStringLiteral("agree"), {100, 600, 120, 620});
    const QByteArray result = Designed(PlainPage(), {CreateEdit(spec)});

    const PdfFile file(result);
    const auto on = As<writing::PdfStream>(file.Get(6));
    const auto off = As<writing::PdfStream>(file.Get(7));
    const auto widget = Object(file, 8);
    ASSERT_TRUE(on && off && widget);
    // The box is inset by half the line width: a 1-point line around 0.5 to 19.5 covers exactly 0
    // to 20 and is not clipped by the BBox.
    EXPECT_EQ(off->Data(), QByteArray("q 1 1 1 rg 0.55 0.6 0.68 RG 1 w 0.5 0.5 19 19 re b Q\n"));
    EXPECT_EQ(Entry(*off->Dictionary(), QStringLiteral("Resources")), QStringLiteral("absent"));
    EXPECT_EQ(Entry(*off->Dictionary(), QStringLiteral("BBox")), QStringLiteral("[0 0 20 20]"));
    // The on appearance repeats the empty box and then adds the mark, so switching states does not
    // move the frame. In ZapfDingbats the character "4" is a check mark.
    EXPECT_TRUE(on->Data().startsWith(off->Data()));
    EXPECT_TRUE(on->Data().contains("BT /ZaDb 16 Tf ")) << on->Data().toStdString();
    EXPECT_TRUE(on->Data().endsWith(" Td (4) Tj ET Q\n")) << on->Data().toStdString();
    EXPECT_TRUE(file.Dict(file.Dict(on->Dictionary()->Get(u"Resources"))->Get(u"Font"))->Has(u"ZaDb"));

    EXPECT_EQ(Entry(*widget, QStringLiteral("FT")), QStringLiteral("/Btn"));
    // A new box starts unticked. /V holds the value of the field and /AS picks the appearance to
    // show, so the two have to agree.
    EXPECT_EQ(Entry(*widget, QStringLiteral("V")), QStringLiteral("/Off"));
    EXPECT_EQ(Entry(*widget, QStringLiteral("AS")), QStringLiteral("/Off"));
    EXPECT_EQ(Entry(*widget, QStringLiteral("DA")), QStringLiteral("(/ZaDb 0 Tf 0 g)"));
    // The key beside /Off is the on state. It is /Yes because the specification gives no export
    // value.
    EXPECT_EQ(Entry(*widget, QStringLiteral("AP")), QStringLiteral("<</N <</Yes 6 0 R/Off 7 0 R>>>>"));
    EXPECT_EQ(Entry(*file.Dict(widget->Get(u"MK")), QStringLiteral("CA")), QStringLiteral("(4)"));

    const core::Json fields = QpdfFields(result);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0]["ischeckbox"], true);
    EXPECT_TRUE(PdfDocument::OpenBytes(result)->HasForm());
}

// Dark pixels inside a rectangle of a page of 612 x 792 points rendered at one pixel per point.
int DarkPixels(const QByteArray &pdf, const PdfRect &rect)
{
    const auto document = PdfDocument::OpenBytes(pdf);
    const QByteArray bgra = document->RenderBgra(0, 612, 792);
    int dark = 0;
    // PDF counts y upwards and the bitmap counts rows downwards, hence 792 minus the edge. For a
    // box from 600 to 630 the rows run from 164 to 189. The margin of 2 on each side keeps the
    // frame out of the count.
    for (int y = 792 - int(rect.Top) + 2; y < 792 - int(rect.Bottom) - 2; ++y) {
        for (int x = int(rect.Left) + 2; x < int(rect.Right) - 2; ++x) {
            // Rows are taken to follow each other without padding, at 612 pixels of 4 bytes: row
            // 164, column 102 starts at byte (164 * 612 + 102) * 4 = 401880.
            const auto *pixel = reinterpret_cast<const uchar *>(bgra.constData()) + (y * 612 + x) * 4;
            // All three colour channels must be below 80. The frame colour 0.55 0.6 0.68 is
            // roughly 140, 153, 173, so even a stray frame pixel does not count as dark; alpha is
            // ignored.
            dark += pixel[0] < 80 && pixel[1] < 80 && pixel[2] < 80 ? 1 : 0;
        }
    }
    return dark;
}

// Switches a button widget on by its state name, as filling the form would.
QByteArray SwitchedOn(const QByteArray &pdf, qint32 widget, qint32 field, const QString &state)
{
    const PdfFile file(pdf);
    writing::PdfUpdate update(file);
    // Changes go into a copy, which leaves the dictionary held by the parsed file as it was read.
    auto changedWidget = Object(file, widget)->Copy();
    changedWidget->Set(QStringLiteral("AS"), std::make_shared<writing::PdfName>(state));
    update.Replace(widget, changedWidget);
    // For a check box, field and widget are the same object, so both entries must land in one
    // copy. Two separate copies would carry one change each, and replacing the object twice could
    // not keep both. A radio button differs: /AS goes on the widget and /V on its group.
    auto changedField = (field == widget ? changedWidget : Object(file, field)->Copy());
    changedField->Set(QStringLiteral("V"), std::make_shared<writing::PdfName>(state));
    update.Replace(field, changedField);
    return update.Write();
}

TEST(PdfFormEditorTest, PdfiumDrawsTheButtonAppearancesOffAndOn)
{
    const PdfRect box {100, 600, 130, 630};
    const PdfRect dot {150, 600, 180, 630};
    PdfFieldSpec radio = Spec(PdfFieldType::RadioButton, QStringLiteral("r"), dot);
    // This becomes the name of the on state, which is what SwitchedOn has to be given further
    // down.
    radio.ExportValue = QStringLiteral("one");
    // Objects: check box on 6, off 7, widget 8; radio group 9, on 10, off 11, widget 12.
    const QByteArray result =
        Designed(PlainPage(), {CreateEdit(Spec(PdfFieldType::CheckBox, QStringLiteral("c"), box)), CreateEdit(radio)});
    EXPECT_EQ(DarkPixels(result, box), 0);
    EXPECT_EQ(DarkPixels(result, dot), 0);

    // The inner call appends a revision that ticks the check box, where object 8 is both widget
    // and field. The outer call parses that result and selects widget 12 in group 9.
    const QByteArray checked = SwitchedOn(SwitchedOn(result, 8, 8, QStringLiteral("Yes")), 12, 9, QStringLiteral("one"));
    // The counted area is 26 by 26, or 676 pixels. The bound of 40 asks only that a mark is
    // clearly there and leaves room for differences in how the glyph is rendered.
    EXPECT_GT(DarkPixels(checked, box), 40) << "the check mark";
    EXPECT_GT(DarkPixels(checked, dot), 40) << "the dot";
}

// Letters, digits, dash and underscore stay and other characters are dropped, so " A b! " becomes
// Ab. If nothing is left, or the result would be Off, the name falls back to Yes; a second Off
// would make the two states impossible to tell apart.
TEST(PdfFormEditorTest, ExportValueBecomesAPlainOnStateName)
{
    struct Case {
        const char *Name;
        QString ExportValue;
        QString OnState;
    };
    const Case cases[] = {
        {"empty", QString(), QStringLiteral("/Yes")},
        {"Off is reserved", QStringLiteral("Off"), QStringLiteral("/Yes")},
        {"punctuation and spaces dropped", QStringLiteral(" A b! "), QStringLiteral("/Ab")},
        {"dash, underscore and digits kept", QStringLiteral("x-1_2"), QStringLiteral("/x-1_2")},
        {"nothing usable", QStringLiteral("?!"), QStringLiteral("/Yes")},
        {"letters beyond ASCII kept", QStringLiteral("\u00C4\u00DF"), QStringLiteral("/#C3#84#C3#9F")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        PdfFieldSpec spec = Spec(PdfFieldType::CheckBox, QStringLiteral("box"), {100, 600, 120, 620});
        spec.ExportValue = c.ExportValue;
        const PdfFile file(PdfFormEditor::Apply(PlainPage(), {CreateEdit(spec)}));
        const auto normal = file.Dict(file.Dict(Object(file, 8)->Get(u"AP"))->Get(u"N"));
        // The size is asserted before the entries are indexed. Entries keep their written order,
        // with the on state first.
        ASSERT_EQ(normal->Entries().size(), 2u);
        EXPECT_EQ(writing::PdfName(normal->Entries()[0].first).ToString(), c.OnState);
        EXPECT_EQ(normal->Entries()[1].first, QStringLiteral("Off"));
    }
}

TEST(PdfFormEditorTest, RadioButtonsOfOneNameShareOneGroup)
{
    const PdfFieldSpec first = Spec(PdfFieldType::RadioButton, QStringLiteral("r"), {100, 600, 120, 620});
    const PdfFieldSpec second = Spec(PdfFieldType::RadioButton, QStringLiteral("r"), {140, 600, 160, 620});
    const QByteArray original = PlainPage();
    const QByteArray result = Designed(original, {CreateEdit(first), CreateEdit(second)});

    // First revision: group 6, on 7, off 8, widget 9. Second: on 10, off 11, widget 12 only.
    const PdfFile file(result);
    // The first button adds four objects and the second only three, since the group already
    // exists: 6 + 4 + 3 = 13.
    EXPECT_EQ(file.Size(), 13);
    const auto group = Object(file, 6);
    EXPECT_EQ(Entry(*group, QStringLiteral("FT")), QStringLiteral("/Btn"));
    // 49152 is 32768, which marks the button as a radio button, plus 16384, which stops a click
    // from switching the chosen one off.
    EXPECT_EQ(Entry(*group, QStringLiteral("Ff")), QStringLiteral("49152"));
    EXPECT_EQ(Entry(*group, QStringLiteral("V")), QStringLiteral("/Off"));
    EXPECT_EQ(Entry(*group, QStringLiteral("Kids")), QStringLiteral("[9 0 R 12 0 R]"));
    // Only the group is listed as a field. Listing the widgets too would make them fields of their
    // own.
    EXPECT_EQ(Entry(*Form(file), QStringLiteral("Fields")), QStringLiteral("[6 0 R]"));
    for (const qint32 widget : {9, 12}) {
        EXPECT_EQ(Entry(*Object(file, widget), QStringLiteral("Parent")), QStringLiteral("6 0 R"));
        // The name lives on the group alone. A kid with its own /T would count as a child field,
        // and its full name would no longer be plain "r".
        EXPECT_EQ(Entry(*Object(file, widget), QStringLiteral("T")), QStringLiteral("absent"));
    }
    // In ZapfDingbats the character "l" is a filled circle, the usual mark of a radio button.
    EXPECT_EQ(Entry(*file.Dict(Object(file, 12)->Get(u"MK")), QStringLiteral("CA")), QStringLiteral("(l)"));
    // The operator m starts a free path; the square frame of a check box is drawn with re and has
    // none.
    EXPECT_TRUE(As<writing::PdfStream>(file.Get(7))->Data().contains(" m "));
    EXPECT_EQ(Entry(*Object(file, 4), QStringLiteral("Annots")), QStringLiteral("[9 0 R 12 0 R]"));

    const core::Json fields = QpdfFields(result);
    EXPECT_EQ(FullNames(fields), (std::vector<std::string> {"r", "r"}));
    EXPECT_EQ(fields[0]["isradiobutton"], true);
    EXPECT_TRUE(PdfDocument::OpenBytes(result)->HasForm());
}

// A dot separates the levels of a full field name in PDF, so "a.b" would read as field b inside a.
// Trimming comes before the test for emptiness, which is why three spaces are refused like an
// empty name.
TEST(PdfFormEditorTest, NamesAreTrimmedAndMustBeFreeOfDots)
{
    for (const QString &name : {QStringLiteral("a.b"), QStringLiteral("   "), QString()}) {
        SCOPED_TRACE(name.toStdString());
        ExpectRefused(PlainPage(), {CreateEdit(Spec(PdfFieldType::Text, name))}, PdfError::Unknown,
                      QStringLiteral("A field needs a name (without dots)."));
    }
    const PdfFile file(Designed(PlainPage(), {CreateEdit(Spec(PdfFieldType::Text, QStringLiteral("  a  ")))}));
    EXPECT_EQ(Entry(*Object(file, 6), QStringLiteral("T")), QStringLiteral("(a)"));
}

// A name is taken whatever the type of its holder, so a check box cannot reuse the name of a text
// field.
TEST(PdfFormEditorTest, TakenNamesAreRefusedExceptForRadioButtons)
{
    ExpectRefused(HandMadeForm(), {CreateEdit(Spec(PdfFieldType::CheckBox, QStringLiteral("city")))},
                  PdfError::Unknown, QStringLiteral("There is already a field named \u201Ccity\u201D."));
    // The clash is found against the first edit of the same call, and only after " x " has been
    // trimmed to "x".
    ExpectRefused(PlainPage(),
                  {CreateEdit(Spec(PdfFieldType::Text, QStringLiteral("x"))),
                   CreateEdit(Spec(PdfFieldType::ListBox, QStringLiteral(" x ")))},
                  PdfError::Unknown, QStringLiteral("There is already a field named \u201Cx\u201D."));
}

TEST(PdfFormEditorTest, RefusesWhatItCannotCreate)
{
    struct Case {
        const char *Name;
        // Applied to a specification that would otherwise be accepted, so the single change made
        // here is what causes the refusal.
        std::function<void(PdfFieldSpec &)> Change;
        PdfError Error;
        QString Message;
    };
    // A plain "width < 4" test is false for NaN, and an infinite height is well above 4, so both
    // need a check of their own. Messages count pages from one while the edits count from zero:
    // index 2 is reported as page 3 and index -1 as page 0.
    const Case cases[] = {
        {"push button", [](PdfFieldSpec &s) { s.Type = PdfFieldType::PushButton; }, PdfError::Unknown,
         QStringLiteral("PushButton fields cannot be added.")},
        {"unknown type", [](PdfFieldSpec &s) { s.Type = PdfFieldType::Unknown; }, PdfError::Unknown,
         QStringLiteral("Unknown fields cannot be added.")},
        {"too narrow", [](PdfFieldSpec &s) { s.Rect = {100, 100, 103.9, 200}; }, PdfError::Unknown,
         QStringLiteral("The field is too small.")},
        {"too low", [](PdfFieldSpec &s) { s.Rect = {100, 100, 200, 103.9}; }, PdfError::Unknown,
         QStringLiteral("The field is too small.")},
        {"corners that are not numbers",
         [](PdfFieldSpec &s) { s.Rect = {100, 100, std::numeric_limits<double>::quiet_NaN(), 200}; },
         PdfError::Unknown, QStringLiteral("The field is too small.")},
        {"endless", [](PdfFieldSpec &s) { s.Rect.Top = std::numeric_limits<double>::infinity(); }, PdfError::Unknown,
         QStringLiteral("The field is too small.")},
        {"list without choices", [](PdfFieldSpec &s) { s.Type = PdfFieldType::ListBox; }, PdfError::Unknown,
         QStringLiteral("A list needs at least one choice.")},
        {"combo with empty choices only",
         [](PdfFieldSpec &s) {
             s.Type = PdfFieldType::ComboBox;
             // The list has two entries but neither has any text, so choices must be counted after
             // the empty ones are dropped.
             s.Options = QStringList {QString(), QString()};
         },
         PdfError::Unknown, QStringLiteral("A list needs at least one choice.")},
        {"page beyond the end", [](PdfFieldSpec &s) { s.Page = 2; }, PdfError::PageNotFound,
         QStringLiteral("Page 3 does not exist.")},
        {"negative page", [](PdfFieldSpec &s) { s.Page = -1; }, PdfError::PageNotFound,
         QStringLiteral("Page 0 does not exist.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        PdfFieldSpec spec = Spec(PdfFieldType::Text, QStringLiteral("f"));
        c.Change(spec);
        ExpectRefused(PlainPage(), {CreateEdit(spec)}, c.Error, c.Message);
    }
}

// The lower limit is inclusive: a side of exactly 4 points passes, while the 3.9 of the refusal
// test does not.
TEST(PdfFormEditorTest, FourPointsIsLargeEnough)
{
    const QByteArray result =
        Designed(PlainPage(), {CreateEdit(Spec(PdfFieldType::Signature, QStringLiteral("sig"), {100, 100, 104, 104}))});
    const PdfFile file(result);
    EXPECT_EQ(Entry(*Object(file, 6), QStringLiteral("FT")), QStringLiteral("/Sig"));
    // A signature field without a value is one that has not been signed yet.
    EXPECT_EQ(Entry(*Object(file, 6), QStringLiteral("V")), QStringLiteral("absent"));
}

// The value z is left out because it matches no choice, while y is kept. The empty choice is
// dropped from /Opt, so positions there can differ from those in the specification: y moves from
// index 2 to index 1.
TEST(PdfFormEditorTest, ComboBoxKeepsNonEmptyChoicesAndOnlyAValueAmongThem)
{
    struct Case {
        QString Value;
        QString Expected;
    };
    for (const Case &c : {Case {QStringLiteral("z"), QStringLiteral("absent")},
                          Case {QStringLiteral("y"), QStringLiteral("(y)")}}) {
        SCOPED_TRACE(c.Value.toStdString());
        PdfFieldSpec spec = Spec(PdfFieldType::ComboBox, QStringLiteral("pick"));
        spec.Options = QStringList {QStringLiteral("x"), QString(), QStringLiteral("y")};
        spec.Value = c.Value;
        const QByteArray result = Designed(PlainPage(), {CreateEdit(spec)});
        const PdfFile file(result);
        const auto widget = Object(file, 6);
        EXPECT_EQ(Entry(*widget, QStringLiteral("FT")), QStringLiteral("/Ch"));
        // 393216 is 131072, which makes the choice field a combo box, plus 262144, which lets the
        // user type text of their own.
        EXPECT_EQ(Entry(*widget, QStringLiteral("Ff")), QStringLiteral("393216"));
        EXPECT_EQ(Entry(*widget, QStringLiteral("Opt")), QStringLiteral("[(x) (y)]"));
        EXPECT_EQ(Entry(*widget, QStringLiteral("V")), c.Expected);
        const core::Json fields = QpdfFields(result);
        ASSERT_EQ(fields.size(), 1u);
        EXPECT_EQ(fields[0]["choices"], (core::Json {"x", "y"}));
    }
}

// The form has 13 objects, so the new widget becomes 14. It has to go at the end of both arrays: a
// place further forward would shift the widget indices that later edits use.
TEST(PdfFormEditorTest, NewFieldJoinsAnExistingFormAndKeepsItsDefaults)
{
    const QByteArray result = Designed(HandMadeForm(), {CreateEdit(Spec(PdfFieldType::Text, QStringLiteral("zip")))});
    const PdfFile file(result);
    // The referenced arrays are replaced in place; the form object keeps its number.
    EXPECT_EQ(Entry(*Object(file, 1), QStringLiteral("AcroForm")), QStringLiteral("10 0 R"));
    EXPECT_EQ(file.Get(13)->ToString(), QStringLiteral("[6 0 R 7 0 R 11 0 R 14 0 R]"));
    EXPECT_EQ(file.Get(4)->ToString(), QStringLiteral("[5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 14 0 R]"));
    EXPECT_EQ(Entry(*Object(file, 10), QStringLiteral("NeedAppearances")), QStringLiteral("true"));
    EXPECT_EQ(FullNames(QpdfFields(result)), (std::vector<std::string> {"city", "agree", "pair", "pair", "zip"}));
}

// Zero and negative sizes mean different things in an update: 0 switches the field to automatic
// size, while -1 leaves the 9 points of the original.
TEST(PdfFormEditorTest, UpdatingATextFieldSetsItsFontSizeAndDropsItsAppearance)
{
    struct Case {
        const char *Name;
        double FontSize;
        QString Da;
    };
    const Case cases[] = {
        {"automatic size", 0, QStringLiteral("(/Helv 0 Tf 0 g)")},
        {"fixed size", 12, QStringLiteral("(/Helv 12 Tf 0 g)")},
        {"negative leaves it alone", -1, QStringLiteral("(/Helv 9 Tf 0 g)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // An update leaves the kind of field as it is, so the specification may carry the type
        // Unknown and an empty name, both of which a create edit would refuse.
        PdfFieldSpec spec = Spec(PdfFieldType::Unknown, QString(), {50, 50, 250, 80});
        spec.FontSize = c.FontSize;
        spec.Multiline = true;
        // Index 1 is "city", object 6, because the sticky note takes index 0.
        const QByteArray result =
            Designed(HandMadeForm(), {PdfFieldUpdateEdit {.Page = 0, .WidgetIndex = 1, .Spec = spec}});
        const PdfFile file(result);
        const auto widget = Object(file, 6);
        EXPECT_EQ(Entry(*widget, QStringLiteral("DA")), c.Da);
        // The old appearance was made for the former rectangle and text settings; if it stayed, a
        // viewer could go on showing the field as it was.
        EXPECT_EQ(Entry(*widget, QStringLiteral("AP")), QStringLiteral("absent"));
        EXPECT_EQ(Entry(*widget, QStringLiteral("Rect")), QStringLiteral("[50 50 250 80]"));
        EXPECT_EQ(Entry(*widget, QStringLiteral("T")), QStringLiteral("(city)")) << "an empty name keeps the old one";
        // Read-only and required come from the specification, multiline too; other bits stay.
        EXPECT_EQ(Entry(*widget, QStringLiteral("Ff")), QStringLiteral("4096"));
    }
}

// A button's appearance holds the names of its states, so it is kept, and the export value "Other"
// has no effect on the existing state Sure. The larger rectangle needs no new drawing either,
// since a viewer fits the appearance into /Rect.
TEST(PdfFormEditorTest, UpdatingACheckBoxKeepsItsAppearanceAndExportValue)
{
    PdfFieldSpec spec = Spec(PdfFieldType::CheckBox, QStringLiteral("consent"), {100, 500, 130, 530});
    spec.ExportValue = QStringLiteral("Other");
    spec.ReadOnly = true;
    spec.Tooltip = QStringLiteral("Tick to agree");
    const QByteArray result = Designed(HandMadeForm(), {PdfFieldUpdateEdit {.Page = 0, .WidgetIndex = 2, .Spec = spec}});
    const PdfFile file(result);
    const auto widget = Object(file, 7);
    EXPECT_EQ(Entry(*widget, QStringLiteral("AP")), QStringLiteral("<</N <</Sure 12 0 R/Off 12 0 R>>>>"));
    EXPECT_EQ(Entry(*widget, QStringLiteral("T")), QStringLiteral("(consent)"));
    EXPECT_EQ(Entry(*widget, QStringLiteral("TU")), QStringLiteral("(Tick to agree)"));
    // The box had no flags before, so read-only alone gives 1.
    EXPECT_EQ(Entry(*widget, QStringLiteral("Ff")), QStringLiteral("1"));
    EXPECT_EQ(Entry(*widget, QStringLiteral("Rect")), QStringLiteral("[100 500 130 530]"));
    EXPECT_EQ(FullNames(QpdfFields(result)), (std::vector<std::string> {"city", "consent", "pair", "pair"}));
}

// Index 4 is object 9, the second widget of "pair". Name, tooltip and flags belong to the parent,
// object 11, and change there for both widgets; only the rectangle is written to the widget
// itself.
TEST(PdfFormEditorTest, UpdatingOneWidgetOfAFieldChangesTheFieldItself)
{
    PdfFieldSpec spec = Spec(PdfFieldType::Text, QStringLiteral("twin"), {300, 560, 420, 590});
    spec.Required = true;
    const QByteArray result = Designed(HandMadeForm(), {PdfFieldUpdateEdit {.Page = 0, .WidgetIndex = 4, .Spec = spec}});
    const PdfFile file(result);
    const auto field = Object(file, 11);
    EXPECT_EQ(Entry(*field, QStringLiteral("T")), QStringLiteral("(twin)"));
    // An empty tooltip removes the old one, unlike an empty name, which leaves the old name
    // standing.
    EXPECT_EQ(Entry(*field, QStringLiteral("TU")), QStringLiteral("absent"));
    // 4097 becomes 4098: read-only (1) goes and required (2) comes. The multiline bit 4096 stays
    // although this specification does not set Multiline.
    EXPECT_EQ(Entry(*field, QStringLiteral("Ff")), QStringLiteral("4098")) << "only the two lowest bits change";
    EXPECT_EQ(Entry(*field, QStringLiteral("Kids")), QStringLiteral("[8 0 R 9 0 R]"));
    EXPECT_EQ(Entry(*Object(file, 9), QStringLiteral("Rect")), QStringLiteral("[300 560 420 590]"));
    EXPECT_EQ(Entry(*Object(file, 9), QStringLiteral("T")), QStringLiteral("absent"));
    // The twin appears twice because the untouched widget, object 8, takes its name from the same
    // parent.
    EXPECT_EQ(FullNames(QpdfFields(result)), (std::vector<std::string> {"city", "agree", "twin", "twin"}));
}

TEST(PdfFormEditorTest, DeletingOneOfTwoWidgetsKeepsTheFieldAndTheLastRemovesIt)
{
    const QByteArray original = HandMadeForm();
    const QByteArray result = Designed(original, {PdfFieldDeleteEdit {.Page = 0, .WidgetIndex = 3},
                                                  PdfFieldDeleteEdit {.Page = 0, .WidgetIndex = 3}});

    // After the first edit the field keeps one kid; the second edit (widget 9, now at index 3) empties it.
    const qsizetype firstEnd = result.indexOf("%%EOF", original.size()) + 6;
    const PdfFile first(result.left(firstEnd));
    EXPECT_EQ(Entry(*Object(first, 11), QStringLiteral("Kids")), QStringLiteral("[9 0 R]"));
    // The field has to stay listed while it still has a widget. Taking it out now would leave
    // object 9 on the page as part of no form.
    EXPECT_EQ(first.Get(13)->ToString(), QStringLiteral("[6 0 R 7 0 R 11 0 R]"));
    EXPECT_EQ(FullNames(QpdfFields(result.left(firstEnd))), (std::vector<std::string> {"city", "agree", "pair"}));

    const PdfFile file(result);
    EXPECT_EQ(file.Get(4)->ToString(), QStringLiteral("[5 0 R 6 0 R 7 0 R]"));
    // With its last widget gone the field leaves the form too; otherwise an entry with a name but
    // nothing on the page would remain.
    EXPECT_EQ(file.Get(13)->ToString(), QStringLiteral("[6 0 R 7 0 R]"));
    EXPECT_EQ(FullNames(QpdfFields(result)), (std::vector<std::string> {"city", "agree"}));
    EXPECT_TRUE(PdfDocument::OpenBytes(result)->HasForm());
}

TEST(PdfFormEditorTest, DeletingAFieldOfItsOwnRemovesItFromPageAndForm)
{
    // Two revisions are already in these bytes when they reach Designed, which treats them as the
    // unchanged start and checks only the revision that deletes. Field a is object 6 and b is
    // object 7.
    const QByteArray created =
        PdfFormEditor::Apply(PlainPage(), {CreateEdit(Spec(PdfFieldType::Text, QStringLiteral("a"))),
                                           CreateEdit(Spec(PdfFieldType::Text, QStringLiteral("b")))});
    const QByteArray result = Designed(created, {PdfFieldDeleteEdit {.Page = 0, .WidgetIndex = 0}});
    const PdfFile file(result);
    // Direct arrays in the page and in the direct form are rewritten with their owners.
    EXPECT_EQ(Entry(*Object(file, 4), QStringLiteral("Annots")), QStringLiteral("[7 0 R]"));
    EXPECT_EQ(Entry(*Form(file), QStringLiteral("Fields")), QStringLiteral("[7 0 R]"));
    EXPECT_EQ(FullNames(QpdfFields(result)), (std::vector<std::string> {"b"}));
}

TEST(PdfFormEditorTest, UpdateAndDeleteOnlyReachWidgets)
{
    const PdfFieldSpec spec = Spec(PdfFieldType::Text, QStringLiteral("x"));
    const QString message = QStringLiteral("The form field was not found.");
    // Index 0 is a real annotation but only a sticky note, 5 is one past the last entry, and -1
    // lies before the first. All three give the same message, so a caller cannot tell a wrong kind
    // from a wrong position.
    for (const int index : {0, 5, -1}) {
        SCOPED_TRACE(index);
        ExpectRefused(HandMadeForm(), {PdfFieldDeleteEdit {.Page = 0, .WidgetIndex = index}}, PdfError::Unknown,
                      message);
        ExpectRefused(HandMadeForm(), {PdfFieldUpdateEdit {.Page = 0, .WidgetIndex = index, .Spec = spec}},
                      PdfError::Unknown, message);
    }
    ExpectRefused(PlainPage(), {PdfFieldDeleteEdit {.Page = 0, .WidgetIndex = 0}}, PdfError::Unknown, message);
    // The page is checked before the widget, so a page that does not exist is reported as such and
    // not as a missing field.
    ExpectRefused(PlainPage(), {PdfFieldDeleteEdit {.Page = 1, .WidgetIndex = 0}}, PdfError::PageNotFound,
                  QStringLiteral("Page 2 does not exist."));
}

TEST(PdfFormEditorTest, AnEncryptedFileIsRefusedLikeAnyFileWithoutItsPassword)
{
    // A user password is set because a PDF protected by an owner password alone can still be
    // opened without entering one.
    const QByteArray encrypted = vellix::testing::writing::Qpdf(
        PlainPage(), {QStringLiteral("--encrypt"), QStringLiteral("user"), QStringLiteral("owner"),
                      QStringLiteral("256"), QStringLiteral("--"), QStringLiteral("@in"), QStringLiteral("@out")});
    // ExpectRefused also compares the message; here only the error code matters, so the handler is
    // written out.
    try {
        (void)PdfFormEditor::Apply(encrypted, {CreateEdit(Spec(PdfFieldType::Text, QStringLiteral("a")))});
        ADD_FAILURE() << "an encrypted file was changed without its password";
    } catch (const PdfException &e) {
        EXPECT_EQ(e.Error(), PdfError::PasswordRequired);
    }
}

// Seven edits make seven revisions, each checked by qpdf. The two radio edits share a name on
// purpose, which mixes a create that extends an existing group with creates that add new fields.
TEST(PdfFormEditorTest, EveryFieldTypeTogetherMakesAFormPdfiumOpens)
{
    PdfFieldSpec combo = Spec(PdfFieldType::ComboBox, QStringLiteral("combo"), {100, 500, 200, 520});
    combo.Options = QStringList {QStringLiteral("one"), QStringLiteral("two")};
    PdfFieldSpec list = Spec(PdfFieldType::ListBox, QStringLiteral("list"), {100, 400, 200, 480});
    list.Options = combo.Options;
    const std::vector<PdfPageEdit> edits {
        CreateEdit(Spec(PdfFieldType::Text, QStringLiteral("text"), {100, 700, 300, 720})),
        CreateEdit(Spec(PdfFieldType::CheckBox, QStringLiteral("check"), {100, 650, 116, 666})),
        CreateEdit(Spec(PdfFieldType::RadioButton, QStringLiteral("radio"), {100, 600, 116, 616})),
        CreateEdit(Spec(PdfFieldType::RadioButton, QStringLiteral("radio"), {130, 600, 146, 616})),
        CreateEdit(combo),
        CreateEdit(list),
        CreateEdit(Spec(PdfFieldType::Signature, QStringLiteral("sign"), {300, 100, 500, 150})),
    };
    const QByteArray result = Designed(PlainPage(), edits);
    EXPECT_EQ(FullNames(QpdfFields(result)),
              (std::vector<std::string> {"text", "check", "radio", "radio", "combo", "list", "sign"}));
    const auto document = PdfDocument::OpenBytes(result);
    EXPECT_TRUE(document->HasForm());
    EXPECT_EQ(document->PageCount(), 1);
}

TEST(PdfFormEditorTest, DesignsFormsInFilesOfOtherProducers)
{
    // Cross-reference streams with object streams, and a classic table.
    const QString files[] = {QStringLiteral("libtasn1-doc/libtasn1.pdf"),
                             QStringLiteral("shared-mime-info/shared-mime-info-spec.pdf"),
                             QStringLiteral("zlib1g-dev/crc-doc.1.0.pdf")};
    const PdfRect top {72, 72, 200, 92};
    for (const QString &relative : files) {
        SCOPED_TRACE(relative.toStdString());
        // Declared before the QFile, so it is destroyed after it: the directory is removed only
        // once the file has been closed.
        QTemporaryDir dir;
        QFile file(vellix::testing::RealPdf(dir, relative));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray original = file.readAll();
        // The new widgets follow the annotations the first page already has.
        const PdfFile parsed(original);
        const auto firstPage = parsed.Dict(parsed.PageReferences().at(0));
        // The array may be stored directly or behind a reference, so it is resolved first. A page
        // without annotations gives no array, and counting then starts at 0.
        const auto existing = As<writing::PdfArray>(parsed.Resolve(firstPage->Get(u"Annots")));
        const int first = existing ? int(existing->Items().size()) : 0;
        // The last two edits aim at the text field made by the first. If the page already has
        // three annotations, that field sits at index 3 and stays there, because the later widgets
        // are added behind it. The update carries an empty name, so the field is still "first"
        // until it is deleted.
        const std::vector<PdfPageEdit> edits {
            CreateEdit(Spec(PdfFieldType::Text, QStringLiteral("first"), top)),
            CreateEdit(Spec(PdfFieldType::CheckBox, QStringLiteral("second"), {72, 100, 90, 118})),
            CreateEdit(Spec(PdfFieldType::RadioButton, QStringLiteral("third"), {100, 100, 118, 118})),
            CreateEdit(Spec(PdfFieldType::RadioButton, QStringLiteral("third"), {130, 100, 148, 118})),
            PdfFieldUpdateEdit {.Page = 0, .WidgetIndex = first, .Spec = Spec(PdfFieldType::Text, QString(), top)},
            PdfFieldDeleteEdit {.Page = 0, .WidgetIndex = first},
        };
        const QByteArray result = Designed(original, edits);
        // An exact match also requires that the input has no form fields of its own, since those
        // would be listed as well.
        EXPECT_EQ(FullNames(QpdfFields(result)), (std::vector<std::string> {"second", "third", "third"}));
        EXPECT_TRUE(PdfDocument::OpenBytes(result)->HasForm());
    }
}

// The worker saves through PDFium before the fields are designed; its output is what the editor reads.
TEST(PdfFormEditorTest, DesignsFormsInFilesSavedByPdfium)
{
    QTemporaryDir dir;
    // The document stays open to the end because its page count is compared with that of the
    // designed file.
    const auto source = PdfDocument::Open(vellix::testing::RealPdf(dir, QStringLiteral("libtasn1-doc/libtasn1.pdf")));
    const QByteArray saved = vellix::testing::SavedBytes(*source);
    // PDFium's output is now the part that must remain unchanged; the two fields are appended to
    // it as two further revisions.
    const QByteArray result = Designed(saved, {CreateEdit(Spec(PdfFieldType::Text, QStringLiteral("name"))),
                                               CreateEdit(Spec(PdfFieldType::CheckBox, QStringLiteral("ok")))});
    EXPECT_EQ(FullNames(QpdfFields(result)), (std::vector<std::string> {"name", "ok"}));
    const auto reopened = PdfDocument::OpenBytes(result);
    EXPECT_TRUE(reopened->HasForm());
    EXPECT_EQ(reopened->PageCount(), source->PageCount());
}

} // namespace
} // namespace quorin::pdfengine
