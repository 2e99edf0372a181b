// A document tab over a real worker process, shown through the page item in an offscreen window: the
// time from opening a 100-page manual to its first page's pixels on screen, and the frames per second
// while scrolling through it at 1x and 2x, each against pdftoppm rendering the same pages at the same
// pixel size in the same run. The figures to read are the counters: "ms" or "fps" for the tab,
// "pdftoppm_ms" or "pdftoppm_fps" for the reference, and "ratio" (the tab's time over pdftoppm's, or
// pdftoppm's frame rate over the tab's: below 1 means the tab is faster). While scrolling, the time of a
// frame is split into waiting for the page images and drawing the window.
#include "app/Reader/PageRendering.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/View/PageImageItem.h"
#include "bench/common/QuickBenchmarkMain.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerStarters.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

using namespace lumivelle::reader;
using namespace quorin::pdfengine::worker;
using Clock = std::chrono::steady_clock;

constexpr const char *source = "/usr/share/doc/nettle-dev/nettle.pdf.gz"; // 111 pages
constexpr double viewportWidth = 1000;
constexpr double viewportHeight = 800;

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

QProcess::ExitStatus Run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        qFatal("%s failed", qPrintable(program));
    }
    if (output) {
        *output = process.readAllStandardOutput();
    }
    return process.exitStatus();
}

struct Manual {
    Manual()
    {
        QByteArray pdf;
        Run(QStringLiteral("gzip"), {QStringLiteral("-dc"), QString::fromLatin1(source)}, &pdf);
        QFile out(Path);
        if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size()) {
            qFatal("Could not unpack %s", source);
        }
    }
    QTemporaryDir Dir;
    QString Path = Dir.filePath(QStringLiteral("manual.pdf"));
};

const Manual &TheManual()
{
    static const Manual manual;
    return manual;
}

// Turns the event loop until done answers true.
void Wait(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    // A millisecond between checks: a spinning check would take the processor from the worker.
    check.start(1);
    if (!done()) {
        loop.exec();
    }
}

template<typename T>
T Await(QCoro::Task<T> task)
{
    std::optional<T> result;
    auto runner = [&]() -> QCoro::Task<> { result.emplace(co_await std::move(task)); };
    auto running = runner();
    Wait([&] { return result.has_value(); });
    return std::move(*result);
}

std::shared_ptr<PdfWorkerClient> NewClient()
{
    return PdfWorkerClient::Create(
        PdfWorkerStarters::Process(QCoreApplication::applicationDirPath() + QStringLiteral("/vellix-worker")));
}

// The reader's window: pages placed as the tab lays them out, each drawn by a page item, and the tab
// told which pages are in view, as the reader view's list does.
class Screen
{
public:
    Screen() { m_window.show(); }

    // The offscreen window has one device pixel per unit, so a denser screen is a larger window in which
    // the pages are placed in device pixels: each image is then drawn at its own size, as on that screen.
    void Show(PdfTabViewModel &tab)
    {
        m_scaling = tab.RenderScaling();
        m_window.resize(int(viewportWidth * m_scaling), int(viewportHeight * m_scaling));
        m_tab = &tab;
        m_realized.clear();
        m_items.clear();
        tab.SetViewport(viewportWidth, viewportHeight);
    }

    void ScrollTo(double offset)
    {
        m_tab->OnScrolled(offset);
        std::set<PdfPageViewModel *> inView;
        for (PdfPageViewModel *page : m_tab->Pages()) {
            const double top = m_tab->OffsetOf(page->Index());
            if (top < offset + viewportHeight && top + page->Height() > offset) {
                inView.insert(page);
            }
        }
        for (PdfPageViewModel *page : m_realized) {
            if (!inView.contains(page)) {
                m_tab->PageUnrealized(page);
            }
        }
        // A page that stays in view keeps its item, and so its uploaded texture, as a list view's delegate.
        std::erase_if(m_items, [&inView](const auto &entry) { return !inView.contains(entry.first); });
        for (PdfPageViewModel *page : inView) {
            if (!m_realized.contains(page)) {
                m_tab->PageRealized(page);
            }
            auto &item = m_items[page];
            if (!item) {
                item = std::make_unique<PageImageItem>(m_window.contentItem());
                item->SetPage(page);
            }
            item->setPosition(
                QPointF(PdfTabViewModel::SidePadding, m_tab->OffsetOf(page->Index()) - offset) * m_scaling);
            item->setSize(QSizeF(page->Width(), page->Height()) * m_scaling);
        }
        m_realized = std::move(inView);
    }

    // Waits until every page in view has its image at the wanted size, then draws the window.
    void Present()
    {
        const Clock::time_point start = Clock::now();
        Wait([this] {
            for (const PdfPageViewModel *page : m_realized) {
                const QSize wanted(PageRendering::DevicePixels(page->Width(), m_tab->RenderScaling()),
                    PageRendering::DevicePixels(page->Height(), m_tab->RenderScaling()));
                if (!page->HasImage() || page->Image().size() != PageRendering::Capped(wanted)) {
                    return false;
                }
            }
            return true;
        });
        const Clock::time_point rendered = Clock::now();
        benchmark::DoNotOptimize(m_window.grabWindow());
        WaitingMs += Milliseconds(start, rendered);
        DrawingMs += Milliseconds(rendered, Clock::now());
    }

