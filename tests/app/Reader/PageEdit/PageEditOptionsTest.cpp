/*
 * Runs PageEditOptions through its settings and compares the edits it builds for a list of target
 * pages. Each build case arranges the options, calls BuildEdits with its targets and a fixed date,
 * and expects either a list of crop, resize or stamp edits or one problem message. Settings go in
 * as a user could leave them, empty or out of range, so the cases also pin how values are bounded
 * and converted from millimetres to points. A second fixture covers the state behind the edits:
 * tool choice, stamp positions, templates and paper names.
 */
#include "app/Reader/PageEdit/PageEditOptions.h"

#include "tests/app/Reader/ReaderTabs.h"
#include "ui/RelayCommand.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using lumivelle::editing::EditProblem;
using lumivelle::editing::PageEditOptions;
using lumivelle::editing::PageEdits;
using lumivelle::editing::PageTarget;
using lumivelle::editing::PageTool;
using quorin::pdfengine::PdfCropEdit;
using quorin::pdfengine::PdfPageEdit;
using quorin::pdfengine::PdfResizeEdit;
using quorin::pdfengine::PdfTextStampEdit;
using quorin::pdfengine::StampPosition;

namespace {

// Factor from millimetres, the unit of the crop and paper settings, to the points that the edits
// carry. A 10 mm margin is therefore expected as 10 * mm.
constexpr double mm = PageEditOptions::PointsPerMm;
const quorin::pdfengine::PdfPageSize a4 {595.28, 841.89};
const quorin::pdfengine::PdfPageSize a4Landscape {841.89, 595.28};
// A fixed day passed to BuildEdits keeps the Date field of the stamps the same on every run; it is
// expected in ISO form, 2026-12-17.
const QDate today(2026, 12, 17);

// Targets whose size and file do not matter to the case: upright A4 pages of one file, with
// zero-based indexes. The file name is filled in on purpose, as stamps without a {file} token must
// still come out with an empty FileName.
std::vector<PageTarget> Portrait(std::vector<int> indexes)
{
    std::vector<PageTarget> targets;
    for (const int index : indexes) {
        targets.push_back({index, a4, QStringLiteral("Report.pdf")});
    }
    return targets;
}

// Sets just the three fields that differ between runs and leaves the rest at the defaults of
// PdfTextStampEdit. Expected and actual stamps both pass through here, so the untouched fields
// compare equal.
PdfTextStampEdit Stamp(std::vector<int> pages, int start, QString file = {})
{
    PdfTextStampEdit edit;
    edit.Pages = std::move(pages);
    edit.StartNumber = start;
    edit.FileName = std::move(file);
    return edit;
}

// One row of the table. Arrange starts from freshly constructed options, so a case lists only what
// departs from the defaults. The type held by Expected decides the outcome: a QString means that
// building must fail with that message.
struct BuildCase {
    const char *Name;
    std::function<void(PageEditOptions &)> Arrange;
    std::vector<PageTarget> Targets;
    // The expected edits with the fields that matter; stamps are compared on pages, start and file only
    // unless Exact is set.
    std::variant<std::vector<PdfPageEdit>, QString> Expected;
    bool Exact = false;
};

class PageEditOptionsBuildTest : public ::testing::TestWithParam<BuildCase>
{
protected:
    static void SetUpTestSuite() { vellix::testing::LoadApplicationStrings(); }
};

// Stamps keep the fields the case names; the rest comes from the options and is checked elsewhere.
PdfPageEdit Comparable(const PdfPageEdit &edit, bool exact)
{
    // Crop and resize edits are returned whole, so all their fields are compared in every case;
    // only stamps of an inexact case are cut down.
    if (const auto *stamp = std::get_if<PdfTextStampEdit>(&edit); stamp != nullptr && !exact) {
        return Stamp(stamp->Pages, stamp->StartNumber, stamp->FileName);
    }
    return edit;
}

// Takes one of two paths. An expected message is compared together with the fixed problem title,
// and the test ends there. Otherwise the built edits are reduced by Comparable and compared as a
// list, so their number and order count as well.
TEST_P(PageEditOptionsBuildTest, BuildsTheEditsOrTheProblem)
{
    const BuildCase &c = GetParam();
    PageEditOptions options;
    c.Arrange(options);

    const PageEdits built = options.BuildEdits(c.Targets, today);

    if (const auto *message = std::get_if<QString>(&c.Expected)) {
        ASSERT_TRUE(std::holds_alternative<EditProblem>(built));
        EXPECT_EQ(std::get<EditProblem>(built), (EditProblem {QStringLiteral("Could not change the pages"), *message}));
        return;
    }
    // The streamed text is evaluated only when the assertion fails, and the variant then holds an
    // EditProblem. On success std::get is not reached, so it cannot throw.
    ASSERT_TRUE(std::holds_alternative<std::vector<PdfPageEdit>>(built))
        << std::get<EditProblem>(built).Message.toStdString();
    std::vector<PdfPageEdit> edits;
    for (const PdfPageEdit &edit : std::get<std::vector<PdfPageEdit>>(built)) {
        edits.push_back(Comparable(edit, c.Exact));
    }
    EXPECT_EQ(edits, std::get<std::vector<PdfPageEdit>>(c.Expected));
}

// The enumerators of PageTool double as tool indexes, so their order must stay in step with what
// SetToolIndex accepts.
void Tool(PageEditOptions &options, PageTool tool)
{
    options.SetToolIndex(static_cast<int>(tool));
}

using Edits = std::vector<PdfPageEdit>;

// Cases without a call to Tool run with the crop tool in automatic mode, the state of new options.
// That mode takes a 10 by 10 point page without a size check, while manual margins are measured
// against each page.
INSTANTIATE_TEST_SUITE_P(Tools, PageEditOptionsBuildTest,
    ::testing::Values(
        BuildCase {"NoTargetsIsAProblemForEveryTool", [](PageEditOptions &) {}, {},
            QStringLiteral("There are no pages to change.")},
        BuildCase {"AutomaticCropChecksNoSize", [](PageEditOptions &o) { o.setProperty("cropPadding", 5); },
            {{0, {10, 10}, {}}}, Edits {PdfCropEdit {{0}, 0, 0, 0, 0, true, 5 * mm}}},
        BuildCase {"ManualCropOfA4WithDefaultMargins", [](PageEditOptions &o) { o.SetCropMargins(true); },
            Portrait({0, 2}), Edits {PdfCropEdit {{0, 2}, 10 * mm, 10 * mm, 10 * mm, 10 * mm, false, 12}}},
        BuildCase {"ManualCropLeavingExactly18PointsPasses",
            [](PageEditOptions &o) {
                o.SetCropMargins(true);
                o.setProperty("cropLeft", 0);
                // An empty value counts as a margin of 0. With both side margins gone, all 18
                // points of the width remain, the smallest remainder that passes.
                o.setProperty("cropRight", QVariant());
            },
            {{0, {18, 100}, {}}}, Edits {PdfCropEdit {{0}, 0, 10 * mm, 0, 10 * mm, false, 12}}},
        BuildCase {"ManualCropNamesTheFirstFailingTarget",
            [](PageEditOptions &o) {
                o.SetCropMargins(true);
                // Page index 6 is 60 points wide and the two default 10 mm margins take about
                // 56.7, leaving 3.3, less than the 18 required. Index 7 fails too, but the message
                // names the first failure, counted from one: page 7.
                o.setProperty("cropTop", -4);
            },
            {{4, a4, {}}, {6, {60, 800}, {}}, {7, {10, 10}, {}}}, QStringLiteral("The margins are larger than page 7.")},
        BuildCase {"ResizeToCustomDefaults", [](PageEditOptions &o) {
                Tool(o, PageTool::Resize);
                // Index 5 is the custom paper, whose size starts at 210 by 297 mm. The other
                // indexes stand for named papers.
                o.SetPaperIndex(5);
                o.setProperty("keepOrientation", false);
            }, Portrait({1}), Edits {PdfResizeEdit {{1}, 210 * mm, 297 * mm}}},
        BuildCase {"ACustomWidthOf12Point7MmIsAccepted", [](PageEditOptions &o) {
                Tool(o, PageTool::Resize);
                o.SetPaperIndex(5);
                // 12.7 mm is half an inch, 36 points, and still passes. The next case shows that
                // 12.6 mm does not, so the 13 mm in the message is a rounded figure.
                o.setProperty("paperWidth", 12.7);
            }, Portrait({0}), Edits {PdfResizeEdit {{0}, 12.7 * mm, 297 * mm}}},
        BuildCase {"ACustomWidthOf12Point6MmIsRefused", [](PageEditOptions &o) {
                Tool(o, PageTool::Resize);
                o.SetPaperIndex(5);
                o.setProperty("paperWidth", 12.6);
            }, Portrait({0}), QStringLiteral("Choose a paper size between 13 mm and 5 m.")},
        BuildCase {"AClearedWidthIsRefused", [](PageEditOptions &o) {
                Tool(o, PageTool::Resize);
                o.SetPaperIndex(5);
                // A cleared field is refused like a size out of range. It does not fall back to
                // the default width, unlike an empty start number, which becomes 1.
                o.setProperty("paperWidth", QString());
            }, Portrait({0}), QStringLiteral("Choose a paper size between 13 mm and 5 m.")},
        BuildCase {"NoPaperChosenIsRefused", [](PageEditOptions &o) {
                Tool(o, PageTool::Resize);
                // Index -1 means no selection. It is kept rather than clamped to the first paper,
                // so building reports the problem instead of resizing to A4.
                o.SetPaperIndex(-1);
            }, Portrait({0}),
            QStringLiteral("Choose a paper size between 13 mm and 5 m.")},
        BuildCase {"ResizeKeepingOrientationSplitsLandscapePages",
            [](PageEditOptions &o) { Tool(o, PageTool::Resize); },
            {{0, a4, {}}, {1, a4Landscape, {}}, {2, {500, 500}, {}}, {0, a4, {}}},
            Edits {PdfResizeEdit {{0, 2}, 595.28, 841.89}, PdfResizeEdit {{1}, 841.89, 595.28}}},
        BuildCase {"ResizeOfLandscapePagesOnly", [](PageEditOptions &o) { Tool(o, PageTool::Resize); },
            {{3, a4Landscape, {}}}, Edits {PdfResizeEdit {{3}, 841.89, 595.28}}},
        BuildCase {"ResizeWithoutKeepingOrientation", [](PageEditOptions &o) {
                Tool(o, PageTool::Resize);
                // By default the paper turns with the page, so landscape pages go into a second
                // edit of 841.89 by 595.28. In the mixed case before, the square page counts as
                // upright and page 0, listed twice, appears once. With the setting off, a
                // landscape page gets the upright paper.
                o.setProperty("keepOrientation", false);
            }, {{0, a4Landscape, {}}}, Edits {PdfResizeEdit {{0}, 595.28, 841.89}}},
        BuildCase {"NumbersCountFromTheStartOverTheTargets", [](PageEditOptions &o) { Tool(o, PageTool::Numbers); },
            Portrait({3, 4, 5}), Edits {Stamp({3, 4, 5}, 1)}},
        BuildCase {"AStartBeyondTheBoundIsClamped", [](PageEditOptions &o) {
                Tool(o, PageTool::Numbers);
                // The start is bounded, not refused: 2000000 becomes 1000000. Negative starts are
                // allowed.
                o.setProperty("numbersStart", 2000000);
            }, Portrait({0}), Edits {Stamp({0}, 1000000)}},
        BuildCase {"ANegativeStartIsCutTowardsZero", [](PageEditOptions &o) {
                Tool(o, PageTool::Numbers);
                // The fraction is cut off, not rounded down: -3.5 gives -3, where rounding down
                // would give -4.
                o.setProperty("numbersStart", -3.5);
            }, Portrait({0}), Edits {Stamp({0}, -3)}},
        BuildCase {"AnEmptyStartIsOne", [](PageEditOptions &o) {
                Tool(o, PageTool::Numbers);
                o.setProperty("numbersStart", QVariant());
            }, Portrait({0}), Edits {Stamp({0}, 1)}},
        BuildCase {"AFileHeaderMakesOneEditPerRunOfAFile", [](PageEditOptions &o) { Tool(o, PageTool::HeaderFooter); },
            {{0, a4, QStringLiteral("A")}, {1, a4, QStringLiteral("A")}, {0, a4, QStringLiteral("B")},
                {2, a4, QStringLiteral("A")}},
            Edits {Stamp({0, 1}, 1, QStringLiteral("A")), Stamp({0}, 3, QStringLiteral("B")),
                Stamp({2}, 4, QStringLiteral("A"))}},
        BuildCase {"WithoutTheFileTokenAllTargetsAreOneRun", [](PageEditOptions &o) {
                Tool(o, PageTool::HeaderFooter);
                // The default header is {file}, and a stamp edit carries one file name, so targets
                // from A, A, B, A need three edits. Their starts are 1, 3 and 4, which keeps the
                // numbering continuous over all targets. Without {file} the name is not needed and
                // a change of file starts no new edit.
                o.setProperty("headerTemplate", QStringLiteral("{n} / {total}"));
            }, {{0, a4, QStringLiteral("A")}, {1, a4, QStringLiteral("B")}}, Edits {Stamp({0, 1}, 1)}},
        BuildCase {"ATemplateOfSpacesIsAProblem", [](PageEditOptions &o) {
                Tool(o, PageTool::Watermark);
                // The template is trimmed before it is tested for being empty, so spaces alone
                // count as no text.
                o.setProperty("watermarkText", QStringLiteral("   "));
            }, Portrait({0}), QStringLiteral("Enter the text to add.")},
        BuildCase {"TheDefaultWatermark", [](PageEditOptions &o) { Tool(o, PageTool::Watermark); }, Portrait({0}),
            Edits {[] {
                // Exact is set for this case, so every field is compared, including those that
                // Stamp leaves at their defaults.
                PdfTextStampEdit e = Stamp({0}, 1);
                e.Template = QStringLiteral("CONFIDENTIAL");
                e.Position = StampPosition::Center;
                e.FontSize = 60;
                e.Color = 0xD32F2F;
                e.Opacity = 0.3;
                e.Margin = 0;
                e.Rotation = 45;
                e.Date = QStringLiteral("2026-12-17");
                return e;
            }()},
            true},
        BuildCase {"WatermarkSettingsAreBounded", [](PageEditOptions &o) {
                Tool(o, PageTool::Watermark);
                o.setProperty("watermarkText", QStringLiteral("  Draft "));
                // The setting is in percent: 2 would be 0.02 and is raised to the lowest opacity,
                // 0.05. Read as a fraction it would have ended at full opacity instead.
                o.setProperty("watermarkOpacity", 2);
                o.setProperty("watermarkAngleIndex", 7);
                o.setProperty("watermarkColorIndex", 5);
                // The font size is cut to its upper bound of 400. The numbers case below meets the
                // lower bound, where 2 becomes 4.
                o.setProperty("watermarkFontSize", 500);
            }, Portrait({0}), Edits {[] {
                PdfTextStampEdit e = Stamp({0}, 1);
                e.Template = QStringLiteral("Draft");
                e.Position = StampPosition::Center;
                e.FontSize = 400;
                e.Color = 0x1E5AA8;
                e.Opacity = 0.05;
                e.Rotation = 90;
                e.Date = QStringLiteral("2026-12-17");
                return e;
            }()},
            true},
        BuildCase {"NumbersTakeTheirStyle", [](PageEditOptions &o) {
                Tool(o, PageTool::Numbers);
                o.setProperty("stampFontSize", 2);
                // A negative margin is raised to 0, so a stamp cannot be pushed past the page edge
                // by this setting.
                o.setProperty("stampMargin", -1);
                o.SetAtTopRight(true);
            }, Portrait({0}), Edits {[] {
                PdfTextStampEdit e = Stamp({0}, 1);
                e.Template = QStringLiteral("{n} / {total}");
                e.Position = StampPosition::TopRight;
                e.FontSize = 4;
                e.Color = 0x222222;
                e.Opacity = 1;
                e.Margin = 0;
                e.Date = QStringLiteral("2026-12-17");
                return e;
            }()},
            true}),
    [](const ::testing::TestParamInfo<BuildCase> &info) { return std::string(info.param.Name); });

class PageEditOptionsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vellix::testing::LoadApplicationStrings(); }
    PageEditOptions m_options;
};

