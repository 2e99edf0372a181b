/*
 * Runs the adaptive ribbon in a QML window and checks which groups turn compact as the width
 * changes. A test resizes the window, lets frames and adaptation passes run, then reads the class
 * strings of the groups. Groups compact from the last towards the first and expand the other way
 * round, while the group with only large buttons stays as it is. Many target widths are computed
 * from the measured row, not hard-coded. The theme resources have to be current before the QML is
 * loaded.
 */
#include "ui/shell/views/RibbonBehavior.h"
#include "tests/platform/jobs/JobTestSupport.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/theming/ThemeResources.h"

#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"

#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using quorin::ui::shell::views::RibbonBehavior;
using quorin::ui::theming::ThemeResources;
using vellix::testing::QmlHarness;

namespace {

// A ribbon of three groups with small buttons and one of large buttons only, in a window whose width the
// test changes as a user would.
constexpr QByteArrayView ribbonQml = R"(
import QtQuick
import QtQuick.Layouts
import Quorin.Themes
import Quorin.Shell

AppWindow {
    width: 900
    height: 200

    TabControl {
        objectName: "ribbon"
        classes: "ribbon"
        anchors.left: parent.left
        anchors.right: parent.right
        RibbonBehavior.isAdaptive: true

        TabItem {
            header: "Home"
            Border {
                classes: "ribbon-body"
                width: parent.width
                ScrollViewer {
                    objectName: "scroller"
                    anchors.fill: parent
                    Row {
                        Border {
                            objectName: "large"
                            classes: "ribbon-group"
                            Button { classes: "ribbon-large"; text: "Open the file"; iconGeometry: Theme.icon("Icon.FolderOpen") }
                        }
                        Repeater {
                            model: ["first", "second", "third"]
                            delegate: Border {
                                id: group
                                required property string modelData
                                objectName: modelData
                                classes: "ribbon-group"
                                ColumnLayout {
                                    spacing: 1
                                    Button { objectName: group.modelData + "Zoom"; classes: "ribbon-small tool"; text: "Zoom to the width"; iconGeometry: Theme.icon("Icon.ZoomIn") }
                                    Button { classes: "ribbon-small tool"; text: "Rotate the pages"; toolTip: "Given"; iconGeometry: Theme.icon("Icon.RotateRight") }
                                    ToggleButton { classes: "ribbon-small tool"; text: "Fit the whole page"; iconGeometry: Theme.icon("Icon.FitPage") }
                                }
                            }
                        }
                    }
                }
            }
        }
        TabItem {
            header: "View"
            Border {
                classes: "ribbon-body"
                width: parent.width
                ScrollViewer {
                    anchors.fill: parent
                    Row {
                        Border {
                            objectName: "other"
                            classes: "ribbon-group"
                            ColumnLayout {
                                Button { classes: "ribbon-small"; text: "A command with a long label"; iconGeometry: Theme.icon("Icon.Eye") }
                            }
                        }
                    }
                }
            }
        }
    }
})";

class RibbonBehaviorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app = vellix::testing::MakeThemeResources();
        ThemeResources::SetCurrent(m_app.get());
        m_view = std::make_unique<QmlHarness>();
        m_view->LoadText(QByteArray(ribbonQml.data(), ribbonQml.size()));
        // Passing false means no attached object is created here: the one made by isAdaptive in
        // the QML is fetched, and a null result shows that the attachment is not there.
        m_behavior = qobject_cast<RibbonBehavior *>(
            qmlAttachedPropertiesObject<RibbonBehavior>(m_view->Find(QStringLiteral("ribbon")), false));
        ASSERT_NE(m_behavior, nullptr);
        Layout();
    }

    void TearDown() override
    {
        // The loaded QML takes its icons from Theme, so the view is destroyed while the resources
        // are still current.
        m_view.reset();
        ThemeResources::SetCurrent(nullptr);
    }

    // Lets the window lay out and draw until the ribbon stops changing: every frame runs one pass.
    void Layout()
    {
        // The number of rounds is fixed; nothing here checks that the ribbon has settled. The pass
        // comes after the frame so that it sees the widths just laid out.
        for (int frame = 0; frame < 12; ++frame) {
            m_view->Window()->grabWindow(); // a frame: polish, layout and drawing
            m_behavior->Update();
            m_view->Settle();
        }
    }

    void ResizeTo(int width)
    {
        m_view->Window()->resize(width, m_view->Window()->height());
        Layout();
    }

    // Lists the compact groups of the first tab from left to right. The large group is included so
    // that compacting it by mistake would fail the comparisons.
    [[nodiscard]] QStringList Compact() const
    {
        QStringList compact;
        for (const char *name : {"large", "first", "second", "third"}) {
            if (m_view->Read(QString::fromLatin1(name), "classes").toString().contains(QStringLiteral("compact"))) {
                compact.append(QString::fromLatin1(name));
            }
        }
        return compact;
    }

    // The row's present width, which shrinks as groups compact. Tests that need the fully expanded
    // width must read it before they narrow the window.
    [[nodiscard]] double RowWidth() const
    {
        return m_view->Read(QStringLiteral("scroller"), "contentWidth").toDouble();
    }

    // The window width at which the row's viewport is width wide (the ribbon body pads the row).
    [[nodiscard]] int WindowFor(double viewport) const
    {
        // The padding is whatever the window has beyond the scroller: with 900 and 880 it is 20,
        // so a viewport of 500 needs a window of 520. Rounding up keeps the viewport from ending
        // up narrower than asked.
        const double padding = m_view->Window()->width() - m_view->Read(QStringLiteral("scroller"), "width").toDouble();
        return qCeil(viewport + padding);
    }

    std::unique_ptr<ThemeResources> m_app;
    std::unique_ptr<QmlHarness> m_view;
    RibbonBehavior *m_behavior = nullptr;
};

