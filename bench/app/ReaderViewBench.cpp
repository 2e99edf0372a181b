// The reader's page canvas (the QML view with its page list and page items) over a real worker
// process, flung through a 400-page manual (the bzip2 manual repeated by qpdf): every frame the view
// scrolls on by a fast fling's distance and is drawn at once, never waiting for page images, as the
// application does. Pages whose images are still on their way show as blank paper and fill in on a later
// frame.
//
// Counters: "median_ms" and "p99_ms", the time of one frame on the UI thread (delivering the scroll,
// taking in the images that arrived, laying out the page list and drawing the window), split on average
// into "events_ms_per_frame" and "drawing_ms_per_frame" (the polish, sync and render); "frames";
// "still_median_ms", the reference: a frame that scrolls the same window by one DIP over pages already
// drawn, so that "median_vs_still" says what the pages coming and going cost on this machine; "stall_reports", how many
// times the application's stall monitor reported the UI thread blocked (above 250 ms) during the fling, which must stay
// 0; "longest_stall_ms", the longest block it saw; and "blocks_over_50ms", the frames that held the UI thread
// for 50 ms or more (three frames missed at 60 frames a second), which must stay 0 too.
//
// A second benchmark opens the manuals Debian ships and the 400-page one at once, shows each in the page
// canvas and swipes through it while the event loop runs as in the application, with the stall monitor
// watching at the strict timing. Counters: "blocks_over_50ms", how many times the UI thread was blocked
// for more than 50 ms (opening, showing and scrolling), which must stay 0; "longest_block_ms"; "documents".
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "bench/common/BenchTheme.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "platform/core/logging/Logging.h"
#include "ui/QmlEngineSetup.h"
#include "ui/hosting/UiStallMonitor.h"
#include "ui/theming/ThemeResources.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace lumivelle::reader;
using namespace quorin::pdfengine::worker;
using Clock = std::chrono::steady_clock;

constexpr const char *source = "/usr/share/doc/bzip2/manual.pdf.gz";
constexpr int manualPages = 400;
constexpr int viewportWidth = 1000;
constexpr int viewportHeight = 800;
// A fast fling: 7200 DIP a second at 60 frames a second.
constexpr double flingStep = 120;
// A frame this long is a block the user sees.
constexpr double blockMs = 50;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Runs a program with an argument vector; a failure ends the benchmark.
QByteArray Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    }
    return process.readAllStandardOutput();
}

// The bzip2 manual, unpacked, and its pages repeated by qpdf until the document has manualPages pages.
struct Manual {
    Manual()
    {
        const QString single = Dir.filePath(QStringLiteral("single.pdf"));
        QFile out(single);
        const QByteArray pdf = Run(QStringLiteral("gzip"), {QStringLiteral("-dc"), QString::fromLatin1(source)});
        if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size()) {
            qFatal("Could not write %s", qPrintable(single));
        }
        out.close();
        const int pages = Run(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), single}).trimmed().toInt();
        if (pages <= 0) {
            qFatal("%s has no pages", source);
        }
        QStringList arguments {QStringLiteral("--empty"), QStringLiteral("--pages")};
        for (int taken = 0; taken < manualPages; taken += pages) {
            arguments << single << QStringLiteral("1-%1").arg(std::min(pages, manualPages - taken));
        }
        arguments << QStringLiteral("--") << Path;
        Run(QStringLiteral("qpdf"), arguments);
    }
    QTemporaryDir Dir;
    QString Path = Dir.filePath(QStringLiteral("manual.pdf"));
};

// Counts the stall monitor's reports, which it writes as warnings.
class ReportCounter : public quorin::core::ILogger
{
public:
    [[nodiscard]] bool IsEnabled(quorin::core::LogLevel level) const override
    {
        return level >= quorin::core::LogLevel::Warning;
    }
    void Write(quorin::core::LogLevel, int, const QString &, const std::exception *) override { ++Reports; }

    int Reports = 0;
};

template<typename T>
T Await(QCoro::Task<T> task)
{
    std::optional<T> result;
    auto runner = [&]() -> QCoro::Task<> { result.emplace(co_await std::move(task)); };
    auto running = runner();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (result) {
            loop.quit();
        }
    });
    check.start(1);
    if (!result) {
        loop.exec();
    }
    return std::move(*result);
}

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[at];
}

