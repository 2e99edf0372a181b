/*
 * Draws a PageImageItem in a real window and checks the colour of one pixel at its centre. The
 * fake worker client gives each page a colour of its own, so the pixel tells which page's image is
 * shown, and the black window shows through when there is none. Pages get their image or thumbnail
 * through the tab, and the item has to pick up each change without being told.
 */
#include "app/Reader/View/PageImageItem.h"

#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/kit/FakePdfWorkerClient.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

#include <gtest/gtest.h>

using lumivelle::reader::PageImageItem;
using lumivelle::reader::PdfPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using namespace vellix::testing;

namespace {

// A window drawn by Qt Quick's software renderer, the one every machine has, with one page item.
class PageImageItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt Quick reads this choice when it sets up its scene graph, so it has to come before the
        // first window is created.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_window = std::make_unique<QQuickWindow>();
        m_window->setColor(Qt::black);
        m_window->resize(200, 200);
        m_item = new PageImageItem(m_window->contentItem());
        m_item->setSize({120, 150});
        m_window->show();
        m_tab->SetZoom(0.2);
    }

    // grabWindow renders the current state and reads it back, so each call sees the latest change.
    // The point (60, 75) is the middle of the 120 by 150 item at the window's top left.
    [[nodiscard]] QRgb Centre() const { return m_window->grabWindow().pixel(60, 75); }
    [[nodiscard]] QRgb Colour(int index) const { return m_client->Document(path).Pages[0].ColourAt(index); }

    const QString path = QStringLiteral("/docs/manual.pdf");
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    std::unique_ptr<PdfTabViewModel> m_tab = OpenFakeTab(*m_client, path, FakeDocument::WithPages(3));
    // Declared after the tab, so it is destroyed first and takes the item with it while the pages
    // the item points to still exist.
    std::unique_ptr<QQuickWindow> m_window;
    PageImageItem *m_item = nullptr; // a child of the window's content item
};

TEST_F(PageImageItemTest, DrawsThePageImageScaledToTheItemAndFollowsItsChanges)
{
    PdfPageViewModel *first = m_tab->Pages()[0];
    m_item->SetPage(first);
    EXPECT_EQ(Centre(), qRgb(0, 0, 0)); // nothing rendered yet: the background shows

    m_tab->PageRealized(first);
    ASSERT_TRUE(first->HasImage());
    // The alpha bits are added because the grabbed window is opaque.
    EXPECT_EQ(Centre(), Colour(0) | 0xFF000000);

    PdfPageViewModel *second = m_tab->Pages()[1];
    m_tab->PageRealized(second);
    m_item->SetPage(second);
    EXPECT_EQ(Centre(), Colour(1) | 0xFF000000);

    second->ReleaseImage();
    EXPECT_EQ(Centre(), qRgb(0, 0, 0));
}

TEST_F(PageImageItemTest, DrawsTheThumbnailWhenAskedTo)
{
    PdfPageViewModel *third = m_tab->Pages()[2];
    m_tab->PageRealized(third);
    m_item->SetPage(third);
    m_item->SetThumbnail(true);
    // The page already has its full image, but in thumbnail mode the item does not fall back to it
    // and stays empty until the thumbnail arrives.
    EXPECT_EQ(Centre(), qRgb(0, 0, 0));
    m_tab->ThumbnailRealized(third);
    ASSERT_TRUE(third->HasThumbnail());
    EXPECT_EQ(Centre(), Colour(2) | 0xFF000000);
}

} // namespace
