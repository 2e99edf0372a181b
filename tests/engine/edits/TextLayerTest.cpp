/*
 * Lays a one-page PDF of invisible recognised text over a page and checks that it is stretched to
 * the page as displayed, at each rotation and within a crop box. The positions come from
 * pdftotext's word boxes and from the engine's list of content objects. The last test covers the
 * size limit and layers that must be refused.
 */
#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/edits/EditTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace vellix::testing;

namespace {

// A recognised page as OCR delivers it: 1275 x 1650 units (the scanned image), invisible words at
// (100, 1500) and a white frame filling the page so that the layer's extent can be measured.
QByteArray Layer(const QByteArray &padding = {})
{
    // The padding becomes an extra stream that nothing refers to: it makes the file larger without
    // changing what the page shows.
    std::vector<QByteArray> extra;
    if (!padding.isEmpty()) {
        extra.push_back(StreamObject({}, padding));
    }
    // "3 Tr" selects the text mode that paints nothing, so the words can be extracted but not
    // seen.
    return OnePagePdf("1 g 0 0 1275 1650 re f BT 3 Tr /F1 40 Tf 100 1500 Td (Recognised words) Tj ET", 0, {}, extra,
                      {}, 1275, 1650);
}

// The word box pdftotext reports for word, in the page as displayed (origin top left).
std::optional<PdfRect> WordBox(const QString &path, const QString &word)
{
    const ProgramResult result = RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path,
                                                                          QStringLiteral("-")});
    // The word goes into the pattern unescaped, so it must not contain characters special to
    // regular expressions. The first match is taken.
    const QRegularExpression pattern(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">%1</word>)re").arg(word));
    const QRegularExpressionMatch match = pattern.match(result.Output);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // yMin lands in Bottom and yMax in Top. Both are measured downwards from the top of the page,
    // so Top is the larger value and marks the lower side of the word.
    return PdfRect{match.captured(1).toDouble(), match.captured(2).toDouble(), match.captured(3).toDouble(),
                   match.captured(4).toDouble()};
}

class TextLayerTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;

    std::unique_ptr<PdfDocument> Blank(int rotate, const QByteArray &pageExtra = {})
    {
        return PdfDocument::Open(WriteTestFile(m_dir, QStringLiteral("blank-%1.pdf").arg(rotate),
                                               OnePagePdf({}, rotate, {}, {}, pageExtra)));
    }

    // Each call starts from a new blank document, so one refusal cannot affect the next.
    void ExpectRefused(const QByteArray &layer, const QString &message, PdfError code)
    {
        try {
            Blank(0)->Apply({PdfTextLayerEdit{.Page = 0, .Layer = layer}});
            ADD_FAILURE() << "accepted";
        } catch (const PdfException &error) {
            EXPECT_EQ(error.Message(), message);
            EXPECT_EQ(error.Error(), code);
        }
    }
};

} // namespace

// The layer is stretched over the page as displayed: the words land where they were on the scan.
TEST_F(TextLayerTest, WordsLieWhereTheScanShowedThemOnEveryTurn)
{
    for (const int rotate : {0, 90, 180, 270}) {
        SCOPED_TRACE(rotate);
        const auto document = Blank(rotate);
        document->Apply({PdfTextLayerEdit{.Page = 0, .Layer = Layer()}});
        const QString saved = SaveChecked(*document, m_dir, QStringLiteral("layer-%1.pdf").arg(rotate));
        EXPECT_TRUE(PdfToText(saved, 1).contains(QStringLiteral("Recognised words")));
        // A quarter or three-quarter turn swaps the displayed sides, 792 x 612 instead of 612 x
        // 792.
        const bool turned = rotate % 180 != 0;
        const double width = turned ? 792 : 612;
        const double height = turned ? 612 : 792;
        const std::optional<PdfRect> box = WordBox(saved, QStringLiteral("Recognised"));
        ASSERT_TRUE(box.has_value());
        // Upright, the word starts at 100 * 612 / 1275 = 48 points; on its side at 100 * 792 /
        // 1275, about 62.
        EXPECT_NEAR(box->Left, 100 * width / 1275, 2);             // xMin
        // Upright, the baseline is 792 - 1500 * 792 / 1650 = 72 points from the top. The wider
        // slack allows for the word box reaching below the baseline.
        EXPECT_NEAR(box->Top, height - 1500 * height / 1650, 6);  // yMax: the baseline, from the top
    }
}

TEST_F(TextLayerTest, UsesTheCropBoxAsThePage)
{
    const auto document = Blank(0, "/CropBox [100 100 400 500]");
    document->Apply({PdfTextLayerEdit{.Page = 0, .Layer = Layer()}});
    const std::vector<PdfContentObject> objects = document->GetContentObjects(0);
    // The page has no content of its own, so the layer is the single object. Its white frame fills
    // the whole layer, which makes the object's box equal to the area covered: the crop box, not
    // the larger media box.
    ASSERT_EQ(objects.size(), 1U);
    EXPECT_EQ(objects[0].Kind, QStringLiteral("form"));
    EXPECT_NEAR(objects[0].Left, 100, 0.01);
    EXPECT_NEAR(objects[0].Bottom, 100, 0.01);
    EXPECT_NEAR(objects[0].Right, 400, 0.01);
    EXPECT_NEAR(objects[0].Top, 500, 0.01);
}

TEST_F(TextLayerTest, AcceptsSixteenMebibytesAndRefusesOneByteMore)
{
    const qsizetype limit = PdfTextLayerEdit::MaxLayerBytes;
    QByteArray layer;
    // A first estimate from a layer with one byte of padding. It comes out too small a correction
    // for the file's own growth: /Length alone goes from one digit to eight.
    qsizetype padding = limit - Layer(QByteArray(1, 'x')).size();
    // Each pass measures the real size and corrects the padding by the difference, until the layer
    // has exactly the limit's size or three attempts are used up.
    for (int attempt = 0; attempt < 3 && layer.size() != limit; ++attempt) {
        layer = Layer(QByteArray(padding + 1, 'x'));
        padding += limit - layer.size();
    }
    // Without the exact size the next two checks would not test the boundary.
    ASSERT_EQ(layer.size(), limit);
    EXPECT_NO_THROW(Blank(0)->Apply({PdfTextLayerEdit{.Page = 0, .Layer = layer}}));
    // One byte too many and an empty layer get the same message; bytes that only start like a PDF
    // pass the size check and fail on reading, with a message of their own.
    ExpectRefused(layer + ' ', QStringLiteral("The recognized text could not be added."), PdfError::InvalidFormat);
    ExpectRefused({}, QStringLiteral("The recognized text could not be added."), PdfError::InvalidFormat);
    ExpectRefused("%PDF-1.7 not really", QStringLiteral("The recognized text could not be read."),
                  PdfError::InvalidFormat);
}
