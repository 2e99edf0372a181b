/*
 * Stamps text on pages of several source variants, saves the result and looks for the text with
 * pdftotext. Each test opens its source with OpenVariant, applies edits, and saves through
 * SaveSound, which also runs the structural checks. The variant's password is passed to each of
 * these tools, so encrypted sources take the same path as plain ones.
 */
#include "engine/PdfDocument.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/PdfCheckers.h"
#include "tests/engine/edits/EditTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace vellix::testing;

namespace {

// Stamps hold on every kind of source: as written, with an inherited media box on a turned page, and
// encrypted under an open password.
class TextStampsTest : public ::testing::TestWithParam<SourceVariant>
{
protected:
    // Holds the variant's source as well as the stamped file, so it has to outlive the document;
    // as a member it lasts for the whole test.
    QTemporaryDir m_dir;

    // Saves the document, checks it with qpdf and poppler, and returns its path.
    QString SaveSound(const PdfDocument &document)
    {
        // The name is fixed, so a second save within one test would replace the first file.
        const QString path = SaveDocument(document, m_dir, QStringLiteral("stamped.pdf"));
        ExpectQpdfCheckPasses(path, GetParam().Password);
        EXPECT_EQ(PopplerWarnings(path, GetParam().Password), QString());
        return path;
    }

    // Pages count from one here, while the edits count from zero: index 2 in an edit is page 3
    // here.
    QString PageText(const QString &path, int page) { return PdfToText(path, page, GetParam().Password); }
};

} // namespace

TEST_P(TextStampsTest, NumberedLatinAndGreekStampsAreFoundByPdfToText)
{
    const TextPage page(QStringList {QStringLiteral("Body")});
    const auto document = OpenVariant(m_dir, TextPdf({page, page, page}), GetParam());
    // The number counts stamped pages, not positions in the document: index 0 gets 1 and index 2
    // gets 2. The total is the document's page count, so the last page reads Page 2/3. {N} isn't a
    // known placeholder and stays as typed, which shows that placeholders are case-sensitive.
    document->Apply({PdfTextStampEdit{.Pages = {0, 2}, .Template = QStringLiteral("Page {n}/{total} {N}"),
                                      .Position = StampPosition::TopRight, .FontSize = 12, .Color = 0x000000,
                                      .Opacity = 0.5, .Margin = 36, .StartNumber = 1},
                     PdfTextStampEdit{.Pages = {1}, .Template = QStringLiteral("Σελίδα {file}"),
                                      .Position = StampPosition::Center, .FontSize = 20,
                                      .FileName = QStringLiteral("ένα")}});
    const QString path = SaveSound(*document);
    EXPECT_TRUE(PageText(path, 1).contains(QStringLiteral("Page 1/3 {N}"))) << PageText(path, 1).toStdString();
    EXPECT_TRUE(PageText(path, 3).contains(QStringLiteral("Page 2/3 {N}"))) << PageText(path, 3).toStdString();
    // The file name is given in the edit and isn't taken from the saved path.
    EXPECT_TRUE(PageText(path, 2).contains(QStringLiteral("ένα"))) << PageText(path, 2).toStdString();
}

TEST_P(TextStampsTest, ASeeThroughStampFollowedByMoreEditsLeavesEveryNamedResourceOnThePage)
{
    // The stamp's graphics state must still be there after the page's content is written again.
    const auto document
        = OpenVariant(m_dir, TextPdf({TextPage(QStringList {QStringLiteral("Body text")})}), GetParam());
    document->Apply({PdfTextStampEdit {.Pages = {0},
        .Template = QStringLiteral("DRAFT"),
        .Position = StampPosition::Center,
        .FontSize = 40,
        .Color = 0xFF0000,
        .Opacity = 0.5}});
    // Adding text after the stamp makes the page's content change again while the first stamp's
    // resources are still in use.
    document->Apply({PdfAddTextEdit {
        .Page = 0, .Text = QStringLiteral("Added later"), .X = 36, .Y = 36, .FontSize = 12, .Color = 0xFF102030}});
    // A different opacity needs another graphics state next to the first, so neither may displace
    // the other.
    document->Apply({PdfTextStampEdit {.Pages = {0},
        .Template = QStringLiteral("COPY"),
        .Position = StampPosition::BottomRight,
        .FontSize = 20,
        .Color = 0x0000FF,
        .Opacity = 0.3}});
    // SaveSound matters more than the text search here: pdftotext can still find words whose
    // graphics state has gone, whereas the check for poppler warnings covers such a gap.
    const QString path = SaveSound(*document);
    const QString text = PageText(path, 1);
    for (const char *shown : {"Body text", "DRAFT", "Added later", "COPY"}) {
        EXPECT_TRUE(text.contains(QLatin1String(shown))) << shown << ": " << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, TextStampsTest, ::testing::ValuesIn(SourceVariants()),
    [](const ::testing::TestParamInfo<SourceVariant> &info) { return std::string(info.param.Name); });