    // Where the time of the frames went: waiting for page images, and drawing the window.
    double WaitingMs = 0;
    double DrawingMs = 0;

    [[nodiscard]] const std::set<PdfPageViewModel *> &Realized() const { return m_realized; }

private:
    QQuickWindow m_window;
    PdfTabViewModel *m_tab = nullptr;
    double m_scaling = 1;
    std::set<PdfPageViewModel *> m_realized;
    std::map<PdfPageViewModel *, std::unique_ptr<PageImageItem>> m_items;
};

Screen &TheScreen()
{
    static Screen screen;
    return screen;
}

// pdftoppm rendering pages first..last of the manual at a pixel size, written to a scratch folder.
double PdftoppmMilliseconds(int first, int last, QSize pixels)
{
    QTemporaryDir scratch;
    const Clock::time_point start = Clock::now();
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-f"), QString::number(first), QStringLiteral("-l"), QString::number(last),
            QStringLiteral("-scale-to-x"), QString::number(pixels.width()), QStringLiteral("-scale-to-y"),
            QString::number(pixels.height()), TheManual().Path, scratch.filePath(QStringLiteral("page"))});
    return Milliseconds(start, Clock::now());
}

void Dispose(std::unique_ptr<PdfTabViewModel> &tab)
{
    auto disposing = [&]() -> QCoro::Task<int> {
        co_await tab->DisposeAsync();
        co_return 0;
    };
    (void)Await(disposing());
    tab.reset();
}

// Opening the manual, laying it out for the window and showing its first page. Cold: the worker
// process starts with the document, as for the first file of a session; warm: it is already running.
void OpenToFirstPixels(benchmark::State &state)
{
    const bool cold = state.range(0) == 1;
    Screen &screen = TheScreen();
    std::shared_ptr<PdfWorkerClient> client = NewClient();
    if (!cold) {
        auto first = Await(client->OpenAsync(TheManual().Path));
        (void)Await([&]() -> QCoro::Task<int> {
            co_await first->DisposeAsync();
            co_return 0;
        }());
    }
    double tabTotal = 0;
    double referenceTotal = 0;
    for (auto _ : state) {
        if (cold) {
            client = NewClient();
        }
        const Clock::time_point start = Clock::now();
        auto tab = std::make_unique<PdfTabViewModel>(Await(client->OpenAsync(TheManual().Path)), nullptr);
        screen.Show(*tab);
        screen.ScrollTo(0);
        screen.Present();
        const double elapsed = Milliseconds(start, Clock::now());
        const QSize pixels = tab->Pages().front()->Image().size();
        Dispose(tab);
        const double reference = PdftoppmMilliseconds(1, 1, pixels);
        tabTotal += elapsed;
        referenceTotal += reference;
        state.SetIterationTime(elapsed / 1000);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["ms"] = tabTotal / iterations;
    state.counters["pdftoppm_ms"] = referenceTotal / iterations;
    state.counters["ratio"] = tabTotal / referenceTotal;
}

// Scrolling through the whole manual one viewport per frame, each frame shown only when every page in
// view has its image at the window's scale.
void ScrollFramesPerSecond(benchmark::State &state)
{
    const double scaling = static_cast<double>(state.range(0));
    Screen &screen = TheScreen();
    screen.WaitingMs = screen.DrawingMs = 0;
    const std::shared_ptr<PdfWorkerClient> client = NewClient();
    double frames = 0;
    double tabTotal = 0;
    double referenceTotal = 0;
    for (auto _ : state) {
        auto tab = std::make_unique<PdfTabViewModel>(Await(client->OpenAsync(TheManual().Path)), nullptr);
        tab->SetRenderScaling(scaling);
        screen.Show(*tab);
        int lastPage = 0;
        int steps = 0;
        const Clock::time_point start = Clock::now();
        for (double offset = 0; offset < tab->ExtentHeight() - viewportHeight; offset += viewportHeight) {
            screen.ScrollTo(offset);
            screen.Present();
            for (const PdfPageViewModel *page : screen.Realized()) {
                lastPage = std::max(lastPage, page->Number());
            }
            ++steps;
        }
        const double elapsed = Milliseconds(start, Clock::now());
        const QSize pixels = tab->Pages().front()->Image().isNull() ? tab->Pages().back()->Image().size()
                                                                    : tab->Pages().front()->Image().size();
        Dispose(tab);
        referenceTotal += PdftoppmMilliseconds(1, lastPage, pixels);
        tabTotal += elapsed;
        frames += steps;
        state.SetIterationTime(elapsed / 1000);
    }
    state.counters["fps"] = 1000 * frames / tabTotal;
    state.counters["waiting_ms_per_frame"] = screen.WaitingMs / frames;
    state.counters["drawing_ms_per_frame"] = screen.DrawingMs / frames;
    state.counters["pdftoppm_fps"] = 1000 * frames / referenceTotal;
    state.counters["ratio"] = tabTotal / referenceTotal;
}

} // namespace

BENCHMARK(OpenToFirstPixels)
    ->ArgName("cold")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(ScrollFramesPerSecond)
    ->ArgName("scale")
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

int main(int argc, char **argv)
{
    return vellix::bench::RunWithQuickApplication(argc, argv);
}
