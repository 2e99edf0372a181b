// Launch to the first page legible: the application (vellix) against Evince on the same long PDF, each
// started as a whole cold process with a fresh profile (home, XDG folders and data root of its own) on a
// virtual X desktop (Xvfb with openbox), in alternating pairs. What the user sees is what is measured:
// the screen is captured over and over from the launch on, until it has settled, and the page counts as
// legible from the first capture in which the text of the page, as the settled screen shows it, is there.
//
// The page's text is found in the settled capture: the largest white area of the screen is the page, and
// its dark pixels are its text. A capture shows the page legibly when nearly all of them are dark in it.
//
// Counters (medians over the pairs; on a shared machine single launches vary by tens of milliseconds):
// "vellix_ms" and "evince_ms" from the launch to the first legible capture, their "ratio" (the median of
// the pairs' ratios) and each program's fastest and slowest launch. The run is skipped, with the reason,
// when Xvfb, openbox or Evince is missing, or no long PDF is found. VELLIX_PROGRAM names another build of
// the application to measure (for example the one before a change); FIRST_PAGE_PDF another document.
#include "bench/startup/StartupRuns.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <optional>
#include <vector>

namespace {

constexpr int pairs = 5;
constexpr qint64 settleMs = 3000; // a screen unchanged this long after the page appeared has settled
constexpr qint64 launchLimitMs = 40000;
constexpr int whiteLevel = 250; // grey level of the page's paper
constexpr int inkLevel = 128; // grey level below which a pixel is text
constexpr double legibleShare = 0.95; // share of the page's text pixels that must be there
constexpr unsigned long captureGapMs = 10;

struct Capture {
    qint64 Ms;
    QImage Grey;
};

// The desktop every launch runs on, with the document unpacked beside it.
struct Desktop {
    QProcess Server;
    QProcess WindowManager;
    QProcess SessionBus;
    QTemporaryDir Folder;
    QString Document;
    QString Skip; // why nothing can be measured; empty when the desktop runs
};

Desktop &Shared()
{
    static Desktop desktop;
    return desktop;
}

void StopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

// Starts Xvfb, openbox and a session bus, and points DISPLAY at them; says in Skip why not when it cannot.
void StartDesktop()
{
    Desktop &desktop = Shared();
    for (const char *tool : {"Xvfb", "openbox", "evince", "dbus-daemon"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            desktop.Skip = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
            return;
        }
    }
    desktop.Document = vellix::bench::LongDocument(desktop.Folder.path());
    if (desktop.Document.isEmpty()) {
        desktop.Skip = QStringLiteral("no long PDF to open (the valgrind package's manual, or FIRST_PAGE_PDF)");
        return;
    }
    desktop.Server.start(QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!desktop.Server.waitForReadyRead(20000)) {
        desktop.Skip = QStringLiteral("Xvfb did not start");
        return;
    }
    qputenv("DISPLAY", ":" + desktop.Server.readLine().trimmed());
    qputenv("QT_QPA_PLATFORM", "xcb");
    desktop.WindowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    // A desktop session has its bus; both programs find the same one.
    desktop.SessionBus.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!desktop.SessionBus.waitForReadyRead(20000)) {
        desktop.Skip = QStringLiteral("the session bus did not start");
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", desktop.SessionBus.readLine().trimmed());
}

QImage GrabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_Grayscale8);
}

// The screen from the launch until it has settled: each capture that differs from the one before, with
// the milliseconds since the launch at which it was taken.
std::vector<Capture> WatchLaunch(const QString &program, const QStringList &arguments)
{
    QTemporaryDir profile;
    QProcess process;
    // The programs find the desktop through DISPLAY, each on the platform it would choose itself.
    QProcessEnvironment environment = vellix::bench::FreshProfile(profile.path());
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    const QImage before = GrabScreen();
    std::vector<Capture> captures;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    qint64 changedAt = 0;
    while (clock.elapsed() < launchLimitMs && process.state() != QProcess::NotRunning) {
        const qint64 at = clock.elapsed();
        QImage grey = GrabScreen();
        if (grey != (captures.empty() ? before : captures.back().Grey)) {
            captures.push_back({at, std::move(grey)});
            changedAt = at;
        } else if (!captures.empty() && at - changedAt > settleMs) {
            break;
        }
        QCoreApplication::processEvents();
        // A short pause between captures, so that taking them does not hold back the program watched.
        QThread::msleep(captureGapMs);
    }
    StopProcess(process);
    return captures;
}

