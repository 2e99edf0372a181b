// The properties panel beside the pages of the real reader, opened and closed with its key: the zoom the
// user sees changes only where the fit mode asks for it and the pages' viewport really changed.

#include "app/Reader/FitMode.h"
#include "app/Reader/PdfTabViewModel.h"
#include "tests/app/Reader/View/ReaderViewFixture.h"
#include "tests/support/RunUntil.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using lumivelle::reader::FitMode;
using lumivelle::reader::PdfTabViewModel;
using namespace vellix::testing;

namespace {

class PropertiesPanelTest : public ReaderViewFixture
{
protected:
    [[nodiscard]] PdfTabViewModel *Tab() const { return m_reader->SelectedDocument(); }

    // Presses keys on the page and lets the layout follow.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(m_view.Window(), key, modifiers);
        Settle();
    }

    [[nodiscard]] bool PanelShown() const
    {
        const QQuickItem *panel = Item(QStringLiteral("propertiesPanel"));
        return panel != nullptr && panel->isVisible();
    }
};

struct ZoomCase {
    const char *Name;
    Qt::Key ZoomKey; // with Ctrl: the zoom the user chose before opening the panel
    FitMode Mode;
};

// A zoom of the user's own (actual size) stays exactly as it was while the panel opens and closes; a fit
// mode refits once to the narrower viewport and comes back to the same zoom when the panel closes.
TEST_F(PropertiesPanelTest, OpeningThePanelChangesTheZoomOnlyForAFitModeWhoseViewportNarrowed)
{
    Open({QStringLiteral("report.pdf")});
    Load();
    m_view.Window()->resize(QSize(1280, 720));
    qobject_cast<QQuickItem *>(m_view.Root())->setSize(QSize(1280, 720));
    Settle();
    m_view.Window()->requestActivate();
    for (const ZoomCase &c : {ZoomCase {"ActualSize", Qt::Key_1, FitMode::None},
             ZoomCase {"FitWidth", Qt::Key_2, FitMode::Width}, ZoomCase {"FitPage", Qt::Key_0, FitMode::Page}}) {
        SCOPED_TRACE(c.Name);
        Press(c.ZoomKey, Qt::ControlModifier);
        ASSERT_EQ(Tab()->FitMode(), c.Mode);
        ASSERT_FALSE(PanelShown());
        const double zoom = Tab()->Zoom();
        const double viewport = Tab()->ViewportWidth();
        QSignalSpy zoomChanges(Tab(), &PdfTabViewModel::ZoomChanged);

        Press(Qt::Key_D, Qt::ControlModifier);
        ASSERT_TRUE(RunUntil([this] { return PanelShown(); }));
        Settle();
        const bool narrowed = Tab()->ViewportWidth() <= viewport - 1;
        EXPECT_TRUE(narrowed) << "the panel stands beside the pages";
        if (c.Mode == FitMode::None || !narrowed) {
            EXPECT_EQ(zoomChanges.count(), 0);
            EXPECT_DOUBLE_EQ(Tab()->Zoom(), zoom);
        } else {
            // At most one refit, straight to the zoom of the narrower viewport: no passing zoom in between
            // (a page fitted by its height may keep its zoom).
            EXPECT_LE(zoomChanges.count(), 1);
            EXPECT_LE(Tab()->Zoom(), zoom);
            if (c.Mode == FitMode::Width) {
                EXPECT_LT(Tab()->Zoom(), zoom);
            }
        }
        EXPECT_EQ(Tab()->FitMode(), c.Mode);

        zoomChanges.clear();
        Press(Qt::Key_D, Qt::ControlModifier);
        ASSERT_TRUE(RunUntil([this] { return !PanelShown(); }));
        Settle();
        EXPECT_NEAR(Tab()->ViewportWidth(), viewport, 0.5);
        EXPECT_DOUBLE_EQ(Tab()->Zoom(), zoom);
        EXPECT_LE(zoomChanges.count(), c.Mode == FitMode::None ? 0 : 1);
    }
}

} // namespace
