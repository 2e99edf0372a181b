// Rendering every page of a real manual through a worker process against
// rendering the same pages in this process, timed in the same iterations; a
// fresh worker's first page, from the worker program and from the desktop
// program in its worker role; and the whole manual rendered by a fresh process
// through fresh workers against pdftoppm (WholeFileAgainstPdftoppm).
// RenderThroughWorker asks as the application does (RenderImageAsync: each page
// drawn into a shared render slot that becomes its image); RenderThroughPipe
// reads the pixels from the reply pipe instead. The figure to read is each "ratio" counter: the
// worker's time over the in-process time (the goal, counter "goal", is at most
// 1.10); absolute times on shared machines are noise.
#include "bench/common/WholeProcess.h"
#include "engine/PdfDocument.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerPool.h"
#include "engine/worker/PdfWorkerProtocol.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "engine/worker/WireFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::worker;
using vellix::bench::Clock;

constexpr const char *source = "/usr/share/doc/bzip2/manual.pdf.gz";
constexpr double Dpi = 150;
constexpr int Width = 1275; // a letter page at 150 dpi
constexpr int Height = 1650;

struct File {
    File()
    {
        QProcess gzip;
        gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), QString::fromLatin1(source)});
        gzip.waitForFinished(-1);
        QFile out(Path);
        if (gzip.exitCode() != 0 || !out.open(QIODevice::WriteOnly) || out.write(gzip.readAllStandardOutput()) <= 0) {
            qFatal("Could not unpack %s", source);
        }
    }
    QTemporaryDir Dir;
    QString Path = Dir.filePath(QStringLiteral("manual.pdf"));
};

// One worker process with the manual open as document 1, spoken to through the
// plain protocol with the pixels in the reply pipe: the road every page took
// before the render memory, kept as the figure to compare with.
class Worker
{
public:
    explicit Worker(const QString &path)
        : m_connection(
            PdfWorkerStarters::Process(QCoreApplication::applicationDirPath() + QStringLiteral("/vellix-worker"))())
        , m_source(m_connection.FromWorker)
        , m_reader(m_source)
        , m_sink(m_connection.ToWorker)
    {
        WireWriter open;
        open.WriteByte(PdfWorkerProtocol::OpOpen);
        open.WriteString(path);
        open.WriteBool(false);
        open.SendTo(m_sink);
        if (m_reader.ReadByte() != PdfWorkerProtocol::StatusOk || m_reader.ReadInt32() != 1) {
            qFatal("The worker could not open the manual");
        }
        m_pages = m_reader.ReadInt32();
        for (int i = 0; i < m_pages * 2; ++i) {
            (void)m_reader.ReadFloat64();
        }
        for (int i = 0; i < 9; ++i) {
            (void)m_reader.ReadString();
        }
        for (int i = 0; i < 4; ++i) {
            (void)m_reader.ReadBool();
        }
        (void)m_reader.ReadInt32();
        (void)m_reader.ReadBool();
    }

    [[nodiscard]] int Pages() const { return m_pages; }

    void Render(int page, QByteArray &pixels)
    {
        WireWriter request;
        request.WriteByte(PdfWorkerProtocol::OpRender);
        for (const qint32 value : {1, page, Width, Height, 0}) {
            request.WriteInt32(value);
        }
        request.SendTo(m_sink);
        if (m_reader.ReadByte() != PdfWorkerProtocol::StatusOk || m_reader.ReadInt32() != pixels.size()) {
            qFatal("The worker could not render");
        }
        m_reader.ReadRaw(pixels.data(), pixels.size());
    }

private:
    PdfWorkerConnection m_connection;
    FdSource m_source;
    WireReader m_reader;
    FdSink m_sink;
    int m_pages = 0;
};

