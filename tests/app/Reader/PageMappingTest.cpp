#include "app/Reader/PageMapping.h"

#include <QPointF>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using lumivelle::reader::PageMapping;
using quorin::pdfengine::PdfPageGeometry;
using quorin::pdfengine::PdfPageSize;
using quorin::pdfengine::PdfPoint;

namespace {

constexpr double zooms[] {0.1, 0.25, 0.33, 0.5, 0.67, 0.75, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4, 5, 6, 8};

// A page's visible box with its own quarter turns; Size is the box as the document displays it.
PageMapping Mapping(int ownTurns, int rotation, double zoom)
{
    const PdfPageGeometry geometry {ownTurns, 36.5, -12, 612, 792};
    const PdfPageSize size = ownTurns % 2 != 0 ? PdfPageSize {792, 612} : PdfPageSize {612, 792};
    return {geometry, size, rotation, zoom * 96 / 72};
}

// The displayed page's size in view DIP for the view's rotation.
QPointF ViewExtent(const PageMapping &m)
{
    const bool turned = m.Rotation % 2 != 0;
    return QPointF(turned ? m.Size.Height : m.Size.Width, turned ? m.Size.Width : m.Size.Height) * m.Scale;
}

TEST(PageMappingTest, ViewToPdfToViewReturnsThePointForEveryRotationZoomAndPageTurn)
{
    for (int ownTurns = 0; ownTurns < 4; ++ownTurns) {
        for (int rotation = 0; rotation < 4; ++rotation) {
            for (const double zoom : zooms) {
                const PageMapping m = Mapping(ownTurns, rotation, zoom);
                const QPointF extent = ViewExtent(m);
                for (int i = 0; i <= 8; ++i) {
                    for (int j = 0; j <= 8; ++j) {
                        const QPointF view(extent.x() * i / 8 + 0.3, extent.y() * j / 8 - 0.7);
                        const PdfPoint pdf = m.ToPdf(view.x(), view.y());
                        const QPointF back = m.ToView(pdf.X, pdf.Y);
                        ASSERT_NEAR(back.x(), view.x(), 1e-9) << ownTurns << " " << rotation << " " << zoom;
                        ASSERT_NEAR(back.y(), view.y(), 1e-9) << ownTurns << " " << rotation << " " << zoom;
                    }
                }
            }
        }
    }
}

TEST(PageMappingTest, PdfToViewToPdfReturnsThePoint)
{
    for (int ownTurns = 0; ownTurns < 4; ++ownTurns) {
        for (int rotation = 0; rotation < 4; ++rotation) {
            for (const double zoom : zooms) {
                const PageMapping m = Mapping(ownTurns, rotation, zoom);
                for (const PdfPoint p : {PdfPoint {36.5, -12}, PdfPoint {100.25, 400}, PdfPoint {648.5, 780}}) {
                    const QPointF view = m.ToView(p.X, p.Y);
                    const PdfPoint back = m.ToPdf(view.x(), view.y());
                    ASSERT_NEAR(back.X, p.X, 1e-9);
                    ASSERT_NEAR(back.Y, p.Y, 1e-9);
                }
            }
        }
    }
}

// The corners of the visible box land on the corners of the page as shown, and the box's top-left corner
// (as the document displays it) goes where the view's turn carries it.
TEST(PageMappingTest, TheVisibleBoxFillsThePageAsShown)
{
    struct Case {
        const char *Name;
        int Rotation;
        QPointF TopLeftGoesTo; // as a fraction of the view extent
    };
    const Case cases[] {
        {"Upright", 0, {0, 0}},
        {"QuarterTurn", 1, {1, 0}},
        {"HalfTurn", 2, {1, 1}},
        {"ThreeQuarterTurns", 3, {0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const PageMapping m {PdfPageGeometry::Plain(612, 792), {612, 792}, c.Rotation, 1.5};
        const QPointF extent = ViewExtent(m);
        const QPointF topLeft = m.ToView(0, 792);
        EXPECT_NEAR(topLeft.x(), c.TopLeftGoesTo.x() * extent.x(), 1e-9);
        EXPECT_NEAR(topLeft.y(), c.TopLeftGoesTo.y() * extent.y(), 1e-9);
        for (const PdfPoint corner : {PdfPoint {0, 0}, PdfPoint {612, 0}, PdfPoint {612, 792}, PdfPoint {0, 792}}) {
            const QPointF view = m.ToView(corner.X, corner.Y);
            EXPECT_TRUE(std::abs(view.x()) < 1e-9 || std::abs(view.x() - extent.x()) < 1e-9) << view.x();
            EXPECT_TRUE(std::abs(view.y()) < 1e-9 || std::abs(view.y() - extent.y()) < 1e-9) << view.y();
        }
    }
}

TEST(PageMappingTest, APageWithItsOwnTurnAndOffsetBoxShowsTheBoxUpright)
{
    // The page turns itself a quarter clockwise; its box starts at (36.5, -12).
    const PageMapping m = Mapping(1, 0, 1);
    // The box's lower-left corner is the displayed page's top-left corner after a clockwise turn.
    const QPointF view = m.ToView(36.5, -12);
    EXPECT_NEAR(view.x(), 0, 1e-9);
    EXPECT_NEAR(view.y(), 0, 1e-9);
    const PdfPoint centre = m.ToPdf(792 * m.Scale / 2, 612 * m.Scale / 2);
    EXPECT_NEAR(centre.X, 36.5 + 306, 1e-9);
    EXPECT_NEAR(centre.Y, -12 + 396, 1e-9);
}

} // namespace
