#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/layout/PdfPageLayout.h"
#include "tests/engine/EngineTestFiles.h"

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using vellix::testing::BuildPdf;

namespace {

struct Placed {
    const char *Text; // PDF string syntax, escapes allowed
    double X;
    double Y;
    int Size;
};

// One Letter page of Helvetica text, each piece in its own text object at its own place.
QByteArray PlacedTextPdf(const std::vector<Placed> &pieces)
{
    QByteArray content;
    for (const Placed &piece : pieces) {
        content += "BT /F1 " + QByteArray::number(piece.Size) + " Tf " + QByteArray::number(piece.X) + " "
            + QByteArray::number(piece.Y) + " Td (" + piece.Text + ") Tj ET\n";
    }
    return BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
        "/Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    });
}

} // namespace

// A title over two columns, the second opening with its own heading, a table below them and a closing
// line. The first column breaks a word with a soft hyphen (WinAnsi 0xAD), which PDFium hands out as
// something other than a hyphen-minus; the analysis must still rejoin the word.
TEST(PdfDocumentLayoutTest, TwoColumnPageWithHeadingTableAndBrokenWord)
{
    const auto document = PdfDocument::OpenBytes(PlacedTextPdf({
        {"Annual report", 72, 740, 20},
        {"The first column", 72, 700, 10},
        {"reaches inter\\255", 72, 688, 10},
        {"national readers.", 72, 676, 10},
        {"Outlook", 320, 702, 14},
        {"The second column", 320, 684, 10},
        {"follows the first.", 320, 672, 10},
        {"Item", 72, 600, 10},
        {"Count", 250, 600, 10},
        {"Apples", 72, 586, 10},
        {"3", 250, 586, 10},
        {"Pears", 72, 572, 10},
        {"12", 250, 572, 10},
        {"Closing words.", 72, 520, 10},
    }));
    const PdfPageLayout layout = document->GetPageLayout(0);
    EXPECT_EQ(layout.Width, 612);
    EXPECT_EQ(layout.Height, 792);
    EXPECT_EQ(layout.BodySize, 10);
    std::vector<std::pair<PdfBlockKind, QString>> blocks;
    for (const PdfTextBlock &block : layout.Blocks) {
        blocks.emplace_back(block.Kind, block.Text);
    }
    const std::vector<std::pair<PdfBlockKind, QString>> expected{
        {PdfBlockKind::Heading, QStringLiteral("Annual report")},
        {PdfBlockKind::Paragraph, QStringLiteral("The first column reaches international readers.")},
        {PdfBlockKind::Heading, QStringLiteral("Outlook")},
        {PdfBlockKind::Paragraph, QStringLiteral("The second column follows the first.")},
        {PdfBlockKind::Table, QStringLiteral("Item\tCount\nApples\t3\nPears\t12")},
        {PdfBlockKind::Paragraph, QStringLiteral("Closing words.")},
    };
    EXPECT_EQ(blocks, expected);
    ASSERT_EQ(layout.Tables.size(), 1u);
    EXPECT_EQ(layout.Tables[0].ColumnCount(), 2);
}

TEST(PdfDocumentLayoutTest, APageOutsideTheDocumentIsNotFound)
{
    const auto document = PdfDocument::OpenBytes(PlacedTextPdf({{"Hello", 72, 700, 12}}));
    try {
        (void)document->GetPageLayout(1);
        FAIL() << "expected PageNotFound";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Error(), PdfError::PageNotFound);
        EXPECT_EQ(error.Message(), QStringLiteral("Page 2 does not exist."));
    }
}
