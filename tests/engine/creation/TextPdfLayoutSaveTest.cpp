#include "engine/creation/TextPdfLayout_p.h"

#include "engine/PdfDocument.h"

#include "tests/engine/creation/PrivateFonts.h"
#include "tests/engine/creation/WordBoxes.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

using namespace quorin::pdfengine::creation;
using namespace quorin::pdfengine::creation::TextPdfWriter;
using vellix::testing::ProgramResult;
using vellix::testing::RunProgram;
using vellix::testing::WordBox;
using vellix::testing::WordBoxes;

namespace {

constexpr float pageWidth = 400;
constexpr float pageHeight = 600;

// The words pdftotext reads, each checked to start exactly where the page put a glyph on that word's line:
// the widths and adjustments written carry every glyph to its measured place.
QStringList WordsReadInPlace(const QString &pdf, const Page &page)
{
    struct Placed {
        double X;
        double Baseline;
    };
    std::vector<Placed> glyphs;
    for (const GlyphRun &run : page.Runs) {
        for (const QPointF &point : run.Positions) {
            glyphs.push_back({point.x(), point.y()});
        }
    }
    QStringList read;
    for (const WordBox &word : WordBoxes(pdf)) {
        read << word.Text;
        const bool placed = std::any_of(glyphs.begin(), glyphs.end(), [&](const Placed &glyph) {
            return std::abs(glyph.X - word.Left) < 0.01 && glyph.Baseline > word.Top && glyph.Baseline < word.Bottom;
        });
        EXPECT_TRUE(placed) << word.Text.toStdString() << " at " << word.Left;
    }
    return read;
}

class TextPdfLayoutSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_FALSE(vellix::testing::PrivateFontConfigFile().isEmpty());
    }

    void Typeset(const QString &markdown)
    {
        for (const Block &block : ParseMarkdown(markdown)) {
            m_layout.Add(block, true);
        }
    }

    // A change made to the glyph runs of a laid-out page.
    using RunsChange = std::function<void(std::vector<GlyphRun> &)>;

    // text laid out alone as a paragraph, its first page's runs then changed.
    static std::vector<Page> ChangedParagraph(const QString &text, const RunsChange &change)
    {
        Layout layout(pageWidth, pageHeight, 40, 11, QStringLiteral("Sans"));
        layout.Add(Block(Kind::Paragraph, text), false);
        std::vector<Page> pages = layout.Pages();
        change(pages.front().Runs);
        return pages;
    }

    static std::optional<QByteArray> Direct(const std::vector<Page> &pages)
    {
        return WriteDirect(pages, pageWidth, pageHeight, SubsetFaces(pages),
            {QStringLiteral("Typeset \u00E9t\u00E9"), QByteArrayLiteral("D:20261218120000Z")});
    }

    // Writes the PDF and checks it with qpdf; returns its path.
    QString Saved(const QByteArray &pdf)
    {
        const QString path = m_dir.filePath(QStringLiteral("direct.pdf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        file.close();
        const ProgramResult check = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
        EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
        return path;
    }

    QTemporaryDir m_dir;
    Layout m_layout {pageWidth, pageHeight, 40, 11, QStringLiteral("Sans")};
};

// Kerned pairs, bold and italic words, a heading and lines long enough to wrap: every word pdftotext reads
// starts exactly where the layout put a glyph on that line, so the widths and adjustments written carry
// every glyph to its measured place, and the fonts are embedded subsets that map back to the text.
TEST_F(TextPdfLayoutSaveTest, GlyphsLandWhereTheLayoutPutThemAndReadBackAsTheText)
{
    const QString prose = QStringLiteral("AVAVAV WAVY Toy office affluent **bold WAVE** and *italic AVA* words, "
                                         "Yesterday's figures were fine. ");
    Typeset(QStringLiteral("# Heading Tokyo AV\n\n") + prose.repeated(6));
    const std::optional<QByteArray> pdf = Direct(m_layout.Pages());
    ASSERT_TRUE(pdf);
    const QString path = Saved(*pdf);

    const QStringList read = WordsReadInPlace(path, m_layout.Pages().front());
    QString expected = QStringLiteral("Heading Tokyo AV ") + prose.repeated(6);
    EXPECT_EQ(read.join(u' '), expected.remove(u'*').simplified());

    const ProgramResult fonts = RunProgram(QStringLiteral("pdffonts"), {path});
    const QStringList rows = fonts.Output.split(u'\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_EQ(rows.size(), 3) << fonts.Output.toStdString(); // regular, bold and italic
    for (const QString &row : rows) {
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^[A-Z]{6}\\+DejaVuSans\\S* +CID TrueType +Identity-H +yes yes yes "))
                .match(row)
                .hasMatch())
            << row.toStdString();
    }
    const ProgramResult info = RunProgram(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.Output.contains(QStringLiteral("Typeset \u00E9t\u00E9"))) << info.Output.toStdString();
}

// A glyph set above the others' baseline is drawn there, its text still read in place.
TEST_F(TextPdfLayoutSaveTest, GlyphOffTheBaselineIsDrawnWhereItWasPut)
{
    Typeset(QStringLiteral("low high"));
    std::vector<Page> pages = m_layout.Pages();
    GlyphRun &run = pages.front().Runs.front();
    ASSERT_EQ(run.Positions.size(), 8u);
    for (size_t i = 4; i < run.Positions.size(); ++i) {
        run.Positions[i].ry() -= 4;
    }
    const std::optional<QByteArray> pdf = Direct(pages);
    ASSERT_TRUE(pdf);
    const std::vector<WordBox> words = WordBoxes(Saved(*pdf));
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].Text, QStringLiteral("low"));
    EXPECT_EQ(words[1].Text, QStringLiteral("high"));
    EXPECT_NEAR(words[0].Bottom - words[1].Bottom, 4, 0.01);
    EXPECT_NEAR(words[1].Left, run.Positions[4].x(), 0.01);
}