TEST_F(RibbonBehaviorTest, NarrowingCompactsFromTheLastGroupAndWideningExpandsInReverse)
{
    EXPECT_TRUE(Compact().isEmpty());
    const double full = RowWidth();
    ASSERT_GT(full, 300);

    // Each step takes away a little more than one group gives back when it compacts.
    std::vector<QStringList> narrowing;
    // Starts where the whole row just fits, so the first recorded state is the empty list.
    for (int width = WindowFor(full); width > 120; width -= 40) {
        ResizeTo(width);
        // Only changes are stored, so several widths with the same compact groups count as one
        // state.
        if (narrowing.empty() || narrowing.back() != Compact()) {
            narrowing.push_back(Compact());
        }
    }
    const std::vector<QStringList> expected
        = {{}, {QStringLiteral("third")}, {QStringLiteral("second"), QStringLiteral("third")},
            {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}};
    EXPECT_EQ(narrowing, expected);

    // Widening restores the leftmost compact group first, each once its full width fits again.
    std::vector<QStringList> widening;
    // Steps of 40 from 120 may miss the full width itself, so the limit lies 40 beyond it and the
    // last step is sure to reach it.
    for (int width = 120; width <= WindowFor(full) + 40; width += 40) {
        ResizeTo(width);
        if (widening.empty() || widening.back() != Compact()) {
            widening.push_back(Compact());
        }
    }
    const std::vector<QStringList> reversed(expected.rbegin(), expected.rend());
    EXPECT_EQ(widening, reversed);
    EXPECT_LE(RowWidth(), m_view->Read(QStringLiteral("scroller"), "width").toDouble() + 1);
}

TEST_F(RibbonBehaviorTest, ARowAtMostOnePixelTooWideChangesNothingAndTwoPixelsCompact)
{
    // With a full row of 600, say, a viewport of 599 leaves every group alone and one of 598
    // compacts the last. Nothing is compact yet at the second resize, so RowWidth still returns
    // the full width there.
    ResizeTo(WindowFor(RowWidth() - 1));
    EXPECT_TRUE(Compact().isEmpty());
    ResizeTo(WindowFor(RowWidth() - 2));
    EXPECT_EQ(Compact(), QStringList {QStringLiteral("third")});
}

TEST_F(RibbonBehaviorTest, CompactGroupsNameTheirButtonsByTooltipAndKeepGivenOnes)
{
    // Sixty pixels short is well past the tolerance, yet little enough for one compacted group to
    // make up.
    ResizeTo(WindowFor(RowWidth() - 60));
    ASSERT_EQ(Compact(), QStringList {QStringLiteral("third")});
    QObject *zoom = m_view->Find(QStringLiteral("thirdZoom"));
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->property("toolTip").toString(), QStringLiteral("Zoom to the width"));
    // The first group is not compact, so its button must not have been given a tooltip.
    EXPECT_EQ(m_view->Read(QStringLiteral("firstZoom"), "toolTip").toString(), QString());
    // The label follows later changes of the button's text.
    zoom->setProperty("text", QStringLiteral("Zoom"));
    EXPECT_EQ(zoom->property("toolTip").toString(), QStringLiteral("Zoom"));
    const auto *third = qobject_cast<QQuickItem *>(m_view->Find(QStringLiteral("third")));
    bool keptGiven = false;
    // The button with its own tooltip has no object name, so every descendant of the group is
    // searched for that text.
    for (QObject *child : third->findChildren<QObject *>()) {
        keptGiven = keptGiven || child->property("toolTip").toString() == QStringLiteral("Given");
    }
    EXPECT_TRUE(keptGiven);
}