QCoro::Task<> RenderEveryPage(std::shared_ptr<IRemotePdfDocument> document)
{
    for (int page = 0; page < document->PageCount(); ++page) {
        const QImage image = co_await document->RenderImageAsync(page, Width, Height, 0);
        benchmark::DoNotOptimize(image.pixel(0, 0));
    }
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void RenderEveryPageHere(const PdfDocument &document)
{
    for (int page = 0; page < document.PageCount(); ++page) {
        QByteArray pixels = document.RenderBgra(page, Width, Height);
        pixels[0] = 0;
        benchmark::DoNotOptimize(pixels.data());
    }
}

// The most a page through the worker may take against the same page in this process, and the most a fresh
// worker may take to its first page.
constexpr double throughWorkerGoal = 1.10;
constexpr double freshWorkerGoalMs = 40;
// The most a whole file rendered through fresh workers may take against pdftoppm, at 72 dpi and above.
constexpr double wholeFileGoalAt72 = 0.4;
constexpr double wholeFileGoalAbove72 = 0.3;

void ReportRatio(benchmark::State &state, double workerTotal, double localTotal)
{
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["worker_ms"] = 1000 * workerTotal / iterations;
    state.counters["in_process_ms"] = 1000 * localTotal / iterations;
    state.counters["ratio"] = workerTotal / localTotal;
}

void RenderThroughWorker(benchmark::State &state)
{
    static const File file;
    const auto client = PdfWorkerClient::Create(
        PdfWorkerStarters::Process(QCoreApplication::applicationDirPath() + QStringLiteral("/vellix-worker")));
    const std::shared_ptr<IRemotePdfDocument> remote = QCoro::waitFor(client->OpenAsync(file.Path));
    const auto document = PdfDocument::Open(file.Path);
    double workerTotal = 0;
    double localTotal = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        QCoro::waitFor(RenderEveryPage(remote));
        const Clock::time_point middle = Clock::now();
        RenderEveryPageHere(*document);
        const Clock::time_point end = Clock::now();
        workerTotal += Seconds(start, middle);
        localTotal += Seconds(middle, end);
        state.SetIterationTime(Seconds(start, middle));
    }
    QCoro::waitFor(client->DisposeAsync());
    ReportRatio(state, workerTotal, localTotal);
    state.counters["goal"] = throughWorkerGoal;
}

void RenderThroughPipe(benchmark::State &state)
{
    static const File file;
    Worker worker(file.Path);
    const auto document = PdfDocument::Open(file.Path);
    double workerTotal = 0;
    double localTotal = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int page = 0; page < worker.Pages(); ++page) {
            QByteArray pixels(qsizetype(Width) * Height * 4, Qt::Uninitialized);
            worker.Render(page, pixels);
            benchmark::DoNotOptimize(pixels.data());
        }
        const Clock::time_point middle = Clock::now();
        RenderEveryPageHere(*document);
        const Clock::time_point end = Clock::now();
        workerTotal += Seconds(start, middle);
        localTotal += Seconds(middle, end);
        state.SetIterationTime(Seconds(start, middle));
    }
    ReportRatio(state, workerTotal, localTotal);
}

// Every page of path at dpi through the application's document workers (PdfWorkerPool::RenderPagesAsync:
// on several workers at once), each page drawn into a render slot that becomes its image, dropped once it
// has come.
QCoro::Task<> RenderWholeFile(std::shared_ptr<PdfWorkerPool> pool, QString path, double dpi)
{
    const std::shared_ptr<IRemotePdfDocument> document = co_await pool->OpenAsync(std::move(path));
    std::vector<PdfPageRender> pages;
    for (const PdfPageSize &size : document->PageSizes()) {
        pages.push_back({static_cast<int>(pages.size()), static_cast<int>(std::ceil(size.Width * dpi / 72)),
            static_cast<int>(std::ceil(size.Height * dpi / 72)), 0});
    }
    co_await pool->RenderPagesAsync(
        document, std::move(pages), [](std::size_t, QImage image) { benchmark::DoNotOptimize(image.pixel(0, 0)); });
    co_await document->DisposeAsync();
}

QCoro::Task<> RenderFirstPage(std::shared_ptr<PdfWorkerClient> client, QString path)
{
    const std::shared_ptr<IRemotePdfDocument> remote = co_await client->OpenAsync(std::move(path));
    QByteArray pixels = co_await remote->RenderAsync(0, Width, Height, 0);
    benchmark::DoNotOptimize(pixels.data());
}

