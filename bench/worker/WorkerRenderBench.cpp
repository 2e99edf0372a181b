// Rendering every page of a real manual through a worker process, against
// rendering the same pages in this process, timed in the same iterations. The
// figure to read is the "ratio" counter: the worker's time over the in-process
// time (the goal is at most 1.15); absolute times on shared machines are noise.
#include "engine/PdfDocument.h"
#include "engine/worker/PdfWorkerProtocol.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "engine/worker/WireFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::worker;
using Clock = std::chrono::steady_clock;

constexpr const char *source = "/usr/share/doc/bzip2/manual.pdf.gz";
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
// plain protocol.
class Worker
{
public:
    explicit Worker(const QString &path)
        : m_connection(PdfWorkerStarters::Process(QCoreApplication::applicationDirPath() + QStringLiteral("/vellix"))())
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

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void RenderThroughWorker(benchmark::State &state)
{
    static const File file;
    Worker worker(file.Path);
    const auto document = PdfDocument::Open(file.Path);
    QByteArray pixels(qsizetype(Width) * Height * 4, Qt::Uninitialized);
    double workerTotal = 0;
    double localTotal = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int page = 0; page < worker.Pages(); ++page) {
            worker.Render(page, pixels);
        }
        const Clock::time_point middle = Clock::now();
        for (int page = 0; page < document->PageCount(); ++page) {
            benchmark::DoNotOptimize(document->RenderBgra(page, Width, Height));
        }
        const Clock::time_point end = Clock::now();
        workerTotal += Seconds(start, middle);
        localTotal += Seconds(middle, end);
        state.SetIterationTime(Seconds(start, middle));
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["worker_ms"] = 1000 * workerTotal / iterations;
    state.counters["in_process_ms"] = 1000 * localTotal / iterations;
    state.counters["ratio"] = workerTotal / localTotal;
}

} // namespace

BENCHMARK(RenderThroughWorker)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc,
        argv); // the engine finds PDFium beside the program
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
