#include "engine/PdfDocument.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/PdfCheckers.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace vellix::testing;

TEST(TextStampsTest, NumberedLatinAndGreekStampsAreFoundByPdfToText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto document = PdfDocument::OpenBytes(TextPdf({TextPage(), TextPage(), TextPage()}));
    document->Apply({PdfTextStampEdit{.Pages = {0, 2}, .Template = QStringLiteral("Page {n}/{total} {N}"),
                                      .Position = StampPosition::TopRight, .FontSize = 12, .Color = 0x000000,
                                      .Opacity = 0.5, .Margin = 36, .StartNumber = 1},
                     PdfTextStampEdit{.Pages = {1}, .Template = QStringLiteral("Σελίδα {file}"),
                                      .Position = StampPosition::Center, .FontSize = 20,
                                      .FileName = QStringLiteral("ένα")}});
    const QString path = SaveDocument(*document, dir, QStringLiteral("stamped.pdf"));
    ExpectQpdfCheckPasses(path);
    const auto pageText = [&](int page) {
        return RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                         QString::number(page), path, QStringLiteral("-")})
            .Output;
    };
    EXPECT_TRUE(pageText(1).contains(QStringLiteral("Page 1/3 {N}"))) << pageText(1).toStdString();
    EXPECT_TRUE(pageText(3).contains(QStringLiteral("Page 2/3 {N}"))) << pageText(3).toStdString();
    EXPECT_TRUE(pageText(2).contains(QStringLiteral("ένα"))) << pageText(2).toStdString();
}
