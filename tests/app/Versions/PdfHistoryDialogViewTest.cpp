// The version-history window over a real model and history store, with page pictures drawn by the test:
// what it shows, keyboard selection, Escape, and screenshots for a person.

#include "app/Versions/PdfHistoryDialogViewModel.h"
#include "app/Versions/PdfHistoryItemsModel.h"
#include "app/Versions/PdfVersionHistory.h"

#include "platform/core/history/FileHistoryStore.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/kit/DialogViewFixture.h"
#include "tests/platform/core/logging/CapturingLogger.h"
#include "tests/support/RunUntil.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using lumivelle::versions::PdfHistoryAction;
using lumivelle::versions::PdfHistoryDialogViewModel;
using lumivelle::versions::PdfVersionHistory;
using lumivelle::versions::PdfVersionPreview;
using quorin::core::filesystem::FileHistoryStore;

namespace {

// Drives the version-history dialog through its QML view, over a real history store in a temporary
// folder and with previews painted here instead of rendered from PDF bytes. A test first fills the
// store, or leaves it empty, then calls Load, which lists the versions into the model, attaches
// the view and waits for the first preview. Later keys go through Press, which waits again, so
// expectations read a settled window. Versions stored after Load would not show, because the list
// is taken there.
const QUrl viewUrl(QStringLiteral("qrc:/Lumivelle/Versions/PdfHistoryDialog.qml"));
const QString documentKey = FileHistoryStore::KeyFor(QStringLiteral("/home/user/Quarterly report.pdf"));

// A page fitted into 360 x 520 with a coloured heading band and grey lines of "text".
QImage Page(int number)
{
    QImage page(360, 466, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter painter(&page);
    // The hue steps by 70 degrees a page: pages 1, 2 and 3 get 70, 140 and 210, so they can be
    // told apart in a screenshot.
    painter.fillRect(30, 30, 300, 40, QColor::fromHsv((number * 70) % 360, 140, 190));
    for (int y = 100; y < 430; y += 18) {
        // Every third line is short, like the end of a paragraph: 118 % 54 is 10, and so is 172 %
        // 54.
        painter.fillRect(30, y, y % 54 == 10 ? 200 : 300, 7, QColor(150, 150, 150));
    }
    return page;
}

class PdfHistoryDialogViewTest : public vellix::testing::DialogViewFixture
{
protected:
    // The application's strings come through the reader tests' loader, which also sets the English culture.
    static void SetUpTestSuite()
    {
        DialogViewFixture::SetUpTestSuite();
        vellix::testing::LoadApplicationStrings();
    }

    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    void Store(const QByteArray &content, const QDateTime &time, const QString &reason)
    {
        (void)m_store->SaveBytes(documentKey, QStringLiteral("Quarterly report.pdf"),
            QStringLiteral("/home/user/Quarterly report.pdf"), content, reason, time.toUTC());
    }

    // Four versions of today and earlier; the newest is the document as it is now.
    void StoreFour()
    {
        const QDate today = QDate::currentDate();
        // Each version has its own fill letter, so the hashes differ and the preview function can
        // go by the first byte. Listed newest first, the rows 0 to 3 are d, c, b, a.
        Store(QByteArray(180'000, 'a'), QDateTime(today.addDays(-6), QTime(9, 12)), QStringLiteral("opened"));
        Store(QByteArray(1'900'000, 'b'), QDateTime(today.addDays(-1), QTime(16, 40)), QStringLiteral("change"));
        Store(QByteArray(2'400, 'c'), QDateTime(today, QTime(0, 5)), QStringLiteral("saved"));
        Store(QByteArray(2'048, 'd'), QDateTime(today, QTime(0, 20)), QStringLiteral("change"));
    }

    void Load()
    {
        // The hash, page count and size passed here describe the 'd' version, which makes row 0
        // the document as it is now.
        m_model = std::make_unique<PdfHistoryDialogViewModel>(m_history, QStringLiteral("Quarterly report.pdf"),
            FileHistoryStore::HashOf(QByteArray(2'048, 'd')), 3, 2'048, m_store->List(documentKey),
            [](QByteArray bytes) -> QCoro::Task<std::optional<PdfVersionPreview>> {
                // Only the 'b' version has two pages, so the page count shows whose preview is on
                // screen. The lambda captures nothing and takes the bytes by value, so the
                // coroutine depends on nothing outside its own frame.
                const int count = bytes.startsWith('b') ? 2 : 3;
                PdfVersionPreview preview {count, {}};
                for (int page = 1; page <= count; ++page) {
                    preview.Pages.push_back(Page(page));
                }
                co_return preview;
            });
        LoadView(viewUrl, m_model.get());
        Settle();
    }

    void Settle()
    {
        // The model has to finish loading before the view settles, or the view could still show
        // the previous selection. A timeout ends only this helper; the test goes on with the
        // failure recorded.
        ASSERT_TRUE(vellix::testing::RunUntil([&] { return !m_model->IsLoading(); }));
        m_view.Settle();
    }

    // A key, then the previews it asks for.
    void Press(Qt::Key key)
    {
        DialogViewFixture::Press(key);
        Settle();
    }

    // Declaration order matters: the folder must exist before the store is made in it, and it is
    // removed only after the members below are destroyed.
    QTemporaryDir m_dir;
    std::shared_ptr<FileHistoryStore> m_store
        = std::make_shared<FileHistoryStore>(m_dir.filePath(QStringLiteral("history")), 100, qint64 {1} << 30);
    std::shared_ptr<PdfVersionHistory> m_history
        = std::make_shared<PdfVersionHistory>(m_store, std::make_shared<vellix::testing::CapturingLogger>());
    std::unique_ptr<PdfHistoryDialogViewModel> m_model;
};

TEST_F(PdfHistoryDialogViewTest, ShowsTheVersionsThePreviewAndTheComparison)
{
    StoreFour();
    Load();

    EXPECT_EQ(m_view.Read(QStringLiteral("documentTitle"), "text").toString(), QStringLiteral("Quarterly report.pdf"));
    EXPECT_EQ(m_view.Read(QStringLiteral("documentTitle"), "textFormat").toInt(), 0); // Text.PlainText
    EXPECT_EQ(
        m_view.Read(QStringLiteral("countText"), "text").toString(), QStringLiteral("4 versions kept on this device"));
    EXPECT_FALSE(m_view.Read(QStringLiteral("emptyState"), "visible").toBool());
    // Row 0 is the document itself, so the dialog starts on row 1, the 'c' version. Its 2,400
    // bytes round to 2 KB, the same text as for the 2,048 bytes of now.
    EXPECT_EQ(m_view.Read(QStringLiteral("versionList"), "currentIndex").toInt(), 1);
    EXPECT_EQ(m_view.Read(QStringLiteral("previewPages"), "count").toInt(), 3);
    EXPECT_EQ(m_view.Read(QStringLiteral("compareSummary"), "text").toString(),
        QStringLiteral("This version: 3 pages, 2 KB. The document now: 3 pages, 2 KB."));
    EXPECT_TRUE(m_view.Read(QStringLiteral("restoreButton"), "enabled").toBool());
    EXPECT_FALSE(m_view.Read(QStringLiteral("loadingBar"), "visible").toBool());
}

TEST_F(PdfHistoryDialogViewTest, ArrowKeysChooseAnotherVersionAndEscapeClosesWithoutAChoice)
{
    StoreFour();
    Load();
    auto *list = qobject_cast<QQuickItem *>(m_view.Find(QStringLiteral("versionList")));
    ASSERT_NE(list, nullptr);
    list->forceActiveFocus();

    Press(Qt::Key_Down);
    // Down moves from row 1 to row 2, the 'b' version; the two pages and 1,900,000 bytes show that
    // preview and content both followed.
    EXPECT_EQ(m_model->SelectedIndex(), 2);
    EXPECT_EQ(m_view.Read(QStringLiteral("previewPages"), "count").toInt(), 2);
    EXPECT_EQ(m_model->SelectedBytes()->size(), 1'900'000);

    Press(Qt::Key_Escape);
    EXPECT_FALSE(m_view.Window()->isVisible());
    EXPECT_EQ(m_model->Action(), PdfHistoryAction::None);
    EXPECT_TRUE(m_model->PreviewPages().empty()) << "released when the window closed";
}

TEST_F(PdfHistoryDialogViewTest, WithoutVersionsShowsTheEmptyStateAndDisablesTheChoices)
{
    Load();

    EXPECT_TRUE(m_view.Read(QStringLiteral("emptyState"), "visible").toBool());
    EXPECT_FALSE(m_view.Read(QStringLiteral("restoreButton"), "enabled").toBool());
    EXPECT_FALSE(m_view.Read(QStringLiteral("openCopyButton"), "enabled").toBool());
    EXPECT_FALSE(m_view.Read(QStringLiteral("deleteButton"), "enabled").toBool());
    EXPECT_TRUE(m_view.Read(QStringLiteral("closeButton"), "enabled").toBool());
}

// Pictures for a person to look at (build/screenshots); the 2x run repeats this test at double scale.
TEST_F(PdfHistoryDialogViewTest, ScreenshotsInEveryContrastTheme)
{
    StoreFour();
    Load();
    Screenshots(QStringLiteral("version-history"));
}

} // namespace