// The page's text in the settled screen: the dark pixels inside the bounds of its largest white area.
std::vector<qsizetype> PageText(const QImage &settled)
{
    const int width = settled.width();
    const int height = settled.height();
    std::vector<int> area(static_cast<std::size_t>(width) * height, -1);
    QRect largest;
    qsizetype largestSize = 0;
    int label = 0;
    for (int start = 0; start < width * height; ++start) {
        if (area[start] >= 0 || settled.constScanLine(start / width)[start % width] < whiteLevel) {
            continue;
        }
        std::deque<int> queue {start};
        area[start] = label;
        QRect bounds;
        qsizetype size = 0;
        while (!queue.empty()) {
            const int at = queue.front();
            queue.pop_front();
            const int x = at % width;
            const int y = at / width;
            bounds |= QRect(x, y, 1, 1);
            ++size;
            for (const auto &[dx, dy] : {std::pair {1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) {
                    continue;
                }
                const int next = ny * width + nx;
                if (area[next] < 0 && settled.constScanLine(ny)[nx] >= whiteLevel) {
                    area[next] = label;
                    queue.push_back(next);
                }
            }
        }
        if (size > largestSize) {
            largestSize = size;
            largest = bounds;
        }
        ++label;
    }
    std::vector<qsizetype> text;
    for (int y = largest.top(); y <= largest.bottom(); ++y) {
        for (int x = largest.left(); x <= largest.right(); ++x) {
            if (settled.constScanLine(y)[x] < inkLevel) {
                text.push_back(static_cast<qsizetype>(y) * width + x);
            }
        }
    }
    return text;
}

// With FIRST_PAGE_DUMP naming a folder, every capture of a launch is kept there as a picture, named after
// the program, the launch and its milliseconds, for a person to check what was counted.
void Dump(const QString &name, const std::vector<Capture> &captures)
{
    const QString folder = qEnvironmentVariable("FIRST_PAGE_DUMP");
    if (folder.isEmpty()) {
        return;
    }
    static int launch = 0;
    ++launch;
    for (const Capture &capture : captures) {
        capture.Grey.save(
            QStringLiteral("%1/%2-%3-%4.png").arg(folder, name).arg(launch).arg(capture.Ms, 6, 10, QLatin1Char('0')));
    }
}

// Milliseconds from the launch to the first capture that shows the settled page's text.
std::optional<double> LegibleAfter(const std::vector<Capture> &captures)
{
    if (captures.empty()) {
        return std::nullopt;
    }
    const std::vector<qsizetype> text = PageText(captures.back().Grey);
    if (text.size() < 200) {
        return std::nullopt; // no page with text on the settled screen
    }
    for (const Capture &capture : captures) {
        const int width = capture.Grey.width();
        const auto shown = std::count_if(text.begin(), text.end(), [&](qsizetype at) {
            return capture.Grey.constScanLine(static_cast<int>(at / width))[at % width] < inkLevel;
        });
        if (static_cast<double>(shown) >= legibleShare * static_cast<double>(text.size())) {
            return static_cast<double>(capture.Ms);
        }
    }
    return std::nullopt;
}

QString VellixProgram()
{
    return qEnvironmentVariable("VELLIX_PROGRAM", QStringLiteral(VELLIX_EXECUTABLE));
}

std::optional<double> Launch(bool ours)
{
    const QString &document = Shared().Document;
    const std::vector<Capture> captures
        = ours ? WatchLaunch(VellixProgram(), {document}) : WatchLaunch(QStringLiteral("evince"), {document});
    Dump(ours ? QStringLiteral("vellix") : QStringLiteral("evince"), captures);
    return LegibleAfter(captures);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void FirstPageLegible(benchmark::State &state)
{
    if (!Shared().Skip.isEmpty()) {
        state.SkipWithError(Shared().Skip.toStdString().c_str());
        return;
    }
    std::vector<double> vellix;
    std::vector<double> evince;
    std::vector<double> ratios;
    // One pair first that is not counted: the desktop's window manager has settled and the programs'
    // files are in the system's cache, as they are for every pair after it.
    (void)Launch(true);
    (void)Launch(false);
    for (auto _ : state) {
        for (int pair = 0; pair < pairs; ++pair) {
            // Alternating which program goes first, so that neither always finds the other's files cached.
            const bool oursFirst = pair % 2 == 0;
            const std::optional<double> first = Launch(oursFirst);
            const std::optional<double> second = Launch(!oursFirst);
            if (!first || !second) {
                state.SkipWithError("a program did not show the page's text");
                return;
            }
            vellix.push_back(oursFirst ? *first : *second);
            evince.push_back(oursFirst ? *second : *first);
            ratios.push_back(vellix.back() / evince.back());
            std::fprintf(stderr, "pair %d: vellix %.0f ms, evince %.0f ms\n", pair + 1, vellix.back(), evince.back());
        }
        state.SetIterationTime(Median(vellix) / 1000.0);
    }
    state.counters["vellix_ms"] = Median(vellix);
    state.counters["vellix_min_ms"] = *std::min_element(vellix.begin(), vellix.end());
    state.counters["vellix_max_ms"] = *std::max_element(vellix.begin(), vellix.end());
    state.counters["evince_ms"] = Median(evince);
    state.counters["evince_min_ms"] = *std::min_element(evince.begin(), evince.end());
    state.counters["evince_max_ms"] = *std::max_element(evince.begin(), evince.end());
    state.counters["ratio"] = Median(ratios);
}

BENCHMARK(FirstPageLegible)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    StartDesktop();
    // The captures are taken through the virtual desktop's X server; without it nothing is measured, and
    // the application object only needs some platform to exist.
    if (!Shared().Skip.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    {
        QGuiApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    Desktop &desktop = Shared();
    for (QProcess *process : {&desktop.SessionBus, &desktop.WindowManager, &desktop.Server}) {
        StopProcess(*process);
    }
    return 0;
}
