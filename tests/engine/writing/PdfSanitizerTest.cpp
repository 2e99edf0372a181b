#include "engine/writing/PdfSanitizer.h"

#include "engine/PdfException.h"
#include "engine/writing/PdfFile.h"
#include "platform/core/Errors.h"
#include "tests/engine/writing/WritingTestSupport.h"

#include <gtest/gtest.h>

namespace quorin::pdfengine::writing {
namespace {

using namespace vellix::testing::writing;

TEST(PdfSanitizerTest, RemovesScriptsMetadataAndPrivateDataInOneUpdate)
{
    const QByteArray original = Fixture(QStringLiteral("javascript-open-action.pdf"));
    const QByteArray output = PdfSanitizer::RemoveHidden(original);
    ASSERT_TRUE(output.startsWith(original));

    const PdfFile file(output);
    // The catalog and the one page with an automatic action are rewritten, nothing else.
    EXPECT_EQ(file.ObjectsWrittenAfter(original.size()), (std::vector<qint32> {1, 4}));
    EXPECT_EQ(file.Get(1)->ToString(), QStringLiteral("<</Type /Catalog/Pages 2 0 R/Names <</Dests 9 0 R>>>>"));
    EXPECT_EQ(file.Get(4)->ToString(), QStringLiteral("<</Type /Page/Parent 2 0 R/MediaBox [0 0 612 792]>>"));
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
    const std::vector<Case> cases {
        {"DestinationArray", "[4 0 R /Fit]", true},
        {"GoToAction", "<</S/GoTo/D[4 0 R /Fit]>>", true},
        {"JavaScriptAction", "<</S/JavaScript/JS(app.alert\\(1\\))>>", false},
        {"ActionWithoutType", "<</JS(x)>>", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        PdfBuilder pdf;
        pdf.Object(1, "<</Type/Catalog/Pages 2 0 R/OpenAction 5 0 R>>")
            .Object(2, "<</Type/Pages/Kids[3 0 R]/Count 1>>")
            .Object(3, "<</Type/Page/Parent 2 0 R/MediaBox[0 0 10 10]>>")
            .Object(4, "<</Type/Page/Parent 2 0 R/MediaBox[0 0 10 10]>>")
            .Object(5, c.OpenAction);
        pdf.ClassicXref("/Size 6/Root 1 0 R");
        const PdfFile file(PdfSanitizer::RemoveHidden(pdf.Bytes()));
        const auto catalog = file.Dict(file.Root());
        EXPECT_EQ(catalog->Has(u"OpenAction"), c.Kept);
        EXPECT_FALSE(catalog->Has(u"Names"));
    }
    const PdfFile destination(PdfSanitizer::RemoveHidden(Fixture(QStringLiteral("destination-open-action.pdf"))));
    EXPECT_EQ(destination.Dict(destination.Root())->Get(u"OpenAction")->ToString(), QStringLiteral("[4 0 R /Fit]"));
}

TEST(PdfSanitizerTest, RefusesWhatItCannotChange)
{
    const QByteArray encrypted =
        Qpdf(Fixture(QStringLiteral("destination-open-action.pdf")), {"--encrypt", "", "owner", "256", "--"});
    try {
        (void)PdfSanitizer::RemoveHidden(encrypted);
        FAIL() << "an encrypted file was changed";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Error(), PdfError::PasswordRequired);
        EXPECT_EQ(error.Message(), QStringLiteral("This document is protected: its password is needed to change it."));
    }
    for (const QByteArray &root : {QByteArray(), QByteArray("/Root 3 0 R")}) {
        PdfBuilder pdf;
        pdf.Object(1, "<</Type/Catalog>>").Object(3, "[1 2]");
        pdf.ClassicXref("/Size 4" + root);
        try {
            (void)PdfSanitizer::RemoveHidden(pdf.Bytes());
            ADD_FAILURE() << "a file without a catalog was changed";
        } catch (const core::InvalidDataException &error) {
            EXPECT_EQ(error.Message(), QStringLiteral("The file has no document catalog."));
        }
    }
}

} // namespace
} // namespace quorin::pdfengine::writing