TEST_F(RibbonBehaviorTest, ACollapsedOrHiddenRibbonKeepsItsGroupsAsTheyAre)
{
    QObject *ribbon = m_view->Find(QStringLiteral("ribbon"));
    ribbon->setProperty("classes", QStringLiteral("ribbon collapsed"));
    // Narrow enough to compact the last group, but the collapsed class holds adaptation back.
    ResizeTo(WindowFor(RowWidth() - 60));
    EXPECT_TRUE(Compact().isEmpty());

    ribbon->setProperty("classes", QStringLiteral("ribbon"));
    // The window is still narrow, so dropping the class is enough to make the last group compact.
    Layout();
    ASSERT_EQ(Compact(), QStringList {QStringLiteral("third")});
    ribbon->setProperty("visible", false);
    // There is room for every group now, but a hidden ribbon must not react to it.
    ResizeTo(2000);
    EXPECT_EQ(Compact(), QStringList {QStringLiteral("third")});
}

TEST_F(RibbonBehaviorTest, SwitchingOffKeepsTheGroupsAndSwitchingOnStartsAfresh)
{
    ResizeTo(WindowFor(RowWidth() - 60));
    ASSERT_EQ(Compact(), QStringList {QStringLiteral("third")});
    // Switching off freezes the groups: even at 2000 wide the last one is not expanded.
    m_behavior->SetIsAdaptive(false);
    ResizeTo(2000);
    EXPECT_EQ(Compact(), QStringList {QStringLiteral("third")});

    m_behavior->SetIsAdaptive(true);
    m_view->Window()->grabWindow();
    m_behavior->Update(); // the first pass records the language and expands everything
    EXPECT_TRUE(Compact().isEmpty());
}

TEST_F(RibbonBehaviorTest, AnotherTabAdaptsItsOwnRowAndLeavesHiddenGroupsAlone)
{
    ResizeTo(WindowFor(RowWidth() - 60));
    ASSERT_EQ(Compact(), QStringList {QStringLiteral("third")});

    // The keyboard moves to the second tab: the right arrow on the tab headers.
    m_view->Window()->requestActivate();
    // The first header needs the focus so that the arrow key has a tab to move on from.
    qobject_cast<QQuickItem *>(m_view->Find(QStringLiteral("tabHeader0")))->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(m_view->Window(), Qt::Key_Right);
    ASSERT_EQ(m_view->Read(QStringLiteral("ribbon"), "currentIndex").toInt(), 1);
    // At this width a visible first row would have all three small groups compact, so finding only
    // the third shows that the hidden row was left alone.
    ResizeTo(120);
    EXPECT_TRUE(m_view->Read(QStringLiteral("other"), "classes").toString().contains(QStringLiteral("compact")));
    EXPECT_EQ(Compact(), QStringList {QStringLiteral("third")});
}

TEST_F(RibbonBehaviorTest, AdaptsAfterTheFramesTheWindowDrawsByItself)
{
    // No stepping here: the window draws its frames as the event loop runs, and each one runs a pass.
    m_view->Window()->resize(WindowFor(RowWidth() - 60), m_view->Window()->height());
    EXPECT_TRUE(vellix::testing::ProcessUntil([this] { return !Compact().isEmpty(); }));
    EXPECT_EQ(Compact(), QStringList {QStringLiteral("third")});
}

TEST_F(RibbonBehaviorTest, ALanguageSwitchExpandsEveryGroupAndAdaptsAfresh)
{
    using quorin::localization::Localizer;
    const QString before = Localizer::Current().CultureName();
    ResizeTo(WindowFor(RowWidth() - 60));
    ASSERT_EQ(Compact(), QStringList {QStringLiteral("third")});

    // The ribbon's own texts are literals in the QML, so it is the switch itself that must cause
    // the reset, not a change in label widths.
    Localizer::Current().AddTables(
        {quorin::localization::StringTable::Parse(QStringLiteral("de"), QStringLiteral(R"({"common.ok":"OK"})"))});
    Localizer::Current().SetCulture(QStringLiteral("de"));
    // Only one pass is stepped here, since Layout would go on to compact the last group again
    // before the expanded state could be checked.
    m_view->Window()->grabWindow();
    m_behavior->Update();
    EXPECT_TRUE(Compact().isEmpty());
    Layout();
    EXPECT_EQ(Compact(), QStringList {QStringLiteral("third")});
    // The culture is process-wide, so it is put back for later tests, with English as the fallback
    // if no name was set before.
    Localizer::Current().SetCulture(before.isEmpty() ? QStringLiteral("en") : before);
}

} // namespace
