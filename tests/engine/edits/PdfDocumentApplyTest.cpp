/*
 * Checks how PdfDocument::Apply works through a list of edits: page by page and edit by edit,
 * keeping what was done before an error. Each test edits a five-page document, then saves it and
 * reads the crop boxes to see which pages were reached.
 */
#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "platform/core/Errors.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/edits/EditTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace vellix::testing;

namespace {

class PdfDocumentApplyTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;

    std::unique_ptr<PdfDocument> FivePages()
    {
        std::vector<TextPage> pages(5, TextPage(QStringList{QStringLiteral("Page")}));
        return PdfDocument::Open(WriteTestFile(m_dir, QStringLiteral("five.pdf"), TextPdf(pages)));
    }
};

} // namespace

TEST_F(PdfDocumentApplyTest, VisitsEachListedPageOnceInOrderAndStopsAtAMissingOne)
{
    const auto document = FivePages();
    // A left margin applied twice would take 200 points.
    document->Apply({PdfCropEdit{.Pages = {2, 2}, .Left = 100}});
    try {
        // Index 7 is page 8 of five. Index 0 comes before it and index 1 after it, which shows
        // that the work stops there and is not rolled back.
        document->Apply({PdfCropEdit{.Pages = {0, 7, 1}, .Left = 50}});
        FAIL() << "page 8 was accepted";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Error(), PdfError::PageNotFound);
        EXPECT_EQ(error.Message(), QStringLiteral("Page 8 does not exist."));
    }
    const QString saved = SaveChecked(*document, m_dir, QStringLiteral("out.pdf"));
    EXPECT_DOUBLE_EQ(QpdfPageBox(saved, 2, "/CropBox")->Left, 100);
    EXPECT_DOUBLE_EQ(QpdfPageBox(saved, 0, "/CropBox")->Left, 50) << "pages before the missing one stay changed";
    EXPECT_FALSE(QpdfPageBox(saved, 1, "/CropBox").has_value());
}

TEST_F(PdfDocumentApplyTest, EmptyPageListsAndTheHiddenContentEditChangeNothing)
{
    const auto document = FivePages();
    // The crop and the resize list no pages. A resize writes a crop box too, so the missing boxes
    // below speak for both edits.
    document->Apply({PdfCropEdit{.Left = 100}, PdfRemoveHiddenEdit{}, PdfResizeEdit{.Width = 10, .Height = 10}});
    const QString saved = SaveChecked(*document, m_dir, QStringLiteral("out.pdf"));
    for (int page = 0; page < 5; ++page) {
        EXPECT_FALSE(QpdfPageBox(saved, page, "/CropBox").has_value());
    }
}

TEST_F(PdfDocumentApplyTest, RefusesFieldDesignEditsAsUnknownAfterApplyingTheEditsBeforeThem)
{
    const auto document = FivePages();
    try {
        document->Apply({PdfCropEdit{.Pages = {0}, .Left = 100}, writing::PdfFieldDeleteEdit{.Page = 0}});
        FAIL() << "a field-design edit was accepted";
    } catch (const quorin::core::ArgumentException &error) {
        // Built with the same arguments, so that the comparison holds however the exception puts
        // the parameter name into its message.
        const quorin::core::ArgumentException expected(QStringLiteral("Unknown edit PdfFieldDeleteEdit."),
                                                       QStringLiteral("edits"));
        EXPECT_EQ(error.Message(), expected.Message());
        EXPECT_EQ(error.ParamName(), QStringLiteral("edits"));
    }
    const QString saved = SaveChecked(*document, m_dir, QStringLiteral("out.pdf"));
    // The crop stood before the refused edit in the same call and must have taken effect.
    EXPECT_DOUBLE_EQ(QpdfPageBox(saved, 0, "/CropBox")->Left, 100);
}