TEST_F(PageEditOptionsTest, ToolsAreClampedAndTitled)
{
    // Indexes beyond either end are clamped: 9 selects the last tool, Watermark, and -2 the first,
    // Crop.
    m_options.SetToolIndex(9);
    EXPECT_TRUE(m_options.IsWatermarkTool());
    EXPECT_EQ(m_options.ToolTitle(), QStringLiteral("Watermark"));
    m_options.SetToolIndex(-2);
    EXPECT_TRUE(m_options.IsCropTool());
    EXPECT_EQ(m_options.ToolTitle(), QStringLiteral("Crop"));
    EXPECT_FALSE(m_options.IsStampTool());
}

TEST_F(PageEditOptionsTest, NumbersAndHeaderKeepTheirOwnPositions)
{
    QSignalSpy positions(&m_options, &PageEditOptions::PositionsChanged);
    m_options.SetToolIndex(static_cast<int>(PageTool::Numbers));
    EXPECT_TRUE(m_options.AtBottomCenter());
    m_options.SetAtTopLeft(true);
    // Position setters behave like radio buttons: only true selects. The false sent to a button
    // that loses its check must not disturb the new choice.
    m_options.SetAtBottomRight(false); // false does nothing
    EXPECT_TRUE(m_options.AtTopLeft());

    m_options.SetToolIndex(static_cast<int>(PageTool::HeaderFooter));
    EXPECT_TRUE(m_options.AtTopLeft()) << "the header's own default";
    m_options.SetAtBottomRight(true);
    m_options.SetToolIndex(static_cast<int>(PageTool::Numbers));
    // This is the check that separates the two tools. The header now stands at the bottom right,
    // so a shared position would show up here, whereas the top left seen above is also the
    // header's default.
    EXPECT_TRUE(m_options.AtTopLeft());
    // Three tool switches and two real position changes lead here. The test asks for at least four
    // signals and leaves the exact number open.
    EXPECT_GE(positions.count(), 4);
}