// A fresh worker of program, from its start to its first rendered page, against a fresh process that
// opens the manual and renders that page itself: cold against cold, each paying its program's start and
// its first reading of the file. "worker_ms" is the figure to hold to 40 ms on a quiet machine.
void FreshWorkerFirstPage(benchmark::State &state, const char *program)
{
    static const File file;
    const QString executable = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromLatin1(program);
    double workerTotal = 0;
    double localTotal = 0;
    for (auto _ : state) {
        const auto client = PdfWorkerClient::Create(PdfWorkerStarters::Process(executable));
        const Clock::time_point start = Clock::now();
        QCoro::waitFor(RenderFirstPage(client, file.Path));
        const Clock::time_point end = Clock::now();
        QCoro::waitFor(client->DisposeAsync());
        workerTotal += Seconds(start, end);
        localTotal += std::chrono::duration<double>(vellix::bench::TimeRenderChild(file.Path, 1, Dpi)).count();
        state.SetIterationTime(Seconds(start, end));
    }
    ReportRatio(state, workerTotal, localTotal);
    state.counters["goal_ms"] = freshWorkerGoalMs;
}

constexpr const char *wholeFileChildFlag = "--whole-file-child";

// In a copy started by WholeFileAgainstPdftoppm: opens path through the application's document workers,
// renders every page at dpi (RenderWholeFile) and exits. Nothing when this process is not such a copy.
std::optional<int> RunWholeFileChild(int argc, char **argv)
{
    if (argc != 4 || std::strcmp(argv[1], wholeFileChildFlag) != 0) {
        return std::nullopt;
    }
    const auto pool = PdfWorkerPool::Create(
        PdfWorkerStarters::Process(QCoreApplication::applicationDirPath() + QStringLiteral("/vellix-worker")));
    QCoro::waitFor(RenderWholeFile(pool, QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toDouble()));
    QCoro::waitFor(pool->DisposeAsync());
    return 0;
}

// The manual rendered whole at state.range(0) dpi by a fresh process of ours, through fresh workers, against
// pdftoppm rendering it to a pipe that is read and dropped: both whole processes, alternating in the same
// iterations, each paying its program's start and its first reading of the file. The figure to read is
// "ratio", our time over pdftoppm's; its goal is "goal".
void WholeFileAgainstPdftoppm(benchmark::State &state)
{
    static const File file;
    const QString dpi = QString::number(state.range(0));
    const auto timeOurs = [&] {
        return std::chrono::duration<double>(vellix::bench::TimeProcess(QCoreApplication::applicationFilePath(),
                                                 {QString::fromLatin1(wholeFileChildFlag), file.Path, dpi}))
            .count();
    };
    const auto timePdftoppm = [&] {
        return std::chrono::duration<double>(
            vellix::bench::TimeProcessIntoPipe(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), dpi, file.Path}))
            .count();
    };
    double ours = 0;
    double poppler = 0;
    int iteration = 0;
    for (auto _ : state) {
        // Every other iteration runs pdftoppm first, so that a drift in the machine's load weighs on both.
        const bool popplerFirst = iteration++ % 2 == 1;
        const double reference = popplerFirst ? timePdftoppm() : 0;
        const double child = timeOurs();
        poppler += popplerFirst ? reference : timePdftoppm();
        ours += child;
        state.SetIterationTime(child);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["ms"] = 1000 * ours / iterations;
    state.counters["pdftoppm_ms"] = 1000 * poppler / iterations;
    state.counters["ratio"] = ours / poppler;
    state.counters["goal"] = state.range(0) <= 72 ? wholeFileGoalAt72 : wholeFileGoalAbove72;
}

} // namespace

BENCHMARK(WholeFileAgainstPdftoppm)->Arg(72)->Arg(150)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(FreshWorkerFirstPage, WorkerProgram, "vellix-worker")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(FreshWorkerFirstPage, DesktopProgram, "vellix")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(RenderThroughWorker)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(RenderThroughPipe)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the engine finds PDFium beside the program
    if (const std::optional<int> child = vellix::bench::RunRenderChild(argc, argv)) {
        return *child;
    }
    if (const std::optional<int> child = RunWholeFileChild(argc, argv)) {
        return *child;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
