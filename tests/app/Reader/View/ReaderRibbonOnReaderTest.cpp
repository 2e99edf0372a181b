/*
 * Checks how zoom presets are read from text, and that the ribbon's page box and zoom menu act on
 * the selected document of a real reader. The ribbon tests load the page, with or without a
 * document opened first, find controls by their object names, click and type as a user would, and
 * then compare the tab's state with the texts shown.
 */
#include "app/Navigation/ZoomPreset.h"
#include "app/Reader/PdfTabViewModel.h"
#include "tests/app/Reader/View/ReaderViewFixture.h"
#include "tests/support/WorkerTestFiles.h"

#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using lumivelle::reader::ZoomPreset;
using namespace vellix::testing;

namespace {

// An empty Factor means that the text has to be refused.
struct PresetCase {
    const char *Name;
    const char *Tag;
    std::optional<double> Factor;
};

// The presets' texts read the same whatever the interface language; anything else is no preset.
TEST(ZoomPresetTest, ReadsAPointDecimalAndNothingElse)
{
    // Blanks around the number, a plus sign and an exponent are accepted. "1,25" is refused as a
    // whole, not read as 1 up to the comma.
    const PresetCase cases[] = {
        {"Half", "0.5", 0.5},
        {"Quarter", "1.25", 1.25},
        {"Whole", "4", 4.0},
        {"Blanks", " 1.5 ", 1.5},
        {"Sign", "+2", 2.0},
        {"Exponent", "1e0", 1.0},
        {"DecimalComma", "1,25", std::nullopt},
        {"Word", "big", std::nullopt},
        {"Empty", "", std::nullopt},
    };
    for (const PresetCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ZoomPreset::Parse(QString::fromLatin1(c.Tag)), c.Factor);
    }
}

// The ribbon inside the reader page, over the application's real reader and a real manual.
class ReaderRibbonOnReaderTest : public ReaderViewFixture
{
protected:
    void Click(const QString &name) { Press(Item(name), Qt::LeftButton); }

    QTemporaryDir m_dir;
};

TEST_F(ReaderRibbonOnReaderTest, ThePageBoxAndTheZoomMenuActOnTheSelectedDocument)
{
    OpenFiles({WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"))});
    Load();
    lumivelle::reader::PdfTabViewModel *tab = m_reader->SelectedDocument();
    ASSERT_NE(tab, nullptr);
    // The test goes to page 4, which has to exist.
    ASSERT_GT(tab->PageCount(), 4);
    EXPECT_EQ(m_view.Read(QStringLiteral("PageBox"), "text").toString(), QStringLiteral("1"));
    EXPECT_EQ(
        m_view.Read(QStringLiteral("pageCount"), "text").toString(), QStringLiteral("/ %1").arg(tab->PageCount()));

    Click(QStringLiteral("PageBox"));
    // Selecting the old "1" first lets the typed 4 replace it; otherwise the digits would join
    // into another page number.
    QTest::keySequence(m_view.Window(), QKeySequence::SelectAll);
    QTest::keyClick(m_view.Window(), Qt::Key_4);
    QTest::keyClick(m_view.Window(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(tab->CurrentPage(), 4);

    // The menu has to be open before its preset can be clicked.
    Click(QStringLiteral("home.zoomMenu"));
    Click(QStringLiteral("home.zoomMenu.preset1.25"));
    EXPECT_DOUBLE_EQ(tab->Zoom(), 1.25);
    EXPECT_EQ(m_view.Read(QStringLiteral("home.zoomMenu"), "text").toString(), tab->ZoomText());
    EXPECT_EQ(tab->CurrentPage(), 4) << "the reading position stays";
}

TEST_F(ReaderRibbonOnReaderTest, WithoutADocumentTheZoomReadsADashAndTheGroupsAreDisabled)
{
    // Nothing is opened before loading, so no document is selected. Opening a file has to stay
    // possible in that state, while the commands that need a document are disabled.
    Load();
    EXPECT_EQ(m_view.Read(QStringLiteral("home.zoomMenu"), "text").toString(), QStringLiteral("\u2014"));
    EXPECT_TRUE(Item(QStringLiteral("home.open"))->isEnabled());
    EXPECT_FALSE(Item(QStringLiteral("home.print"))->isEnabled());
    EXPECT_FALSE(Item(QStringLiteral("home.zoomIn"))->isEnabled());
    EXPECT_FALSE(Item(QStringLiteral("SearchBox"))->isEnabled());
}

} // namespace
