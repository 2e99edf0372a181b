// The reader page over the real reader model and a real worker process while twenty real manuals open at
// once, are switched between, scrolled and closed: the stall monitor, with the application's own timing,
// reports no block of the UI thread. (The 50 ms bound is a speed goal, held by ReaderViewBench's
// blocks_over_50ms on a quiet machine; a test sharing the machine with others cannot hold a bound that
// tight without failing at random.)

#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tabs/TabsController.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/kit/ReaderWorkerFixture.h"
#include "tests/platform/core/logging/CapturingLogger.h"
#include "tests/support/RunUntil.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/hosting/UiStallMonitor.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using lumivelle::reader::PdfTabViewModel;
using quorin::ui::hosting::UiStallMonitor;
using namespace vellix::testing;

namespace {

// The manuals Debian packages ship, each opened as it is.
constexpr const char *manuals[] = {"bzip2/manual.pdf", "fontconfig/fontconfig-user.pdf", "gnucobol3/gnucobol.pdf",
    "libtasn1-doc/libtasn1.pdf", "nettle-dev/nettle.pdf", "shared-mime-info/shared-mime-info-spec.pdf",
    "valgrind/valgrind_manual.pdf", "zlib1g-dev/crc-doc.1.0.pdf"};
constexpr int openAtOnce = 20;
// Large documents: the smaller manuals' pages repeated until they reach this count.
constexpr int largePages = 400;
// One swipe scrolls this many DIP: several pages.
constexpr int swipe = 3000;

class ReaderPageViewStallTest : public ReaderWorkerFixture
{
protected:
    void SetUp() override
    {
        ReaderWorkerFixture::SetUp();
        LoadApplicationStrings();
        m_view.Load(QUrl(QStringLiteral("qrc:/Lumivelle/Reader/ReaderPageView.qml")),
            {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(m_reader.get())}});
        m_view.Window()->resize(1100, 820);
        m_view.Settle();
        // Looked up once: a search of the whole view would itself hold the UI thread.
        m_canvas = qobject_cast<QQuickItem *>(m_view.Find(QStringLiteral("Pages")));
        ASSERT_NE(m_canvas, nullptr);
    }

    void TearDown() override
    {
        m_view.Unload();
        ReaderWorkerFixture::TearDown();
    }

    // Twenty files: the manuals, three of them also repeated into large documents, and copies of the
    // others under their own names, as a user who selects a folder full of manuals opens them.
    [[nodiscard]] QStringList Files() const
    {
        QStringList files;
        for (const char *manual : manuals) {
            files.append(WorkerRealPdf(m_dir, QString::fromLatin1(manual)));
        }
        for (int i = 0; i < 3; ++i) {
            files.append(Repeated(files[i], QStringLiteral("large-%1.pdf").arg(i)));
        }
        for (int i = 0; files.size() < openAtOnce; ++i) {
            const QString copy = m_dir.filePath(QStringLiteral("copy-%1.pdf").arg(i));
            EXPECT_TRUE(QFile::copy(files[i % std::size(manuals)], copy));
            files.append(copy);
        }
        return files;
    }

    // source's pages repeated by qpdf into a document of largePages pages.
    [[nodiscard]] QString Repeated(const QString &source, const QString &name) const
    {
        const int pages
            = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), source}).Output.trimmed().toInt();
        EXPECT_GT(pages, 0) << source.toStdString();
        const QString target = m_dir.filePath(name);
        QStringList arguments {QStringLiteral("--empty"), QStringLiteral("--pages")};
        for (int taken = 0; pages > 0 && taken < largePages; taken += pages) {
            arguments << source << QStringLiteral("1-%1").arg(std::min(pages, largePages - taken));
        }
        arguments << QStringLiteral("--") << target;
        EXPECT_EQ(RunProgram(QStringLiteral("qpdf"), arguments).ExitCode, 0);
        return target;
    }

    // Waits until the selected tab shows its pages sharp.
    void ExpectSelectedSharp(const char *when)
    {
        SCOPED_TRACE(when);
        const PdfTabViewModel *tab = m_reader->SelectedDocument();
        ASSERT_NE(tab, nullptr);
        EXPECT_TRUE(PagesSharp(*tab)) << tab->Path().toStdString();
    }

    // A fast touchpad swipe down over the page canvas, answered by the next frames.
    void SwipeDown()
    {
        const QPointF at = m_canvas->mapToScene(m_canvas->boundingRect().center());
        QWheelEvent event(at, m_view.Window()->mapToGlobal(at), QPoint(0, -swipe), QPoint(0, -swipe), Qt::NoButton, {},
            Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_view.Window(), &event);
        m_view.Window()->requestUpdate();
        (void)RunUntil([] { return false; }, 20);
    }

    // The stalls the monitor reported since the last call, one log line each.
    [[nodiscard]] std::string Reported()
    {
        m_monitor->ObserveNow();
        const auto records = m_stalls->Records();
        QStringList lines;
        for (std::size_t i = m_seen; i < records.size(); ++i) {
            lines.append(records[i].Message);
        }
        m_seen = records.size();
        return lines.join(u'\n').toStdString();
    }

    CurrentTheme m_theme;
    QmlHarness m_view;
    QQuickItem *m_canvas = nullptr;
    std::shared_ptr<CapturingLogger> m_stalls = std::make_shared<CapturingLogger>();
    std::unique_ptr<UiStallMonitor> m_monitor;
    std::size_t m_seen = 0;
};

TEST_F(ReaderPageViewStallTest, TwentyManualsOpenSwitchScrollAndCloseWithoutBlockingTheUiThread)
{
    const QStringList files = Files();
    ASSERT_EQ(files.size(), openAtOnce);
    m_monitor = std::make_unique<UiStallMonitor>(m_stalls, true, UiStallMonitor::Standard);

    ASSERT_TRUE(AwaitInTest(m_reader->TabsFeature()->OpenFilesAsync(files)));
    ASSERT_EQ(m_reader->Tabs().size(), openAtOnce);
    ExpectSelectedSharp("after opening");
    EXPECT_EQ(Reported(), "") << "while opening";

    for (PdfTabViewModel *tab : m_reader->Tabs()) {
        m_reader->SetSelectedDocument(tab);
        ExpectSelectedSharp("after switching");
        for (int turn = 0; turn < 8; ++turn) {
            SwipeDown();
        }
        ExpectSelectedSharp("after scrolling");
    }
    EXPECT_EQ(Reported(), "") << "while switching and scrolling";

    for (qsizetype open = m_reader->Tabs().size(); open > 0; --open) {
        AwaitInTest(m_reader->TabsFeature()->CloseAsync(m_reader->SelectedDocument()));
        ASSERT_EQ(m_reader->Tabs().size(), open - 1) << Errors().join(u'\n').toStdString();
    }
    EXPECT_EQ(Reported(), "") << "while closing";
    RecordProperty("longest_block_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(m_monitor->LongestStall()).count()));
}

} // namespace