TEST_F(PageEditOptionsTest, TokensAndPresetsFillTheCurrentTemplate)
{
    m_options.SetToolIndex(static_cast<int>(PageTool::Numbers));
    // A token is set off by one space, added only if the template does not already end with one,
    // so both starts give the same text.
    for (const QString &start : {QStringLiteral("Page"), QStringLiteral("Page ")}) {
        m_options.setProperty("numbersTemplate", start);
        m_options.InsertTokenCommand()->Execute(QStringLiteral("{n}"));
        EXPECT_EQ(m_options.property("numbersTemplate").toString(), QStringLiteral("Page {n}"));
    }
    m_options.setProperty("numbersTemplate", QString());
    m_options.InsertToken(QStringLiteral("{n}"));
    EXPECT_EQ(m_options.property("numbersTemplate").toString(), QStringLiteral("{n}"));

    m_options.NumbersPresetCommand()->Execute(QStringLiteral("word"));
    EXPECT_EQ(m_options.property("numbersTemplate").toString(), QStringLiteral("Page {n}"));
    m_options.NumbersPreset(QStringLiteral("dash"));
    EXPECT_EQ(m_options.property("numbersTemplate").toString(), QStringLiteral("\u2013 {n} \u2013"));
    m_options.NumbersPreset(QStringLiteral("plain"));
    EXPECT_EQ(m_options.property("numbersTemplate").toString(), QStringLiteral("{n}"));

    // The crop tool has no template, so inserting a token must change nothing. The header template
    // still holds its default.
    m_options.SetToolIndex(static_cast<int>(PageTool::Crop));
    m_options.InsertToken(QStringLiteral("{date}"));
    EXPECT_EQ(m_options.property("headerTemplate").toString(), QStringLiteral("{file}"));
}

TEST_F(PageEditOptionsTest, PaperNamesEndWithCustom)
{
    EXPECT_EQ(m_options.PaperNames(),
        (QStringList {QStringLiteral("A4"), QStringLiteral("Letter"), QStringLiteral("Legal"), QStringLiteral("A3"),
            QStringLiteral("A5"), QStringLiteral("Custom")}));
    m_options.SetPaperIndex(5);
    EXPECT_TRUE(m_options.IsCustomPaper());
    // CropAuto and the margins setting are two opposite views of one choice, so switching margins
    // on turns the automatic mode off.
    m_options.SetCropMargins(true);
    EXPECT_FALSE(m_options.CropAuto());
}

} // namespace