// What only the general drawing path writes faithfully is left to it: the direct writer declines the
// whole document.
TEST_F(TextPdfLayoutSaveTest, PagesTheDirectWriterCannotKeepFaithfulAreLeftToCairo)
{
    struct Case {
        const char *Name;
        QString Text;
        RunsChange Change;
        bool Direct;
    };
    const std::vector<Case> cases = {
        {"PlainText", QStringLiteral("Hello world"), [](std::vector<GlyphRun> &) {}, true},
        {"ColourEmoji", QStringLiteral("Family \U0001F468\u200D\U0001F469\u200D\U0001F467"),
            [](std::vector<GlyphRun> &runs) {
                EXPECT_TRUE(std::any_of(
                    runs.begin(), runs.end(), [](const GlyphRun &run) { return run.Typeface->HasColorGlyphs(); }));
            },
            false},
        {"StretchedRun", QStringLiteral("Hello world"), [](std::vector<GlyphRun> &runs) { runs.front().Stretch = 2; },
            false},
        {"VowelledArabic", QStringLiteral("\u0645\u064E\u0631\u0652\u062D\u064E\u0628\u064B\u0627"),
            [](std::vector<GlyphRun> &) {}, false},
        {"LamAlefLigature", QStringLiteral("\u0627\u0644\u0633\u0644\u0627\u0645"), [](std::vector<GlyphRun> &) {},
            true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Direct(ChangedParagraph(c.Text, c.Change)).has_value(), c.Direct);
    }
}

// Text that no single glyph carries through the font's map reads back all the same, in pdftotext and in
// PDFium, and the glyphs after it stay in place: letters with combining marks, a run whose clusters join
// two glyphs, and a glyph drawn for two different texts.
TEST_F(TextPdfLayoutSaveTest, TextNoSingleGlyphCarriesReadsBackThroughActualText)
{
    struct Case {
        const char *Name;
        QString Text;
        RunsChange Change;
        QString Read;
    };
    const std::vector<Case> cases = {
        {"CombiningMarks", QStringLiteral("Marks: a\u1DC0 e\u0301 n\u0303 q\u0323\u0307"),
            [](std::vector<GlyphRun> &) {}, QStringLiteral("Marks: a\u1DC0 e\u0301 n\u0303 q\u0323\u0307")},
        {"ClusterOfTwoGlyphs", QStringLiteral("Hello world"),
            [](std::vector<GlyphRun> &runs) { runs.front().Clusters[1] = runs.front().Clusters[0]; },
            QStringLiteral("Hello world")},
        {"GlyphForTwoTexts", QStringLiteral("Hello world"),
            [](std::vector<GlyphRun> &runs) {
                GlyphRun other = runs.front();
                other.Text = QStringLiteral("Jello world");
                for (QPointF &point : other.Positions) {
                    point.ry() += 30;
                }
                runs.push_back(other);
            },
            QStringLiteral("Hello world Jello world")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<Page> pages = ChangedParagraph(c.Text, c.Change);
        const std::optional<QByteArray> pdf = Direct(pages);
        ASSERT_TRUE(pdf);
        const QString path = Saved(*pdf);
        EXPECT_EQ(WordsReadInPlace(path, pages.front()).join(u' '), c.Read);
        const auto document = quorin::pdfengine::PdfDocument::OpenBytes(*pdf);
        EXPECT_EQ(document->GetPageText(0).simplified(), c.Read);
    }
}

} // namespace
