/*
 * Checks how the export window's choices become a format and a list of pages, with no window or
 * document. Each model is built from a page count, the current page counted from 1 and an initial
 * format, then driven through its cards, setters and commands. Pages come back counted from 0, and
 * an empty list without a problem stands for the whole document.
 */
#include "app/ExportDialog/ExportViewModel.h"
#include "app/ExportDialog/ExportChoice.h"
#include "tests/app/kit/StringTables.h"
#include "ui/RelayCommand.h"

#include <gtest/gtest.h>

using lumivelle::conversion::ExportViewModel;
using quorin::pdfengine::conversion::PdfExportFormat;

namespace {

class ExportViewModelTest : public ::testing::Test
{
protected:
    // Names and messages are compared as displayed text, so the tables are loaded once, before the
    // first model is made.
    static void SetUpTestSuite() { vellix::testing::AddStringTables(); }
};

TEST_F(ExportViewModelTest, TheInitialFormatIsChosenAndChoosingAnotherClearsIt)
{
    ExportViewModel model(12, 7, PdfExportFormat::Excel);
    EXPECT_EQ(model.Selected(), model.Choices().At(3));
    EXPECT_EQ(model.Selected()->Name(), QStringLiteral("Excel workbook"));
    EXPECT_EQ(model.Selected()->FidelityText(), QStringLiteral("Experimental"));
    EXPECT_TRUE(model.Selected()->IsExperimental());
    int announced = 0;
    QObject::connect(&model, &ExportViewModel::SelectedChanged, [&announced] { ++announced; });
    // Chosen on the card itself, as a click would do. Two cards change, but the model announces it
    // once.
    model.Choices().At(4)->SetIsSelected(true);
    EXPECT_FALSE(model.Choices().At(3)->IsSelected());
    EXPECT_EQ(model.Selected()->Extension(), QStringLiteral(".html"));
    EXPECT_EQ(announced, 1);
    model.ExportCommand()->Execute();
    EXPECT_TRUE(model.Accepted());
    EXPECT_TRUE(model.Pages().empty());

    // A format without a card leaves none chosen: Word document is the default.
    ExportViewModel none(3, 1, static_cast<PdfExportFormat>(99));
    // Selected() falls back to the first card, so there is still a format to export, though no
    // card is marked.
    EXPECT_EQ(none.Selected(), none.Choices().At(0));
    EXPECT_FALSE(none.Selected()->IsSelected());
    EXPECT_EQ(none.Choices().At(2)->Key(), QStringLiteral("powerPoint"));
    EXPECT_EQ(none.Choices().At(7)->Key(), QStringLiteral("json"));
}

TEST_F(ExportViewModelTest, PagesFollowTheScopeAndTheRange)
{
    struct Case {
        const char *Name;
        int Scope;
        const char *Range;
        std::vector<int> Pages;
        bool Problem;
    };
    // With 12 pages, "8-" runs to the end and gives 7 to 11. Semicolons separate too, and repeated
    // pages are merged: "2;2;2-3" gives 1, 2.
    const Case cases[] = {
        {"Every", 0, "", {}, false},
        {"Current", 1, "", {6}, false},
        {"EmptyRange", 2, "", {}, true},
        {"Mixed", 2, "1-3, 5, 8-", {0, 1, 2, 4, 7, 8, 9, 10, 11}, false},
        {"Backwards", 2, "3-1", {}, true},
        {"Zero", 2, "0", {}, true},
        {"PastTheEnd", 2, "13", {}, true},
        {"Repeats", 2, "2;2;2-3", {1, 2}, false},
        {"EnDash", 2, "5\u20137", {4, 5, 6}, false},
        {"InvalidButEvery", 0, "x", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ExportViewModel model(12, 7, PdfExportFormat::WordText);
        model.SetRangeText(QString::fromUtf8(c.Range));
        // Set after the text: an unreadable range is no problem while scope 0 ignores it.
        model.SetScopeIndex(c.Scope);
        EXPECT_EQ(model.Pages(), c.Pages);
        EXPECT_EQ(model.HasProblem(), c.Problem);
        EXPECT_EQ(model.ExportCommand()->CanExecute(), !c.Problem);
        if (c.Problem) {
            EXPECT_EQ(model.Problem(), QStringLiteral("Enter pages like 1-3, 5, 8- (between 1 and 12)."));
        }
    }
}

TEST_F(ExportViewModelTest, CancelClosesWithoutAccepting)
{
    ExportViewModel model(2, 1, PdfExportFormat::Text);
    int closes = 0;
    QObject::connect(&model, &ExportViewModel::closeRequested, [&closes] { ++closes; });
    model.CancelCommand()->Execute();
    // Cancel also asks the window to close, so only Accepted() tells it from an export.
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(model.Accepted());
}

} // namespace
