/*
 * Runs the screenshot checks on small QML views whose faults are known beforehand and compares
 * what they report with what is expected. A table row supplies the QML and names one check; the
 * parameterized test wraps the QML in a white rectangle, loads it through QmlHarness, grabs the
 * window and hands window and picture to that check. Separate tests cover text exempted by name
 * and the turning of problems into a test failure. The last test runs the others again in a child
 * process at twice the density, so expected texts must hold at both scales.
 */
#include "tests/ui/ScreenshotCheck.h"

#include "tests/ui/QmlHarness.h"

#include <QImage>
#include <QQuickWindow>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using vellix::testing::QmlHarness;

namespace {

// Selects which one of the checks a row goes through. A view may break the rules of the other two
// without affecting its row: the empty surface is only ever judged for blankness.
enum class Check { Blank, Contrast, Clipping };

// One row of the table. Name becomes part of the test's name through the generator at the end of
// the instantiation, so it must be unique there and made of characters valid in an identifier.
struct ViewCase {
    const char *Name;
    Check Kind;
    const char *Qml; // the body of a 240 × 120 white Rectangle
    const char *Problem; // a part of the one problem the check reports, or nullptr when it reports none
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ViewCase. Without it a failing parameter would be printed as the raw bytes of the struct.
void PrintTo(const ViewCase &c, std::ostream *out)
{
    *out << c.Name;
}

QStringList Problems(Check kind, const QQuickWindow &window, const QImage &shot)
{
    // Clipping is judged from item geometry alone, while the blank check sees nothing but pixels.
    // The thin frame shows why colours are counted too: its border covers 716 of 28800 pixels,
    // about 2.5% and well over the 0.5% needed, yet two colours are fewer than eight, so it is
    // still blank.
    switch (kind) {
    case Check::Blank:
        return vellix::testing::BlankPictureProblems(shot);
    case Check::Contrast:
        // No depictions are passed, so no row is exempt by name. For the colour #66000000 the
        // alpha is 102/255 = 0.4, and black over white gives 255 × 0.6 = 153 per channel, hence
        // the #999999 that the row expects.
        return vellix::testing::TextContrastProblems(window, shot);
    case Check::Clipping:
        return vellix::testing::ClippingProblems(window);
    }
    // Reached only by a value outside the enumerators, as each case returns.
    return {};
}

class ScreenshotCheckTest : public ::testing::TestWithParam<ViewCase>
{
};

// Small views with one known fault each, or none, checked on real pictures of them (the 2x run repeats
// them on a screen of twice the density).
TEST_P(ScreenshotCheckTest, FindsTheFaultAUserWouldSee)
{
    const ViewCase &c = GetParam();
    QmlHarness view;
    // The row's text follows the colour property inside the braces, so it can set more properties
    // of the rectangle, such as its border, as well as add child items.
    view.LoadText(QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls.Basic\n"
                                    "Rectangle { implicitWidth: 240; implicitHeight: 120; color: \"white\"\n")
        + c.Qml + "\n}");
    // Stops the test here, since the window is dereferenced from the next line on.
    ASSERT_NE(view.Window(), nullptr);
    view.Settle();
    // The checks match these pixels with the live item tree, so nothing may change in the view
    // between the grab and the check. The picture is in device pixels: 480 wide for this 240 wide
    // window on the 2x screen, from which the contrast check derives its scale.
    const QImage shot = view.Window()->grabWindow();

