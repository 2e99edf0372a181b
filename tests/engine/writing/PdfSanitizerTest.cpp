/*
 * Runs the removal of hidden content on fixtures and hand-built files, then reopens the result to
 * see what is left. The removal appends an update, so the old bytes stay in its direct output and
 * tests on object values read the newest versions through PdfFile. To show that content is really
 * gone, the attachment test first rewrites the file with qpdf, which drops objects that nothing
 * refers to. The refusal tests cover protected files and files without a usable catalog.
 */
#include "engine/writing/PdfSanitizer.h"

#include "engine/PdfException.h"
#include "engine/writing/PdfFile.h"
#include "platform/core/Errors.h"
#include "tests/engine/writing/WritingTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorin::pdfengine::writing {
namespace {

using namespace vellix::testing::writing;

TEST(PdfSanitizerTest, RemovesScriptsMetadataAndPrivateDataInOneUpdate)
{
    const QByteArray original = Fixture(QStringLiteral("javascript-open-action.pdf"));
    const QByteArray output = PdfSanitizer::RemoveHidden(original);
    // The input must survive byte for byte as a prefix, since the change is an appended update.
    ASSERT_TRUE(output.startsWith(original));

    const PdfFile file(output);
    // The catalog and the one page with an automatic action are rewritten, nothing else.
    EXPECT_EQ(file.ObjectsWrittenAfter(original.size()), (std::vector<qint32> {1, 4}));
    // Names is trimmed, not dropped: the named destinations stay because links may depend on them.
    EXPECT_EQ(file.Get(1)->ToString(), QStringLiteral("<</Type /Catalog/Pages 2 0 R/Names <</Dests 9 0 R>>>>"));
    EXPECT_EQ(file.Get(4)->ToString(), QStringLiteral("<</Type /Page/Parent 2 0 R/MediaBox [0 0 612 792]>>"));
    // Info is left out of the new trailer, while Prev still leads to the older cross-reference
    // data, so unchanged objects can be found.
    EXPECT_FALSE(file.Trailer()->Has(u"Info"));
    EXPECT_TRUE(file.Trailer()->Has(u"Prev"));
    EXPECT_EQ(file.Root()->Number(), 1);

    const QpdfReport check = QpdfInspect(output, {QStringLiteral("--check")});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
}

TEST(PdfSanitizerTest, KeepsAnOpenActionThatOnlyGoesToAPage)
{
    struct Case {
        const char *Name;
        QByteArray OpenAction;
        bool Kept;
    };
    // An action without an S entry cannot be shown to be a plain jump, so it is removed along with
    // the script.
    const std::vector<Case> cases {
        {"DestinationArray", "[4 0 R /Fit]", true},
        {"GoToAction", "<</S/GoTo/D[4 0 R /Fit]>>", true},
        {"JavaScriptAction", "<</S/JavaScript/JS(app.alert\\(1\\))>>", false},
        {"ActionWithoutType", "<</JS(x)>>", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        PdfBuilder pdf;
        // The action sits in an object of its own, so the decision has to be made on the resolved
        // value. Its target, object 4, is not among the Kids, and the jump is kept all the same.
        pdf.Object(1, "<</Type/Catalog/Pages 2 0 R/OpenAction 5 0 R>>")
            .Object(2, "<</Type/Pages/Kids[3 0 R]/Count 1>>")
            .Object(3, "<</Type/Page/Parent 2 0 R/MediaBox[0 0 10 10]>>")
            .Object(4, "<</Type/Page/Parent 2 0 R/MediaBox[0 0 10 10]>>")
            .Object(5, c.OpenAction);
        pdf.ClassicXref("/Size 6/Root 1 0 R");
        const PdfFile file(PdfSanitizer::RemoveHidden(pdf.Bytes()));
        const auto catalog = file.Dict(file.Root());
        EXPECT_EQ(catalog->Has(u"OpenAction"), c.Kept);
        // Removing entries must not leave a Names dictionary in a catalog that had none.
        EXPECT_FALSE(catalog->Has(u"Names"));
    }
    const PdfFile destination(PdfSanitizer::RemoveHidden(Fixture(QStringLiteral("destination-open-action.pdf"))));
    EXPECT_EQ(destination.Dict(destination.Root())->Get(u"OpenAction")->ToString(), QStringLiteral("[4 0 R /Fit]"));
}

TEST(PdfSanitizerTest, RefusesWhatItCannotChange)
{
    // The user password is empty, so a viewer opens this file without asking. Changing it is still
    // refused, with PasswordRequired.
    const QByteArray encrypted =
        Qpdf(Fixture(QStringLiteral("destination-open-action.pdf")), {"--encrypt", "", "owner", "256", "--"});
    try {
        (void)PdfSanitizer::RemoveHidden(encrypted);
        FAIL() << "an encrypted file was changed";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Error(), PdfError::PasswordRequired);
        EXPECT_EQ(error.Message(), QStringLiteral("This document is protected: its password is needed to change it."));
    }
    // Covers a trailer without Root and one whose Root leads to an array, which is no catalog
    // dictionary. Both give the same message.
    for (const QByteArray &root : {QByteArray(), QByteArray("/Root 3 0 R")}) {
        PdfBuilder pdf;
        pdf.Object(1, "<</Type/Catalog>>").Object(3, "[1 2]");
        pdf.ClassicXref("/Size 4" + root);
        try {
            (void)PdfSanitizer::RemoveHidden(pdf.Bytes());
            // ADD_FAILURE lets the loop go on to the second case, where FAIL would leave the test.
            ADD_FAILURE() << "a file without a catalog was changed";
        } catch (const core::InvalidDataException &error) {
            EXPECT_EQ(error.Message(), QStringLiteral("The file has no document catalog."));
        }
    }
}

// Files attached through annotations go too, with their pop-ups; other annotations and their pop-ups stay.
TEST(PdfSanitizerTest, RemovesFileAttachmentAnnotationsWithTheirFiles)
{
    // There are two attachments: list.txt is reached through the catalog's Names (10, then 11),
    // payroll.txt through annotation 5 (stream 9). Pop-up 6 belongs to that annotation and must go
    // with it; pop-up 8 belongs to the text note 7 and must stay. The page holds its annotations
    // through a separate array object.
    PdfBuilder pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R/Names<</EmbeddedFiles<</Names[(list.txt) 10 0 R]>>>>>>")
        .Object(2, "<</Type/Pages/Kids[3 0 R]/Count 1>>")
        .Object(3, "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Annots 4 0 R>>")
        .Object(4, "[5 0 R 6 0 R 7 0 R 8 0 R]")
        .Object(5, "<</Type/Annot/Subtype/FileAttachment/Rect[10 10 30 30]/Contents(payroll attached)"
                   "/Popup 6 0 R/FS<</Type/Filespec/F(payroll.txt)/EF<</F 9 0 R>>>>>>")
        .Object(6, "<</Type/Annot/Subtype/Popup/Rect[40 40 90 90]/Parent 5 0 R>>")
        .Object(7, "<</Type/Annot/Subtype/Text/Rect[50 50 70 70]/Contents(kept note)/Popup 8 0 R>>")
        .Object(8, "<</Type/Annot/Subtype/Popup/Rect[40 40 90 90]/Parent 7 0 R>>")
        .Stream(9, "/Type/EmbeddedFile", "secret salary figures")
        .Object(10, "<</Type/Filespec/F(list.txt)/EF<</F 11 0 R>>>>")
        .Stream(11, "/Type/EmbeddedFile", "listed attachment");
    pdf.ClassicXref("/Size 12/Root 1 0 R");
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = dir.filePath(QStringLiteral("before.pdf"));
    WriteBytes(before, pdf.Bytes());
    const auto listing = [](const QString &path) {
        return vellix::testing::RunProgram(QStringLiteral("pdfdetach"), {QStringLiteral("-list"), path}).Output;
    };
    // Proves that pdfdetach sees an attachment in the input, as otherwise a count of zero
    // afterwards would say nothing.
    ASSERT_TRUE(listing(before).contains(QStringLiteral("payroll.txt"))) << listing(before).toStdString();

    // As after every sanitising, the file is rewritten without the objects nothing refers to.
    const QByteArray rewritten = Qpdf(PdfSanitizer::RemoveHidden(pdf.Bytes()), {QStringLiteral("--qdf"),
        QStringLiteral("--object-streams=disable")});
    const QString after = dir.filePath(QStringLiteral("after.pdf"));
    WriteBytes(after, rewritten);
    EXPECT_TRUE(listing(after).contains(QStringLiteral("0 embedded files"))) << listing(after).toStdString();
    // The searches work on plain bytes because --qdf leaves streams uncompressed and object
    // streams are off. "payroll" matches both the file name and the annotation's own text.
    for (const char *gone : {"secret salary figures", "listed attachment", "payroll", "FileAttachment"}) {
        EXPECT_FALSE(rewritten.contains(gone)) << gone;
    }
    EXPECT_TRUE(rewritten.contains("kept note"));
    const PdfFile file(rewritten);
    const auto page = file.Dict(file.PageReferences().at(0));
    const auto annotations = As<PdfArray>(file.Resolve(page->Get(u"Annots")));
    ASSERT_TRUE(annotations);
    // The note and its pop-up are left, in their former order.
    ASSERT_EQ(annotations->Items().size(), 2U);
    EXPECT_EQ(file.Dict(annotations->Items()[0])->NameOf(u"Subtype"), QStringLiteral("Text"));
    EXPECT_EQ(file.Dict(annotations->Items()[1])->NameOf(u"Subtype"), QStringLiteral("Popup"));
}

} // namespace
} // namespace quorin::pdfengine::writing
