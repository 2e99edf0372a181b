#include "engine/writing/PdfOrphanFields.h"

#include "engine/PdfException.h"
#include "engine/writing/PdfFile.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/writing/WritingTestSupport.h"

#include <gtest/gtest.h>

namespace quorin::pdfengine::writing {
namespace {

using namespace vellix::testing::writing;
using vellix::testing::BuildPdf;

// A form appearance that draws text, so the text shows in the uncompressed file while the stream is kept.
QByteArray Look(const QByteArray &text)
{
    const QByteArray content = "BT /Helv 9 Tf 2 5 Td (" + text + ") Tj ET";
    return "<< /Type /XObject /Subtype /Form /BBox [0 0 100 20] /Length " + QByteArray::number(content.size())
        + " >>\nstream\n" + content + "\nendstream";
}

// A page that lists only objects 7 (Town), 9 (Choice's Beta button) and 12 (Pair's right widget), and a
// form whose tree holds the widgets a redaction took off that page:
//   6 Name: its own widget, off the page          7 Town: its own widget, on the page
//   8 Choice: radio group, kids 9 (on) and 10 (off), value /Beta
//   11 Pair: value on the parent, kids 12 (on) and 13 (off)
//   14 Code: value on the parent, its only kid 15 off the page
//   16 Group > 17 Inner > 18 widget off the page  19 Hidden: a field without widgets
// "Fields" lists Name twice; the calculation order lists Name and Town. With referenced, the form,
// "Fields", "CO" and Choice's "Kids" are objects of their own; otherwise they are written in place.
// choice holds Choice's value entries.
QByteArray OrphanedForm(bool referenced, const QByteArray &choice = "/V /Beta")
{
    const QByteArray fields = "[6 0 R 7 0 R 8 0 R 11 0 R 14 0 R 16 0 R 19 0 R 6 0 R]";
    const QByteArray order = "[6 0 R 7 0 R]";
    const QByteArray choiceKids = "[9 0 R 10 0 R]";
    const QByteArray form = "<< /Fields " + (referenced ? QByteArray("28 0 R") : fields) + " /CO "
        + (referenced ? QByteArray("29 0 R") : order) + " /DA (/Helv 0 Tf 0 g) >>";
    const QByteArray widget = "/Type /Annot /Subtype /Widget /P 3 0 R /Rect [0 0 100 20]";
    return BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R /AcroForm " + (referenced ? QByteArray("5 0 R") : form) + " >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [7 0 R 9 0 R 12 0 R] >>",
        "<< /Length 0 >>\nstream\n\nendstream",
        form,
        "<< " + widget + " /FT /Tx /T (Name) /V (Secret Name) /AP << /N 20 0 R >> >>",
        "<< " + widget + " /FT /Tx /T (Town) /V (Kept Town) /AP << /N 21 0 R >> >>",
        "<< /FT /Btn /Ff 49152 /T (Choice) " + choice + " /Kids " + (referenced ? QByteArray("30 0 R") : choiceKids)
            + " >>",
        "<< " + widget + " /Parent 8 0 R /AS /Beta /AP << /N << /Beta 22 0 R /Off 22 0 R >> >> >>",
        "<< " + widget + " /Parent 8 0 R /AS /Off /AP << /N << /Alpha 23 0 R /Off 23 0 R >> >> >>",
        "<< /FT /Tx /T (Pair) /V (Pair Value) /Kids [12 0 R 13 0 R] >>",
        "<< " + widget + " /Parent 11 0 R /AP << /N 24 0 R >> >>",
        "<< " + widget + " /Parent 11 0 R /AP << /N 25 0 R >> >>",
        "<< /FT /Tx /T (Code) /V (Secret Code) /Kids [15 0 R] >>",
        "<< " + widget + " /Parent 14 0 R /AP << /N 26 0 R >> >>",
        "<< /T (Group) /Kids [17 0 R] >>",
        "<< /FT /Tx /T (Inner) /V (Secret Inner) /Parent 16 0 R /Kids [18 0 R] >>",
        "<< " + widget + " /Parent 17 0 R /AP << /N 27 0 R >> >>",
        "<< /FT /Tx /T (Hidden) /V (Kept Hidden) >>",
        Look("Name look"),
        Look("Town look"),
        Look("Beta look"),
        Look("Alpha look"),
        Look("Pair right look"),
        Look("Pair left look"),
        Look("Code look"),
        Look("Inner look"),
        fields,
        order,
        choiceKids,
    });
}

