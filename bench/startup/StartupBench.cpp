// Start-up to the first frame: the application (vellix, offscreen unless a display is given) against a
// bare Qt Quick window (StartupReferenceWindow) started in the same iteration, so that the ratio holds
// on a busy machine where absolute times do not.
//
// "Cold" starts use a new data root every time (the database, folders and first-run work are made);
// "warm" starts reuse one data root that has started once before. Each start is a new process, so the
// system's file cache is warm in both.
//
// "Document" starts name a long PDF on the command line (the valgrind manual the setup installs, or
// FIRST_PAGE_PDF), on a new data root each time: their "ready" is the first frame that shows the
// document's first page.
//
// Counters (medians over 15 repetitions: on a shared machine single starts vary by tens of milliseconds):
// "first_frame_ms" of the application (its window in the stored theme and place, before its layout),
// "reference_ms" of the bare window and "ratio" between them; "ready_ms" (the first frame with the layout,
// or with a document its first page drawn) and "ready_ratio" against the bare window; the breakdown of the
// application's own start-up timeline, each mark in milliseconds since the process started: "main_ms" (the
// entry point: loading, relocation and static initialisation before it), then "framework_ms", "theme_ms",
// "window_shown_ms", then after the first frame "database_ms", "strings_ms", "services_ms",
// "view_models_ms" and "window_built_ms"; and "reference_main_ms", the bare program's own entry point.
#include "bench/startup/StartupRuns.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <ctime>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>

