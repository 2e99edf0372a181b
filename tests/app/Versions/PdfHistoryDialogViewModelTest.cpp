// The version-history dialog's model over a real history store: its row texts, which row it selects
// first, loads in which only the newest selection counts, deleting, and the choices it hands back.

#include "app/Versions/PdfHistoryDialogViewModel.h"

#include "app/Versions/PdfHistoryItemsModel.h"
#include "app/Versions/PdfHistoryTexts.h"
#include "app/Versions/PdfVersionHistory.h"
#include "platform/core/Formatting.h"
#include "platform/core/history/FileHistoryStore.h"
#include "platform/localization/Localizer.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/platform/core/logging/CapturingLogger.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

using lumivelle::versions::PdfHistoryAction;
using lumivelle::versions::PdfHistoryDialogViewModel;
using lumivelle::versions::PdfVersionHistory;
using lumivelle::versions::PdfVersionPreview;
using quorin::core::filesystem::FileHistoryStore;
using quorin::core::filesystem::HistoryEntry;
using vellix::testing::AwaitInTest;
namespace PdfHistoryTexts = lumivelle::versions::PdfHistoryTexts;

namespace {

// Store and Open both use this key, so the rows a model lists are the ones Store saved. No file is
// created at this path: a version's content goes to the store as bytes.
const QString documentKey = FileHistoryStore::KeyFor(QStringLiteral("/home/user/Invoice.pdf"));

// A picture of a single colour, so one pixel is enough to tell which byte of a version it was made
// from.
QImage Picture(QRgb colour)
{
    QImage image(36, 52, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Store puts versions on disk, Open builds a model over them, and the model calls back into
// Preview whenever it has bytes to show. That callback captures the fixture, so a model must not
// outlive it; the tests keep theirs in a local variable. A test that needs loads to overlap sets
// m_hold before Open, waits until m_held has grown to the expected size, and then calls Release.
class PdfHistoryDialogViewModelTest : public ::testing::Test
{
protected:
    // The tests compare with the application's own texts, so its strings have to be loaded before
    // the first of them runs.
    static void SetUpTestSuite() { vellix::testing::LoadApplicationStrings(); }

    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Stores content as a version at minutes past a fixed hour; newest first in the list.
    HistoryEntry Store(const QByteArray &content, int minutes, const QString &reason = QStringLiteral("change"))
    {
        // The minutes decide the row order: versions stored at 0 and 5 get the times 14:00 and
        // 14:05 UTC, and the one from 14:05 becomes row 0.
        const QDateTime time = QDateTime(QDate(2025, 3, 3), QTime(14, 0), Qt::UTC).addSecs(minutes * 60);
        return *m_store->SaveBytes(documentKey, QStringLiteral("Invoice.pdf"), QStringLiteral("/home/user/Invoice.pdf"),
            content, reason, time);
    }

    // The model over the stored versions; the document now is currentContent with 3 pages.
    std::unique_ptr<PdfHistoryDialogViewModel> Open(const QByteArray &currentContent = "now")
    {
        // The hash alone decides which row counts as the document now. The 3 pages and 2048 bytes
        // are fixed figures for the summary text and do not follow currentContent. The list is
        // read here, so versions must be stored before Open is called.
        auto model = std::make_unique<PdfHistoryDialogViewModel>(m_history, QStringLiteral("Invoice.pdf"),
            FileHistoryStore::HashOf(currentContent), 3, 2048, m_store->List(documentKey),
            [this](QByteArray bytes) { return Preview(std::move(bytes)); });
        return model;
    }

    // A picture per byte of the version; "bad" cannot be shown. While held, previews wait for Release.
    QCoro::Task<std::optional<PdfVersionPreview>> Preview(QByteArray bytes)
    {
        // Recorded before any waiting, so a held preview already counts as asked for.
        m_previewed.append(bytes);
        // The coroutine suspends on the future until Release finishes the promise. The deque and
        // the coroutine share the promise, so it stays alive after Release has popped it.
        if (m_hold) {
            auto promise = std::make_shared<QPromise<void>>();
            promise->start();
            m_held.push_back(promise);
            co_await promise->future();
        }
        if (bytes == "bad") {
            co_return std::nullopt;
        }
        // The page count is the byte count, but at most six pictures are made. "first" gives 5
        // pages and 5 pictures; eight bytes would give 8 pages and 6 pictures.
        PdfVersionPreview preview {static_cast<int>(bytes.size()), {}};
        for (qsizetype i = 0; i < std::min<qsizetype>(bytes.size(), 6); ++i) {
            preview.Pages.push_back(Picture(qRgb(bytes.at(i), 0, 0)));
        }
        co_return preview;
    }

    // Lets the held previews go in the order they started. The flag is cleared first, so a preview
    // that starts meanwhile does not wait, and events are processed after each promise so that its
    // load can continue before the next one is let go.
    void Release()
    {
        m_hold = false;
        while (!m_held.empty()) {
            const auto promise = m_held.front();
            m_held.pop_front();
            promise->finish();
            QCoreApplication::processEvents();
        }
    }

    // Waits for the load to end, whether or not it succeeded: a version that cannot be shown or
    // has vanished settles too. Tests check the outcome themselves.
    static bool Settled(const PdfHistoryDialogViewModel &model)
    {
        return vellix::testing::RunUntil([&] { return !model.IsLoading(); });
    }

    QTemporaryDir m_dir;
    // The initialisers build on one another: the store needs the path of m_dir, and the history
    // needs m_store. Their declaration order must stay as it is.
    std::shared_ptr<FileHistoryStore> m_store
        = std::make_shared<FileHistoryStore>(m_dir.filePath(QStringLiteral("history")), 100, qint64 {1} << 30);
    std::shared_ptr<PdfVersionHistory> m_history
        = std::make_shared<PdfVersionHistory>(m_store, std::make_shared<vellix::testing::CapturingLogger>());
    QList<QByteArray> m_previewed;
    bool m_hold = false;
    // One promise per waiting preview, oldest first. Its size tells a test how many loads have
    // reached Preview.
    std::deque<std::shared_ptr<QPromise<void>>> m_held;
};

TEST_F(PdfHistoryDialogViewModelTest, FormatsSizesInWholeKibibytesThenMebibytes)
{
    struct Case {
        const char *Name;
        qint64 Bytes;
        const char *Text;
    };
    // Kibibytes are rounded down but never shown below 1: 1500 / 1024 is 1.46 and gives 1, and
    // 1,048,575 bytes stay at 1,023 KB. From 1024 * 1024 bytes on, the text changes to mebibytes
    // with one decimal.
    const Case cases[] = {
        {"Empty", 0, "1 KB"},
        {"UnderOneKibibyte", 1500, "1 KB"},
        {"JustUnderAMebibyte", 1'048'575, "1,023 KB"},
        {"OneMebibyte", 1'048'576, "1.0 MB"},
        {"SixtyFourMebibytes", 67'108'864, "64.0 MB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PdfHistoryTexts::FormatSize(c.Bytes), QString::fromUtf8(c.Text));
    }
}

TEST_F(PdfHistoryDialogViewModelTest, FormatsTimesAsTodayYesterdayOrTheShortDate)
{
    const QLocale culture = quorin::localization::Localizer::Current().FormatCulture();
    // The times are local and are passed in as UTC, so the formatter has to convert them back
    // before it compares days. The calendar day counts, not the hours elapsed: 23:50 is only 12
    // hours 10 minutes before this noon, yet it is yesterday.
    const QDateTime now(QDate(2025, 3, 3), QTime(12, 0));
    const QDateTime earlyToday(QDate(2025, 3, 3), QTime(0, 30));
    const QDateTime lateYesterday(QDate(2025, 3, 2), QTime(23, 50));
    const QDateTime older(QDate(2025, 2, 27), QTime(9, 15));
    const auto shortTime = [&](const QDateTime &time) { return quorin::core::Format::DateTime(time, u"t", culture); };

    EXPECT_EQ(PdfHistoryTexts::FormatTime(earlyToday.toUTC(), now), QStringLiteral("Today ") + shortTime(earlyToday));
    EXPECT_EQ(PdfHistoryTexts::FormatTime(lateYesterday.toUTC(), now),
        QStringLiteral("Yesterday ") + shortTime(lateYesterday));
    EXPECT_EQ(PdfHistoryTexts::FormatTime(older.toUTC(), now), quorin::core::Format::DateTime(older, u"g", culture));
}

TEST_F(PdfHistoryDialogViewModelTest, ShowsKnownReasonsLocalisedAndOthersAsStored)
{
    EXPECT_EQ(PdfHistoryTexts::ReasonText(QStringLiteral("change")), QStringLiteral("Changed (not saved)"));
    EXPECT_EQ(
        PdfHistoryTexts::ReasonText(QStringLiteral("before-restore")), QStringLiteral("Before restoring a version"));
    // A reason without a text of its own comes back unchanged.
    EXPECT_EQ(PdfHistoryTexts::ReasonText(QStringLiteral("autosave")), QStringLiteral("autosave"));
}

TEST_F(PdfHistoryDialogViewModelTest, WithoutVersionsNothingIsSelectedAndNothingCanRun)
{
    const auto model = Open();

    EXPECT_FALSE(model->HasItems());
    EXPECT_EQ(model->CountText(), QStringLiteral("0 versions kept on this device"));
    EXPECT_FALSE(model->HasSelection());
    EXPECT_FALSE(model->IsLoading());
    EXPECT_FALSE(model->RestoreCommand()->CanExecute());
    EXPECT_FALSE(model->OpenCopyCommand()->CanExecute());
    EXPECT_FALSE(model->DeleteCommand()->CanExecute());
    EXPECT_TRUE(m_previewed.isEmpty());
}

TEST_F(PdfHistoryDialogViewModelTest, SelectsTheNewestVersionThatIsNotTheDocumentAsItIsNow)
{
    Store("first", 0, QStringLiteral("opened"));
    // This content has the same hash as the document in Open, so row 0 is marked current and the
    // selection starts at row 1.
    Store("now", 5);
    const auto model = Open("now");
    ASSERT_TRUE(Settled(*model));

    ASSERT_EQ(model->Items()->Count(), 2);
    EXPECT_TRUE(model->Items()->Rows()[0].IsCurrent);
    EXPECT_EQ(model->SelectedIndex(), 1);
    EXPECT_EQ(model->CountText(), QStringLiteral("2 versions kept on this device"));
    EXPECT_EQ(model->SelectedBytes(), QByteArray("first"));
    EXPECT_EQ(model->PreviewPages().size(), 5u);
    // Five bytes are shown as 1 KB, the smallest size the text gives; the figures for the document
    // now are those passed in Open.
    EXPECT_EQ(model->CompareSummary(), QStringLiteral("This version: 5 pages, 1 KB. The document now: 3 pages, 2 KB."));
}

TEST_F(PdfHistoryDialogViewModelTest, TheOnlyVersionBeingCurrentIsSelectedAndSaidToBeTheDocumentNow)
{
    Store("now", 0);
    const auto model = Open("now");
    ASSERT_TRUE(Settled(*model));

    // With no other row to prefer, the current one is selected after all, and the summary says so
    // instead of comparing.
    EXPECT_EQ(model->SelectedIndex(), 0);
    EXPECT_EQ(model->CompareSummary(), QStringLiteral("This is the document as it is now."));
}

TEST_F(PdfHistoryDialogViewModelTest, OnlyTheLastOfQuicklyChosenRowsShowsItsPreview)
{
    Store("aaaa", 0);
    Store("bb", 1);
    Store("cccccc", 2);
    m_hold = true;
    const auto model = Open();
    // Each load must have reached Preview before the next row is chosen, so that three are really
    // under way at once. The rows are "cccccc", "bb" and "aaaa", from index 0.
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return m_held.size() == 1; }));
    model->SetSelectedIndex(1);
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return m_held.size() == 2; }));
    model->SetSelectedIndex(2);
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return m_held.size() == 3; }));
    EXPECT_TRUE(model->IsLoading());

    // The two outdated previews finish first, while the newest is still waiting, and must not be
    // taken for its result. The page counts 6, 2 and 4 tell them apart.
    Release();
    ASSERT_TRUE(Settled(*model));

    EXPECT_EQ(model->SelectedBytes(), QByteArray("aaaa"));
    ASSERT_EQ(model->PreviewPages().size(), 4u);
    EXPECT_EQ(model->PreviewPages()[0].pixel(0, 0), Picture(qRgb('a', 0, 0)).pixel(0, 0));
    EXPECT_TRUE(model->CompareSummary().startsWith(QStringLiteral("This version: 4 pages")));
}