    const QStringList problems = Problems(c.Kind, *view.Window(), shot);
    if (c.Problem == nullptr) {
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    } else {
        // Exactly one problem is demanded, which also proves that no other item is wrongly
        // reported; being fatal, it guards front() against an empty list.
        ASSERT_EQ(problems.size(), 1) << problems.join(QLatin1Char('\n')).toStdString();
        // A partial match lets rows leave out figures that depend on the font, such as the width
        // of a text. The expected strings hold curly quotes and ×, hence the UTF-8 conversion.
        EXPECT_TRUE(problems.front().contains(QString::fromUtf8(c.Problem))) << problems.front().toStdString();
    }
}

// Every text is 14 px unless a case says otherwise; #767676 is the lightest grey that reads on white as
// body text (4.54:1), #949494 the lightest for large text (3.03:1).
INSTANTIATE_TEST_SUITE_P(Views, ScreenshotCheckTest,
    ::testing::Values(ViewCase {"AnEmptySurfaceIsBlank", Check::Blank, "", "the picture is blank"},
        ViewCase {"AThinFrameAloneIsBlank", Check::Blank, "border.width: 1; border.color: \"#dddddd\"",
            "the picture is blank"},
        ViewCase {"ALineOfTextIsContent", Check::Blank,
            "Text { x: 10; y: 10; font.pixelSize: 14; text: \"Open a file to begin\" }", nullptr},
        ViewCase {"DarkTextOnWhiteReads", Check::Contrast,
            "Text { x: 10; y: 10; font.pixelSize: 14; color: \"#767676\"; text: \"Body text\" }", nullptr},
        ViewCase {"LightGreyBodyTextDoesNot", Check::Contrast,
            "Text { objectName: \"hint\"; x: 10; y: 10; font.pixelSize: 14; color: \"#949494\"; text: \"Body text\" }",
            "Text 'hint' “Body text” has a contrast of 3.03:1 (#949494 on #ffffff), below 4.5:1"},
        ViewCase {"TheSameGreyReadsAsLargeText", Check::Contrast,
            "Text { x: 10; y: 10; font.pixelSize: 24; color: \"#949494\"; text: \"Large\" }", nullptr},
        ViewCase {"AndAsBoldTextOf19Pixels", Check::Contrast,
            "Text { x: 10; y: 10; font.pixelSize: 19; font.bold: true; color: \"#949494\"; text: \"Bold\" }", nullptr},
        ViewCase {"ATranslucentColourIsSeenOverItsBackground", Check::Contrast,
            "Text { objectName: \"faint\"; x: 10; y: 10; font.pixelSize: 14; color: \"#66000000\"; text: \"Faint\" }",
            "#999999 on #ffffff"},
        ViewCase {"AnAncestorsOpacityFadesItsText", Check::Contrast,
            "Item { objectName: \"faded\"; anchors.fill: parent; opacity: 0.4\n"
            "  Text { x: 10; y: 10; font.pixelSize: 14; text: \"Faded\" } }",
            "in 'faded' has a contrast of"},
        ViewCase {"TextOnADarkBandIsSeenAgainstTheBand", Check::Contrast,
            "Rectangle { y: 40; width: parent.width; height: 40; color: \"#1d2026\"\n"
            "  Text { objectName: \"onBand\"; x: 10; y: 10; font.pixelSize: 14; color: \"#14171c\"\n"
            "    text: \"Dark on dark\" } }",
            "'onBand' “Dark on dark” has a contrast of 1."},
        ViewCase {"LightTextOnTheDarkBandReads", Check::Contrast,
            "Rectangle { y: 40; width: parent.width; height: 40; color: \"#1d2026\"\n"
            "  Text { x: 10; y: 10; font.pixelSize: 14; color: \"#eceef2\"; text: \"Light on dark\" } }",
            nullptr},
        ViewCase {"ADisabledControlsTextIsExempt", Check::Contrast,
            "Item { enabled: false; anchors.fill: parent\n"
            "  Text { x: 10; y: 10; font.pixelSize: 14; color: \"#cccccc\"; text: \"Unavailable\" } }",
            nullptr},
        ViewCase {"TextUnderAModalScrimIsExempt", Check::Contrast,
            "Text { x: 10; y: 10; font.pixelSize: 14; text: \"Behind\" }\n"
            "Rectangle { anchors.fill: parent; color: \"#80000000\" }",
            nullptr},
        ViewCase {"HiddenAndTransparentTextIsNotLookedAt", Check::Contrast,
            "Text { visible: false; font.pixelSize: 14; color: \"#eeeeee\"; text: \"Hidden\" }\n"
            "Text { opacity: 0; font.pixelSize: 14; color: \"#eeeeee\"; text: \"Transparent\" }",
            nullptr},
        ViewCase {"TextInsideTheWindowIsWhole", Check::Clipping,
            "Text { x: 10; y: 10; font.pixelSize: 14; text: \"Fits\" }", nullptr},
        ViewCase {"TextPastTheWindowsEdgeIsCutOff", Check::Clipping,
            "Text { objectName: \"long\"; x: 150; y: 10; font.pixelSize: 14\n"
            "  text: \"A line too long for the window\" }",
            "Text 'long' “A line too long for the window” at 150.0,10.0"},
        ViewCase {"TextThatOverflowsANarrowItemIsMeasuredByItsLayout", Check::Clipping,
            "Text { objectName: \"narrow\"; x: 200; y: 10; width: 30; font.pixelSize: 14; text: \"Overflowing\" }",
            "is cut off at the right of 0.0,0.0 240.0×120.0"},
        ViewCase {"RightAlignedTextOverflowsToTheLeft", Check::Clipping,
            "Text { objectName: \"leftward\"; x: 4; y: 10; width: 30; horizontalAlignment: Text.AlignRight\n"
            "  font.pixelSize: 14; text: \"Overflowing\" }",
            "is cut off at the left"},
        ViewCase {"ElidedTextStaysInsideItsItem", Check::Clipping,
            "Text { x: 200; y: 10; width: 36; elide: Text.ElideRight; font.pixelSize: 14; text: \"Overflowing\" }",
            nullptr},
        ViewCase {"AClippingParentCutsOffItsText", Check::Clipping,
            "Item { objectName: \"box\"; x: 10; y: 10; width: 40; height: 20; clip: true\n"
            "  Text { font.pixelSize: 14; text: \"Cut off inside\" } }",
            "in 'box' at 10.0,10.0"},
        ViewCase {"ScrolledContentMayReachPastItsView", Check::Clipping,
            "Flickable { x: 10; y: 10; width: 100; height: 40; clip: true; contentWidth: 400; contentHeight: 40\n"
            "  Text { x: 60; font.pixelSize: 14; text: \"Scroll to read all of this\" } }",
            nullptr},
        ViewCase {"ButNotPastAClippingItemInsideIt", Check::Clipping,
            "Flickable { x: 10; y: 10; width: 100; height: 40; clip: true; contentWidth: 400; contentHeight: 40\n"
            "  Item { objectName: \"cell\"; width: 50; height: 20; clip: true\n"
            "    Text { font.pixelSize: 14; text: \"Cut off in a cell\" } } }",
            "in 'cell'"},
        ViewCase {"AControlPastTheWindowsEdgeIsCutOff", Check::Clipping,
            "Button { objectName: \"apply\"; x: 200; y: 10; text: \"Apply\"; contentItem: Item {} }",
            "Button 'apply' “Apply” at 200.0,10.0"},
        ViewCase {"AControlThatDrawsNothingIsNotLookedAt", Check::Clipping,
            "Control { x: 200; y: 10; width: 80; height: 20 }", nullptr}),
    [](const ::testing::TestParamInfo<ViewCase> &info) { return std::string(info.param.Name); });

// A picture of content in its own colours (a stamp in its ink) is left to that content; the rest of the view
// is still held to the theme's contrast.
TEST(ScreenshotCheckRunTest, TextOfANamedDepictionKeepsItsOwnColours)
{
    QmlHarness view;
    view.LoadText(
        QByteArrayLiteral("import QtQuick\n"
                          "Rectangle { implicitWidth: 200; implicitHeight: 60; color: \"white\"\n"
                          "  Rectangle { objectName: \"stamp\"; width: 100; height: 30; border.color: \"#ef6c00\"\n"
                          "    Text { x: 6; y: 6; font.pixelSize: 12; font.bold: true; color: \"#ef6c00\"; "
                          "text: \"DRAFT\" } }\n"
                          "  Text { objectName: \"note\"; x: 4; y: 36; font.pixelSize: 12; color: \"#ef6c00\"; "
                          "text: \"Orange note\" } }"));
    const QImage shot = view.Window()->grabWindow();
    // Both orange texts fail when nothing is named, which shows that the stamp's text disappears
    // below because of its name and not because it would pass anyway.
    EXPECT_EQ(vellix::testing::TextContrastProblems(*view.Window(), shot).size(), 2);
    // The name belongs to the rectangle around the text, so this also covers the search through
    // the text's ancestors.
    const QStringList problems = vellix::testing::TextContrastProblems(*view.Window(), shot, {QStringLiteral("stamp")});
    ASSERT_EQ(problems.size(), 1) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(problems.front().startsWith(QStringLiteral("Text 'note'"))) << problems.front().toStdString();
}

TEST(ScreenshotCheckRunTest, AFaultFailsTheTestNamingThePictureAndTheProblem)
{
    QmlHarness view;
    view.LoadText(
        QByteArrayLiteral("import QtQuick\n"
                          "Rectangle { implicitWidth: 120; implicitHeight: 40; color: \"white\"\n"
                          "  Text { objectName: \"pale\"; x: 4; y: 4; font.pixelSize: 14; color: \"#bbbbbb\"; "
                          "text: \"Pale text\" } }"));
    const QImage shot = view.Window()->grabWindow();
    ::testing::TestPartResultArray failures;
    {
        // Failures raised in this block are collected instead of failing this test. The block must
        // end before the assertions below, or their own failures would be swallowed as well.
        const ::testing::ScopedFakeTestPartResultReporter capture(&failures);
        vellix::testing::ExpectSeenAsAUserWould(*view.Window(), shot, QStringLiteral("pale.png"));
    }
    // All problems of a picture are joined into one expectation, so there is a single failure
    // however many problems it lists.
    ASSERT_EQ(failures.size(), 1);
    const std::string message = failures.GetTestPartResult(0).message();
    // The text stops at the bracket because the name of the current theme follows, or "no theme"
    // when there is none.
    EXPECT_NE(message.find("What a user sees in pale.png ("), std::string::npos) << message;
    // #bbbbbb on white comes to about 1.92:1. The line break and two spaces are the separator put
    // before each listed problem.
    EXPECT_NE(message.find("\n  Text 'pale' “Pale text” has a contrast of 1.9"), std::string::npos) << message;
}

TEST(ScreenshotCheckRunTest, TheCasesHoldAtTwiceTheScale)
{
    // A run that is already on a dense screen has nothing to add by starting another.
    if (qGuiApp->devicePixelRatio() > 1.5) {
        GTEST_SKIP() << "already the 2x run";
    }
    // In a GoogleTest filter the patterns after the minus are left out, here this very test, so
    // that the child does not select it again. Renaming a suite or the Views prefix requires the
    // same change in this string.
    const vellix::testing::ProgramResult run = vellix::testing::RunOnTwiceScaleScreen(QStringLiteral(
        "Views/ScreenshotCheckTest.*:ScreenshotCheckRunTest.*-ScreenshotCheckRunTest.TheCasesHoldAtTwiceTheScale"));
    // The child's failures are visible here only through its output, so that is printed as the
    // message.
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
}

} // namespace
