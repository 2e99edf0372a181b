/*
 * Checks that a font cut down to the glyphs of one text can stand in for the full font when that
 * text is set. The tests shape a text with the full font, pass the glyph ids and code points to
 * the subsetter, load the resulting bytes as a typeface and shape the text again. The fixture
 * supplies the layout that does the shaping and fails a test early when there is no private font
 * configuration.
 */
#include "engine/creation/FontSubset.h"

#include "engine/creation/FontManager.h"
#include "engine/creation/TextPdfLayout_p.h"
#include "tests/engine/creation/PrivateFonts.h"

#include <gtest/gtest.h>

using namespace quorin::pdfengine::creation;
using quorin::pdfengine::creation::TextPdfWriter::Layout;
using quorin::pdfengine::creation::TextPdfWriter::Shape;

namespace {

std::vector<char32_t> Codepoints(const QString &text)
{
    // toUcs4 joins surrogate pairs, so a character above U+FFFF gives one code point and not two.
    const QList<uint> runes = text.toUcs4();
    return {runes.begin(), runes.end()};
}

class FontSubsetTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(vellix::testing::PrivateFontConfigFile().isEmpty()); }

    Layout m_layout{500, 500, 10, 10, QStringLiteral("Sans")};
};

TEST_F(FontSubsetTest, KeepsTheGlyphIdsThatShapingFound)
{
    const TypefacePtr sans = m_layout.Face(QStringLiteral("Sans"), false, false);
    const QString text = QStringLiteral("Typeset \u00E9ffi");
    const Shape full = m_layout.ShapeRun(text, sans, 12);
    const std::optional<QByteArray> subset =
        FontSubset::Subset(sans->FontData(), sans->CollectionIndex(), {full.Glyphs.begin(), full.Glyphs.end()}, Codepoints(text));
    ASSERT_TRUE(subset.has_value());
    EXPECT_LT(subset->size(), sans->FontData().size() / 4);

    const TypefacePtr reduced = FontManager::FromData(*subset, *sans);
    ASSERT_NE(reduced, nullptr);
    // Equal ids mean that the subset keeps the numbering of the full font; otherwise glyphs shaped
    // earlier would point at other shapes.
    EXPECT_EQ(m_layout.ShapeRun(text, reduced, 12).Glyphs, full.Glyphs);
    // The text has no Q, so the reduced font must no longer offer one.
    EXPECT_FALSE(reduced->HasGlyph(U'Q'));
}

TEST_F(FontSubsetTest, EmptyRequestStillGivesAUsableFont)
{
    const TypefacePtr sans = m_layout.Face(QStringLiteral("Sans"), true, false);
    const std::optional<QByteArray> subset = FontSubset::Subset(sans->FontData(), sans->CollectionIndex(), {}, {});
    ASSERT_TRUE(subset.has_value());
    ASSERT_FALSE(subset->isEmpty());
    EXPECT_NE(FontManager::FromData(*subset, *sans), nullptr);
}

TEST_F(FontSubsetTest, CollectionMemberBecomesASingleFaceFont)
{
    const TypefacePtr sans = m_layout.Face(QStringLiteral("Sans"), false, false);
    const TypefacePtr cjk = m_layout.FaceFor(sans, U'\u4E2D');
    // ttcf is the tag that opens a font collection, a file holding several faces; CollectionIndex
    // tells the subsetter which one to take.
    ASSERT_TRUE(cjk->FontData().startsWith("ttcf")) << "the CJK fallback is expected to live in a collection";
    const QString text = QStringLiteral("\u4E2D\u6587");
    const Shape full = m_layout.ShapeRun(text, cjk, 12);
    const std::optional<QByteArray> subset =
        FontSubset::Subset(cjk->FontData(), cjk->CollectionIndex(), {full.Glyphs.begin(), full.Glyphs.end()}, Codepoints(text));
    ASSERT_TRUE(subset.has_value());
    EXPECT_FALSE(subset->startsWith("ttcf"));
    const TypefacePtr reduced = FontManager::FromData(*subset, *cjk);
    ASSERT_NE(reduced, nullptr);
    EXPECT_EQ(m_layout.ShapeRun(text, reduced, 12).Glyphs, full.Glyphs);
}

TEST_F(FontSubsetTest, BytesThatAreNoFontGiveNothing)
{
    EXPECT_FALSE(FontSubset::Subset(QByteArray("%PDF-1.7 not a font at all"), 0, {1, 2}, {U'a'}).has_value());
    EXPECT_FALSE(FontSubset::Subset(QByteArray(), 0, {}, {}).has_value());
}

} // namespace