// The object numbers an array entry lists, in order.
std::vector<qint32> Numbers(const PdfFile &file, const PdfObjectPtr &array)
{
    std::vector<qint32> numbers;
    const auto items = As<PdfArray>(file.Resolve(array));
    for (const PdfObjectPtr &item : items ? items->Items() : std::vector<PdfObjectPtr> {}) {
        if (const auto reference = As<PdfReference>(item)) {
            numbers.push_back(reference->Number());
        }
    }
    return numbers;
}

TEST(PdfOrphanFieldsTest, CutsFieldsNoPageShowsAndTheirValuesLeaveTheRewrittenFile)
{
    for (const bool referenced : {false, true}) {
        SCOPED_TRACE(referenced ? "referenced arrays" : "arrays in place");
        const QByteArray original = OrphanedForm(referenced);
        const QByteArray output = PdfOrphanFields::Remove(original);
        ASSERT_TRUE(output.startsWith(original));
        EXPECT_EQ(output.count("%%EOF"), 2);
        const QpdfReport check = QpdfInspect(output, {QStringLiteral("--check")});
        EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();

        const PdfFile file(output);
        const auto form = file.Dict(file.Dict(file.Root())->Get(u"AcroForm"));
        ASSERT_TRUE(form);
        EXPECT_EQ(Numbers(file, form->Get(u"Fields")), (std::vector<qint32> {7, 8, 11, 19}));
        EXPECT_EQ(Numbers(file, form->Get(u"CO")), (std::vector<qint32> {7}));
        EXPECT_EQ(Numbers(file, file.Dict(file.Get(8))->Get(u"Kids")), (std::vector<qint32> {9}));
        EXPECT_EQ(Numbers(file, file.Dict(file.Get(11))->Get(u"Kids")), (std::vector<qint32> {12}));
        // Fields that keep a widget keep their values; nothing else of the form changes.
        EXPECT_EQ(file.Dict(file.Get(8))->Get(u"V")->ToString(), QStringLiteral("/Beta"));
        EXPECT_EQ(file.Dict(file.Get(11))->Get(u"V")->ToString(), QStringLiteral("(Pair Value)"));
        EXPECT_EQ(form->Get(u"DA")->ToString(), QStringLiteral("(/Helv 0 Tf 0 g)"));

        // The rewrite keeps only what is referenced, as the compose pipeline's rewrite does.
        const QByteArray rewritten
            = Qpdf(output, {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable")});
        for (const char *gone : {"Secret Name", "Name look", "Alpha look", "Pair left look", "Secret Code", "Code look",
                 "Secret Inner", "Inner look", "(Group)"}) {
            EXPECT_FALSE(rewritten.contains(gone)) << gone;
        }
        for (const char *kept :
            {"Kept Town", "Town look", "Beta look", "Pair Value", "Pair right look", "Kept Hidden"}) {
            EXPECT_TRUE(rewritten.contains(kept)) << kept;
        }
    }
}

TEST(PdfOrphanFieldsTest, ARadioGroupWhoseChosenButtonWasCutIsLeftWithNoneChosen)
{
    // Alpha (object 10) is off the page; Beta stays. The group's value or default naming Alpha would still
    // tell which button was chosen; one naming Beta or Off tells nothing the page does not show.
    struct Case {
        const char *Name;
        QByteArray Choice;
        QString Value;
        QString Default; // empty: no default value
    };
    const std::vector<Case> cases {
        {"CutChosen", "/V /Alpha /DV /Alpha", QStringLiteral("/Off"), {}},
        {"CutDefaultOnly", "/V /Beta /DV /Alpha", QStringLiteral("/Beta"), {}},
        {"KeptChosen", "/V /Beta /DV /Beta", QStringLiteral("/Beta"), QStringLiteral("/Beta")},
        {"NoneChosen", "/V /Off /DV /Off", QStringLiteral("/Off"), QStringLiteral("/Off")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const PdfFile file(PdfOrphanFields::Remove(OrphanedForm(false, c.Choice)));
        const auto choice = file.Dict(file.Get(8));
        EXPECT_EQ(choice->Get(u"V")->ToString(), c.Value);
        EXPECT_EQ(choice->Has(u"DV") ? choice->Get(u"DV")->ToString() : QString(), c.Default);
        const QByteArray rewritten
            = Qpdf(file.Data(), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable")});
        EXPECT_FALSE(rewritten.contains("/Alpha")) << "the cut button's state";
    }
}

TEST(PdfOrphanFieldsTest, LeavesTheFileAloneWhenNothingCanBeCut)
{
    // The page lists object 6; object 7 is a widget no page lists; Extra are objects 8, 9, ...
    struct Case {
        const char *Name;
        QByteArray Catalog;
        QByteArray Fields;
        std::vector<QByteArray> Extra;
    };
    const QByteArray withForm = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields 5 0 R >> >>";
    const QByteArray offPage = "<< /Type /Annot /Subtype /Widget /P 3 0 R /Rect [0 0 10 10] /FT /Tx /T (b) /V (y) >>";
    // Forty nested fields above the widget no page lists: deeper than the walk goes.
    std::vector<QByteArray> chain;
    for (int number = 8; number < 48; ++number) {
        chain.push_back("<< /T (n) /Kids [" + QByteArray::number(number + 1) + " 0 R] >>");
    }
    chain.push_back("<< /T (n) /Kids [7 0 R] >>");
    const std::vector<Case> cases {
        {"NoForm", "<< /Type /Catalog /Pages 2 0 R >>", "[7 0 R]", {}},
        {"EveryWidgetOnAPage", withForm, "[6 0 R]", {}},
        {"FieldThatIsItsOwnKid", withForm, "[6 0 R 8 0 R]", {"<< /T (loop) /Kids [8 0 R] >>"}},
        {"WidgetWrittenInPlace", withForm, "[8 0 R]", {"<< /T (p) /Kids [" + offPage + "] >>"}},
        {"TreeDeeperThanWalked", withForm, "[8 0 R]", chain},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<QByteArray> objects {
            c.Catalog,
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [6 0 R] >>",
            "<< /Length 0 >>\nstream\n\nendstream",
            c.Fields,
            "<< /Type /Annot /Subtype /Widget /P 3 0 R /Rect [0 0 10 10] /FT /Tx /T (a) /V (x) >>",
            offPage,
        };
        objects.insert(objects.end(), c.Extra.begin(), c.Extra.end());
        const QByteArray original = BuildPdf(objects);
        EXPECT_EQ(PdfOrphanFields::Remove(original), original);
    }
}

TEST(PdfOrphanFieldsTest, OpensAFileWithoutUserPasswordAndRefusesOneWithIt)
{
    const QByteArray original = OrphanedForm(true);
    const QByteArray ownerOnly = Qpdf(original, {"--encrypt", "", "owner", "256", "--"});
    const QByteArray output = PdfOrphanFields::Remove(ownerOnly);
    ASSERT_TRUE(output.startsWith(ownerOnly));
    const QpdfReport check = QpdfInspect(output, {QStringLiteral("--check")});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    const PdfFile file(output, QString());
    const auto form = file.Dict(file.Dict(file.Root())->Get(u"AcroForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(Numbers(file, form->Get(u"Fields")).size(), 4u);

    const QByteArray withUserPassword = Qpdf(original, {"--encrypt", "user", "owner", "256", "--"});
    try {
        (void)PdfOrphanFields::Remove(withUserPassword);
        FAIL() << "a file needing a password was read";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Error(), PdfError::PasswordRequired);
    }
}

} // namespace
} // namespace quorin::pdfengine::writing
