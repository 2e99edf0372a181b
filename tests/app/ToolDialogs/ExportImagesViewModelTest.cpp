/*
 * Checks how the image export view model turns its choices into a request of pages, format,
 * resolution and quality. Out-of-range format and resolution indexes are clamped, and the page
 * scope decides whether the range text counts; an invalid range yields a problem text and disables
 * the export command. Export and cancel both ask for the dialog to close, so Accepted is what
 * tells them apart.
 */
#include "app/ToolDialogs/ExportImagesViewModel.h"

#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"
#include "ui/RelayCommand.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using lumivelle::tooldialogs::ExportImagesViewModel;
using quorin::localization::Localizer;
using quorin::pdfengine::creation::PdfImageFormat;

namespace {

class ExportImagesViewModelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Localizer::Current().AddResources(quorin::localization::StringResourceFolder(QStringLiteral("vellix_app")));
    }
};

TEST_F(ExportImagesViewModelTest, TheDefaultsExportEveryPageAsPngAt150Dpi)
{
    // Ten pages with page 4 current, counted from 1. In the request, an empty page list stands for
    // every page.
    const ExportImagesViewModel model(10, 4);
    const auto request = model.Request();
    EXPECT_TRUE(request.Pages.empty());
    EXPECT_EQ(request.Format, PdfImageFormat::Png);
    EXPECT_DOUBLE_EQ(request.Dpi, 150);
    EXPECT_EQ(request.Quality, 90);
    EXPECT_FALSE(model.HasQuality());
    EXPECT_FALSE(model.HasProblem());
    EXPECT_TRUE(model.ExportCommand()->CanExecute());
}

TEST_F(ExportImagesViewModelTest, TheScopeDecidesThePages)
{
    struct ScopeCase {
        const char *Name;
        int Scope;
        QString Range;
        std::vector<int> Pages;
        bool Valid;
    };
    // Typed pages count from 1, requested ones from 0: "8-" in ten pages gives 7, 8 and 9. An en
    // dash and a semicolon also work, and the repeated 3 yields one entry. A range past page 10 is
    // rejected whole, not cut short, and leaves the list empty.
    const std::vector<ScopeCase> cases {
        {"CurrentPage", 1, {}, {3}, true},
        {"Range", 2, QStringLiteral("1-3, 5, 8-"), {0, 1, 2, 4, 7, 8, 9}, true},
        {"EnDashAndSemicolon", 2, QStringLiteral("2\u20133; 3"), {1, 2}, true},
        {"PastTheEnd", 2, QStringLiteral("4-11"), {}, false},
        {"Blank", 2, QStringLiteral("  "), {}, false},
        {"RangeTextIgnoredForEveryPage", 0, QStringLiteral("nonsense"), {}, true},
    };
    for (const ScopeCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ExportImagesViewModel model(10, 4);
        // The text is set while the scope is still every page, so the scope change has to bring
        // the range into effect.
        model.SetRangeText(c.Range);
        model.SetScopeIndex(c.Scope);
        EXPECT_EQ(model.Request().Pages, c.Pages);
        EXPECT_EQ(model.HasProblem(), !c.Valid);
        EXPECT_EQ(model.ExportCommand()->CanExecute(), c.Valid);
        if (!c.Valid) {
            EXPECT_EQ(model.Problem(), QStringLiteral("Enter pages like 1-3, 5, 8- (between 1 and 10)."));
        }
    }
}

TEST_F(ExportImagesViewModelTest, FormatResolutionAndQualityAreLimited)
{
    ExportImagesViewModel model(3, 1);
    QSignalSpy format(&model, &ExportImagesViewModel::FormatIndexChanged);
    model.SetFormatIndex(2);
    EXPECT_EQ(format.count(), 1);
    EXPECT_TRUE(model.HasQuality());
    // The fraction is dropped, 55.9 to 55.
    model.SetQuality(55.9);
    model.SetResolutionIndex(9);
    EXPECT_EQ(model.Request().Format, PdfImageFormat::WebP);
    EXPECT_EQ(model.Request().Quality, 55);
    EXPECT_DOUBLE_EQ(model.Request().Dpi, 600);
    model.SetFormatIndex(7);
    model.SetResolutionIndex(-2);
    // An empty QVariant brings back the default 90; converted to a number it would give 0.
    model.SetQualityValue(QVariant());
    EXPECT_EQ(model.Request().Format, PdfImageFormat::Tiff);
    EXPECT_DOUBLE_EQ(model.Request().Dpi, 72);
    EXPECT_EQ(model.Request().Quality, 90);
}

TEST_F(ExportImagesViewModelTest, ExportAcceptsAndCancelDoesNot)
{
    ExportImagesViewModel model(3, 1);
    QSignalSpy closing(&model, &ExportImagesViewModel::closeRequested);
    model.CancelCommand()->Execute();
    EXPECT_FALSE(model.Accepted());
    model.ExportCommand()->Execute();
    EXPECT_TRUE(model.Accepted());
    EXPECT_EQ(closing.count(), 2);
}

} // namespace