namespace {

using Marks = std::map<QString, double>;

// The marks of a "Startup timeline: main 84 ms, framework 120 ms, …" log line, found below folder.
std::optional<Marks> FindTimeline(const QString &folder)
{
    static const QRegularExpression mark(QStringLiteral("([a-z ]+) (\\d+) ms"));
    QDirIterator logs(folder, {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (logs.hasNext()) {
        QFile file(logs.next());
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        const qsizetype at = text.lastIndexOf(QLatin1String("Startup timeline: "));
        if (at < 0) {
            continue;
        }
        const QString line = text.mid(at).section(QLatin1Char('\n'), 0, 0).section(QLatin1String(": "), 1);
        Marks marks;
        for (const QString &part : line.split(QStringLiteral(", "))) {
            const QRegularExpressionMatch match = mark.match(part.trimmed());
            if (match.hasMatch()) {
                marks[match.captured(1)] = match.captured(2).toDouble();
            }
        }
        return marks;
    }
    return std::nullopt;
}

// A fresh profile for a started program, without a session bus; offscreen where there is no display.
QProcessEnvironment Sandbox(const QString &root)
{
    QProcessEnvironment environment = vellix::bench::FreshProfile(root);
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (!environment.contains(QStringLiteral("DISPLAY")) && !environment.contains(QStringLiteral("WAYLAND_DISPLAY"))) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    return environment;
}

double BootMilliseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The programs time their marks from the start time that the system keeps for them, which it counts in
// clock ticks (10 ms): every mark reads up to one tick late, by chance, and unequally for the two
// programs. This is how late, for a process that this program started at startedAt (boot clock), read
// while it runs.
double TickLag(qint64 process, double startedAt)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray text = stat.readAll();
    // The fields after the name in parentheses, from the state (the third) on: the start time is the 22nd.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20) {
        return 0;
    }
    const double started = fields[19].toDouble() * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    return std::max(0.0, startedAt - started);
}

void Subtract(Marks &marks, double lag)
{
    for (auto &entry : marks) {
        entry.second -= lag;
    }
}

// Starts the application over root, with the given files, until its first screen is logged, then ends it
// as the system would.
std::optional<Marks> StartApplication(const QString &root, const QStringList &files)
{
    QProcess vellix;
    vellix.setProcessEnvironment(Sandbox(root));
    vellix.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double startedAt = BootMilliseconds();
    vellix.start(QStringLiteral(VELLIX_EXECUTABLE), files);
    const double lag = TickLag(vellix.processId(), startedAt);
    std::optional<Marks> marks;
    const QDeadlineTimer deadline(30000);
    while (!(marks = FindTimeline(root + QStringLiteral("/vellix"))) && !deadline.hasExpired()
        && vellix.state() != QProcess::NotRunning) {
        QThread::msleep(20);
    }
    vellix.terminate();
    if (!vellix.waitForFinished(15000)) {
        vellix.kill();
        vellix.waitForFinished();
    }
    if (marks) {
        Subtract(*marks, lag);
    }
    return marks;
}

// The bare window's "main" and "first frame" marks.
std::optional<Marks> StartReference(const QString &root)
{
    QProcess reference;
    reference.setProcessEnvironment(Sandbox(root));
    const double startedAt = BootMilliseconds();
    reference.start(QStringLiteral(REFERENCE_EXECUTABLE), {});
    const double lag = TickLag(reference.processId(), startedAt);
    if (!reference.waitForFinished(30000) || reference.exitCode() != 0) {
        return std::nullopt;
    }
    Marks marks;
    for (const QByteArray &line : reference.readAllStandardOutput().split('\n')) {
        const qsizetype space = line.lastIndexOf(' ');
        if (space > 0) {
            marks[QString::fromLatin1(line.left(space))] = line.mid(space + 1).toDouble();
        }
    }
    if (!marks.contains(QStringLiteral("first frame"))) {
        return std::nullopt;
    }
    Subtract(marks, lag);
    return marks;
}

enum class Start { Cold, Warm, Document };

void FirstFrame(benchmark::State &state, Start start)
{
    const bool warm = start == Start::Warm;
    QTemporaryDir shared;
    QStringList files;
    if (start == Start::Document) {
        files.append(vellix::bench::LongDocument(shared.path()));
        if (files.front().isEmpty()) {
            state.SkipWithError("no long PDF to open (the valgrind package's manual, or FIRST_PAGE_PDF)");
            return;
        }
    }
    if (warm && !StartApplication(shared.path(), files)) {
        state.SkipWithError("the application did not start");
        return;
    }
    std::map<std::string, double> totals;
    int runs = 0;
    for (auto _ : state) {
        QTemporaryDir cold;
        const QString root = warm ? shared.path() : cold.path();
        const std::optional<Marks> reference = StartReference(cold.path());
        const std::optional<Marks> application = StartApplication(root, files);
        if (!reference || !application || !application->contains(QStringLiteral("first frame"))) {
            state.SkipWithError("a program did not reach its first frame");
            return;
        }
        const double firstFrame = application->at(QStringLiteral("first frame"));
        state.SetIterationTime(firstFrame / 1000.0);
        totals["first_frame_ms"] += firstFrame;
        totals["reference_ms"] += reference->at(QStringLiteral("first frame"));
        totals["reference_main_ms"]
            += reference->count(QStringLiteral("main")) != 0 ? reference->at(QStringLiteral("main")) : 0;
        totals["ratio"] += firstFrame / reference->at(QStringLiteral("first frame"));
        if (application->contains(QStringLiteral("ready"))) {
            totals["ready_ratio"]
                += application->at(QStringLiteral("ready")) / reference->at(QStringLiteral("first frame"));
        }
        for (const auto &[name, milliseconds] : *application) {
            if (name != QLatin1String("first frame")) {
                totals[QString(name).replace(QLatin1Char(' '), QLatin1Char('_')).toStdString() + "_ms"] += milliseconds;
            }
        }
        ++runs;
    }
    for (const auto &[name, total] : totals) {
        state.counters[name] = total / runs;
    }
}

void ColdStart(benchmark::State &state)
{
    FirstFrame(state, Start::Cold);
}

void WarmStart(benchmark::State &state)
{
    FirstFrame(state, Start::Warm);
}

void DocumentStart(benchmark::State &state)
{
    FirstFrame(state, Start::Document);
}

BENCHMARK(ColdStart)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(WarmStart)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(DocumentStart)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