TEST_F(PdfHistoryDialogViewModelTest, ClearingTheSelectionDuringALoadEndsTheLoading)
{
    Store("older", 0);
    m_hold = true;
    const auto model = Open();
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return m_held.size() == 1; }));

    model->SetSelectedIndex(-1);
    // Checked while the preview is still held: loading ends with the selection, not with the
    // outstanding load. The late result that Release then delivers has to be dropped.
    EXPECT_FALSE(model->IsLoading());
    Release();

    EXPECT_FALSE(model->IsLoading());
    EXPECT_TRUE(model->PreviewPages().empty());
    EXPECT_TRUE(model->CompareSummary().isEmpty());
    EXPECT_FALSE(model->SelectedBytes().has_value());
}

TEST_F(PdfHistoryDialogViewModelTest, AVersionThatCannotBeShownCanStillBeRestored)
{
    Store("bad", 0);
    const auto model = Open();
    ASSERT_TRUE(Settled(*model));
    EXPECT_EQ(model->CompareSummary(), QStringLiteral("This version could not be shown."));
    QSignalSpy closing(model.get(), &PdfHistoryDialogViewModel::closeRequested);

    // Restoring needs only the bytes, and those were loaded even though no picture could be made
    // from them.
    model->RestoreCommand()->Execute();

    ASSERT_TRUE(vellix::testing::RunUntil([&] { return closing.count() == 1; }));
    EXPECT_EQ(model->Action(), PdfHistoryAction::Restore);
    EXPECT_EQ(model->SelectedBytes(), QByteArray("bad"));
}

