/*
 * Adds text to generated pages through PdfDocument::Apply and checks the outcome with qpdf and
 * pdftotext. One test covers line breaks on upright and turned pages; the other covers which text
 * and font sizes are refused.
 */
#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/PdfCheckers.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace vellix::testing;

TEST(AddedTextTest, LinesAreFoundByPdfToTextOnPlainAndTurnedPages)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const int rotate : {0, 90}) {
        SCOPED_TRACE(rotate);
        TextPage page;
        page.Rotate = rotate;
        const auto document = PdfDocument::OpenBytes(TextPdf({page}));
        // Mixes both kinds of line break with an empty line and a trailing break; the visible
        // lines on either side must survive.
        document->Apply({PdfAddTextEdit{.Page = 0, .Text = QStringLiteral("First line\r\n\nThird line\n"), .X = 36,
                                        .Y = 36, .FontSize = 12, .Color = 0xFF102030}});
        // Both rotations share the directory, so the angle goes into the file name.
        const QString path = SaveDocument(*document, dir, QStringLiteral("added%1.pdf").arg(rotate));
        ExpectQpdfCheckPasses(path);
        const ProgramResult text = RunProgram(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        EXPECT_TRUE(text.Output.contains(QStringLiteral("First line"))) << text.Output.toStdString();
        EXPECT_TRUE(text.Output.contains(QStringLiteral("Third line"))) << text.Output.toStdString();
    }
}

TEST(AddedTextTest, RefusesTextTheStandardFontsCannotShowAndBadSizes)
{
    const auto document = PdfDocument::OpenBytes(TextPdf({TextPage()}));
    // Text made of line breaks alone draws nothing, so even a size of 0 is accepted. With a
    // visible letter the same size is refused below. All four edits use one document, so a refused
    // edit must leave it usable for the last one.
    EXPECT_NO_THROW(document->Apply({PdfAddTextEdit{.Page = 0, .Text = QStringLiteral("\r\n"), .FontSize = 0}}));
    EXPECT_THROW(document->Apply({PdfAddTextEdit{.Page = 0, .Text = QStringLiteral("中"), .FontSize = 12}}),
                 PdfException);
    EXPECT_THROW(document->Apply({PdfAddTextEdit{.Page = 0, .Text = QStringLiteral("a"), .FontSize = 0}}),
                 quorin::core::ArgumentOutOfRangeException);
    EXPECT_NO_THROW(document->Apply({PdfAddTextEdit{.Page = 0, .Text = QStringLiteral("a"), .FontSize = 500}}));
}