// The reference: the median time of a frame that moves canvas by one DIP and back over the first pages,
// whose images are in by then, drawn as the fling draws its frames. It costs what any scrolled frame
// costs, without pages coming and going or images arriving.
double StillFrameMs(QQuickWindow &window, QQuickItem &canvas)
{
    std::vector<double> still;
    for (int i = 0; i < 60; ++i) {
        const Clock::time_point start = Clock::now();
        canvas.setProperty("contentY", i % 2);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window.grabWindow());
        still.push_back(Milliseconds(Clock::now() - start));
    }
    return Percentile(std::move(still), 0.5);
}

// Lets the event loop idle for two of the stall monitor's ticks, so that the time spent loading the view
// is behind it and not counted as a stall of the fling.
void LetTheMonitorCatchUp()
{
    QEventLoop loop;
    QTimer::singleShot(2 * quorin::ui::hosting::UiStallMonitor::Interval, &loop, &QEventLoop::quit);
    loop.exec();
}

void FlingThroughManual(benchmark::State &state)
{
    static const Manual manual;
    const auto theme = vellix::bench::MakeTheme();
    const auto client = PdfWorkerClient::Create(
        PdfWorkerStarters::Process(QCoreApplication::applicationDirPath() + QStringLiteral("/vellix-worker")));
    const auto reports = std::make_shared<ReportCounter>();
    quorin::ui::hosting::UiStallMonitor stalls(reports, true);
    std::vector<double> frames;
    std::vector<double> still;
    int stallReports = 0;
    std::chrono::nanoseconds longestStall {0};
    double layoutMs = 0;
    double drawingMs = 0;
    for (auto _ : state) {
        auto tab = std::make_unique<PdfTabViewModel>(Await(client->OpenAsync(manual.Path)), nullptr);
        QQmlEngine engine;
        quorin::ui::ConfigureQmlEngine(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Lumivelle/Reader/PageCanvas.qml")));
        std::unique_ptr<QObject> created(
            component.createWithInitialProperties({{QStringLiteral("tab"), QVariant::fromValue<QObject *>(tab.get())},
                {QStringLiteral("width"), viewportWidth}, {QStringLiteral("height"), viewportHeight}}));
        auto *canvas = qobject_cast<QQuickItem *>(created.get());
        if (!canvas) {
            qFatal("%s", qPrintable(component.errorString()));
        }
        QQuickWindow window;
        window.resize(viewportWidth, viewportHeight);
        canvas->setParentItem(window.contentItem());
        window.show();
        QCoreApplication::processEvents();
        while (!tab->Pages().front()->HasImage()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        still.push_back(StillFrameMs(window, *canvas));
        const double end = tab->ExtentHeight() - viewportHeight;
        LetTheMonitorCatchUp();
        stalls.SetLongestStall({});
        reports->Reports = 0;
        for (double offset = 0; offset < end; offset += flingStep) {
            const Clock::time_point start = Clock::now();
            canvas->setProperty("contentY", offset);
            QCoreApplication::processEvents();
            const Clock::time_point laidOut = Clock::now();
            benchmark::DoNotOptimize(window.grabWindow());
            const Clock::time_point drawn = Clock::now();
            layoutMs += Milliseconds(laidOut - start);
            drawingMs += Milliseconds(drawn - laidOut);
            frames.push_back(Milliseconds(drawn - start));
        }
        // Read before the tab is closed: only the fling counts.
        stallReports += reports->Reports;
        longestStall = std::max(longestStall, stalls.LongestStall());
        canvas->setParentItem(nullptr);
        created.reset();
        Await([&]() -> QCoro::Task<int> {
            co_await tab->DisposeAsync();
            co_return 0;
        }());
    }
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["median_ms"] = Percentile(frames, 0.5);
    state.counters["p99_ms"] = Percentile(frames, 0.99);
    state.counters["events_ms_per_frame"] = layoutMs / static_cast<double>(frames.size());
    state.counters["drawing_ms_per_frame"] = drawingMs / static_cast<double>(frames.size());
    state.counters["still_median_ms"] = Percentile(still, 0.5);
    state.counters["median_vs_still"] = Percentile(frames, 0.5) / Percentile(still, 0.5);
    state.counters["stall_reports"] = stallReports;
    state.counters["longest_stall_ms"] = Milliseconds(longestStall);
    state.counters["blocks_over_50ms"] = static_cast<double>(
        std::count_if(frames.begin(), frames.end(), [](double ms) { return ms >= blockMs; }));
    quorin::ui::theming::ThemeResources::SetCurrent(nullptr);
}

// The manuals Debian packages ship, unpacked, beside the 400-page one.
QStringList Manuals(const Manual &large)
{
    static const char *const shipped[] = {"bzip2/manual.pdf.gz", "fontconfig/fontconfig-user.pdf.gz",
        "gnucobol3/gnucobol.pdf.gz", "nettle-dev/nettle.pdf.gz", "valgrind/valgrind_manual.pdf.gz",
        "zlib1g-dev/crc-doc.1.0.pdf.gz", "libtasn1-doc/libtasn1.pdf", "shared-mime-info/shared-mime-info-spec.pdf"};
    QStringList paths {large.Path};
    for (const char *name : shipped) {
        const QString source = QStringLiteral("/usr/share/doc/") + QString::fromLatin1(name);
        if (!source.endsWith(QStringLiteral(".gz"))) {
            paths.append(source);
            continue;
        }
        const QString target = large.Dir.filePath(QFileInfo(source).completeBaseName());
        QFile out(target);
        const QByteArray pdf = Run(QStringLiteral("gzip"), {QStringLiteral("-dc"), source});
        if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size()) {
            qFatal("Could not write %s", qPrintable(target));
        }
        paths.append(target);
    }
    return paths;
}

// Lets the event loop run for the given time, as it does between a user's gestures.
void RunEventLoop(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

// A touchpad swipe of distance DIP over the middle of the window.
void Swipe(QQuickWindow &window, int distance)
{
    const QPointF at(viewportWidth / 2.0, viewportHeight / 2.0);
    QWheelEvent event(at, window.mapToGlobal(at), QPoint(0, -distance), QPoint(0, -distance), Qt::NoButton, {},
        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &event);
}

void OpenAndSwipeThroughManuals(benchmark::State &state)
{
    static const Manual manual;
    static const QStringList paths = Manuals(manual);
    const auto theme = vellix::bench::MakeTheme();
    const auto client = PdfWorkerClient::Create(
        PdfWorkerStarters::Process(QCoreApplication::applicationDirPath() + QStringLiteral("/vellix-worker")));
    QQmlEngine engine;
    quorin::ui::ConfigureQmlEngine(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Lumivelle/Reader/PageCanvas.qml")));
    QQuickWindow window;
    window.resize(viewportWidth, viewportHeight);
    window.show();
    const auto reports = std::make_shared<ReportCounter>();
    int blocks = 0;
    std::chrono::nanoseconds longest {0};
    for (auto _ : state) {
        quorin::ui::hosting::UiStallMonitor stalls(reports, true, quorin::ui::hosting::UiStallMonitor::Strict);
        reports->Reports = 0;
        // Every open is asked for before the first answer comes, as when a folder's files are dropped.
        std::vector<QCoro::Task<std::shared_ptr<IRemotePdfDocument>>> opening;
        for (const QString &path : paths) {
            opening.push_back(client->OpenAsync(path));
        }
        std::vector<std::unique_ptr<PdfTabViewModel>> tabs;
        for (auto &open : opening) {
            tabs.push_back(std::make_unique<PdfTabViewModel>(Await(std::move(open)), nullptr));
        }
        std::unique_ptr<QObject> created(component.createWithInitialProperties(
            {{QStringLiteral("tab"), QVariant::fromValue<QObject *>(tabs.front().get())},
                {QStringLiteral("width"), viewportWidth}, {QStringLiteral("height"), viewportHeight}}));
        auto *canvas = qobject_cast<QQuickItem *>(created.get());
        if (!canvas) {
            qFatal("%s", qPrintable(component.errorString()));
        }
        canvas->setParentItem(window.contentItem());
        for (const auto &tab : tabs) {
            canvas->setProperty("tab", QVariant::fromValue<QObject *>(tab.get()));
            for (int swipe = 0; swipe < 10; ++swipe) {
                Swipe(window, 3000);
                RunEventLoop(std::chrono::milliseconds(30));
            }
        }
        canvas->setParentItem(nullptr);
        created.reset();
        for (const auto &tab : tabs) {
            Await([&]() -> QCoro::Task<int> {
                co_await tab->DisposeAsync();
                co_return 0;
            }());
        }
        stalls.ObserveNow();
        blocks += reports->Reports;
        longest = std::max(longest, stalls.LongestStall());
    }
    state.counters["documents"] = static_cast<double>(paths.size());
    state.counters["blocks_over_50ms"] = blocks;
    state.counters["longest_block_ms"] = Milliseconds(longest);
    quorin::ui::theming::ThemeResources::SetCurrent(nullptr);
}

} // namespace

BENCHMARK(OpenAndSwipeThroughManuals)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FlingThroughManual)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
