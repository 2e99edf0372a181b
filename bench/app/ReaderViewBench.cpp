// The reader's page canvas (the QML view with its page list and page items) over a real worker
// process, flung through a manual of about 400 pages: every frame the view scrolls on by a fast fling's
// distance and is drawn at once, never waiting for page images, as the application does. Pages whose
// images are still on their way show as blank paper and fill in on a later frame.
//
// Counters: "median_ms" and "p99_ms", the time of one frame on the UI thread (delivering the scroll,
// taking in the images that arrived, laying out the page list and drawing the window), split on average
// into "events_ms_per_frame" and "drawing_ms_per_frame" (the polish, sync and render); "frames"; and
// "longest_stall_ms", the longest time the stall monitor saw the UI thread blocked (it reports stalls
// above 250 ms; this must stay far below).
#include "app/Reader/PdfTabViewModel.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "platform/core/logging/Logging.h"
#include "ui/QmlEngineSetup.h"
#include "ui/hosting/UiStallMonitor.h"
#include "ui/theming/DesignTokens.h"
#include "ui/theming/ThemeCatalog.h"
#include "ui/theming/ThemeManager.h"
#include "ui/theming/ThemeResources.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace lumivelle::reader;
using namespace quorin::pdfengine::worker;
using Clock = std::chrono::steady_clock;

constexpr const char *source = "/usr/share/doc/valgrind/valgrind_manual.pdf.gz";
constexpr int viewportWidth = 1000;
constexpr int viewportHeight = 800;
// A fast fling: 7200 DIP a second at 60 frames a second.
constexpr double flingStep = 120;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

struct Manual {
    Manual()
    {
        QProcess gzip;
        gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), QString::fromLatin1(source)});
        if (!gzip.waitForFinished(-1) || gzip.exitCode() != 0) {
            qFatal("Could not unpack %s", source);
        }
        QFile out(Path);
        const QByteArray pdf = gzip.readAllStandardOutput();
        if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size()) {
            qFatal("Could not write %s", qPrintable(Path));
        }
    }
    QTemporaryDir Dir;
    QString Path = Dir.filePath(QStringLiteral("manual.pdf"));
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

// The application's theme, which the view's colours come from.
std::unique_ptr<quorin::ui::theming::ThemeResources> MakeTheme()
{
    auto theme = std::make_unique<quorin::ui::theming::ThemeResources>();
    theme->AddStyles(quorin::ui::theming::DesignTokens::Shared());
    quorin::ui::theming::ThemeCatalog::Register(theme.get());
    quorin::ui::theming::ThemeResources::SetCurrent(theme.get());
    quorin::ui::theming::ThemeManager::ApplyAppearance(theme.get(), {}, QStringLiteral("#D63B3B"));
    return theme;
}

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[at];
}

void FlingThroughManual(benchmark::State &state)
{
    static const Manual manual;
    const auto theme = MakeTheme();
    const auto client = PdfWorkerClient::Create(
        PdfWorkerStarters::Process(QCoreApplication::applicationDirPath() + QStringLiteral("/vellix-worker")));
    quorin::ui::hosting::UiStallMonitor stalls(quorin::core::NullLogger(), true);
    std::vector<double> frames;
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
        const double end = tab->ExtentHeight() - viewportHeight;
        stalls.SetLongestStall({});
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
    state.counters["longest_stall_ms"] = Milliseconds(stalls.LongestStall());
    quorin::ui::theming::ThemeResources::SetCurrent(nullptr);
}

} // namespace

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