TEST_F(PdfHistoryDialogViewModelTest, AVanishedVersionKeepsTheDialogOpenWithTheLoadFailure)
{
    const HistoryEntry entry = Store("older", 0);
    Store("newer", 1);
    const auto model = Open();
    ASSERT_TRUE(Settled(*model));
    // Deleted in the store behind the model's back, so its row is still listed at index 1 and
    // loading it fails.
    m_store->Delete(entry);
    model->SetSelectedIndex(1);
    ASSERT_TRUE(Settled(*model));
    QSignalSpy closing(model.get(), &PdfHistoryDialogViewModel::closeRequested);

    model->OpenCopyCommand()->Execute();
    // The command runs asynchronously and is expected not to close the dialog, so there is no
    // signal to wait for. That it can run again shows the attempt is over.
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return model->OpenCopyCommand()->CanExecute(); }));

    EXPECT_TRUE(model->CompareSummary().startsWith(QStringLiteral("Could not load this version: ")))
        << model->CompareSummary().toStdString();
    EXPECT_FALSE(model->SelectedBytes().has_value());
    EXPECT_EQ(closing.count(), 0);
    EXPECT_EQ(model->Action(), PdfHistoryAction::None);
}

TEST_F(PdfHistoryDialogViewModelTest, DeletingSelectsTheNextRowThenTheLastThenNothing)
{
    Store("one", 0);
    Store("two", 1);
    Store("three", 2);
    const auto model = Open();
    ASSERT_TRUE(Settled(*model));
    ASSERT_EQ(model->SelectedIndex(), 0);

    // Deleting moves the selection, which starts another load, so both the command and that load
    // must end before anything is checked.
    const auto deleteSelected = [&] {
        model->DeleteCommand()->Execute();
        ASSERT_TRUE(vellix::testing::RunUntil([&] { return !model->DeleteCommand()->IsBusy(); }));
        ASSERT_TRUE(Settled(*model));
    };
    deleteSelected();
    EXPECT_EQ(model->SelectedBytes(), QByteArray("two"));
    // "two" and "one" are left. Deleting "one" at index 1 leaves no row after it, so the selection
    // falls back to the last row, index 0.
    model->SetSelectedIndex(1);
    deleteSelected();
    EXPECT_EQ(model->SelectedIndex(), 0);
    EXPECT_EQ(model->SelectedBytes(), QByteArray("two"));
    deleteSelected();

    EXPECT_FALSE(model->HasItems());
    EXPECT_FALSE(model->HasSelection());
    EXPECT_TRUE(model->PreviewPages().empty());
    EXPECT_TRUE(model->CompareSummary().isEmpty());
    EXPECT_TRUE(m_store->List(documentKey).empty());
}

TEST_F(PdfHistoryDialogViewModelTest, CloseLeavesNoChoiceAndReleasingDropsThePictures)
{
    Store("older", 0);
    const auto model = Open();
    ASSERT_TRUE(Settled(*model));
    QSignalSpy closing(model.get(), &PdfHistoryDialogViewModel::closeRequested);

    model->CloseCommand()->Execute();
    // Only the pictures go; the selected bytes stay available to whoever opened the dialog.
    model->releasePreview();

    EXPECT_EQ(closing.count(), 1);
    EXPECT_EQ(model->Action(), PdfHistoryAction::None);
    EXPECT_TRUE(model->PreviewPages().empty());
    EXPECT_EQ(model->SelectedBytes(), QByteArray("older")) << "the bytes outlive the window";
}

} // namespace
