// Exporting the content of a 397-page manual to Word, HTML and JSON as the application does it (a fresh
// worker process opens the manual and runs the export tool) against poppler writing the same text as plain
// text (pdftotext), HTML (pdftohtml) and word boxes (pdftotext -bbox-layout), timed in the same
// iterations. Both sides are whole processes started cold that write one file into the same folder in
// memory; both are run once before timing, and they take turns going first. The figures to read are
// "ratio" (the export's time over poppler's; the goal, counter "goal", is at most 1) and "memory_ratio"
// (the worker's peak resident memory over poppler's; at most 2). Absolute times on a shared machine are
// noise.
#include "bench/common/UnpackedManual.h"
#include "engine/export/PdfExport.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerStarters.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::worker;
using Clock = std::chrono::steady_clock;

constexpr const char *measureFlag = "--measure-child";

// One format: the export's and the reference's command line, without the manual and the output.
struct Pairing {
    conversion::PdfExportFormat Format;
    const char *Name;
    QStringList Reference;
    bool ToStandardOutput = false; // the reference writes to its standard output, not to a named file
};

const std::vector<Pairing> &Pairings()
{
    static const std::vector<Pairing> pairings {
        {conversion::PdfExportFormat::WordText, "word",
            {QStringLiteral("pdftotext"), QStringLiteral("-enc"), QStringLiteral("UTF-8")}},
        {conversion::PdfExportFormat::Html, "html",
            {QStringLiteral("pdftohtml"), QStringLiteral("-s"), QStringLiteral("-i"), QStringLiteral("-noframes"),
                QStringLiteral("-stdout")},
            true},
        {conversion::PdfExportFormat::Json, "json", {QStringLiteral("pdftotext"), QStringLiteral("-bbox-layout")}},
    };
    return pairings;
}

struct Outcome {
    double Seconds = -1; // negative when the process failed
    double PeakMb = 0;
};

// Run in a process of its own by Poppler: forks, runs arguments (standard output into stdoutPath unless
// it is "-") and writes its wall time and peak resident memory into reportPath. A process that the
// benchmark started directly would carry the benchmark's own resident memory in its peak (the kernel keeps
// the memory a process had before exec), so the measured process is forked from this small one.
int Measure(const char *reportPath, const char *stdoutPath, char **arguments)
{
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (std::strcmp(stdoutPath, "-") != 0) {
            const int out = open(stdoutPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, STDOUT_FILENO);
        }
        execvp(arguments[0], arguments);
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return 1;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    QFile report(QString::fromLocal8Bit(reportPath));
    if (!report.open(QIODevice::WriteOnly)) {
        return 1;
    }
    report.write(QByteArray::number(seconds, 'g', 9) + ' ' + QByteArray::number(qint64(usage.ru_maxrss)));
    return 0;
}

Outcome Poppler(const Pairing &pairing, const QString &manual, const QTemporaryDir &dir)
{
    const QString output = dir.filePath(QStringLiteral("poppler-") + QLatin1String(pairing.Name));
    const QString reportPath = dir.filePath(QStringLiteral("report"));
    QFile::remove(reportPath);
    QStringList arguments {
        QString::fromLatin1(measureFlag), reportPath, pairing.ToStandardOutput ? output : QStringLiteral("-")};
    arguments << pairing.Reference << manual;
    if (!pairing.ToStandardOutput) {
        arguments << output;
    }
    QProcess measure;
    measure.start(QCoreApplication::applicationFilePath(), arguments);
    measure.waitForFinished(-1);
    QFile report(reportPath);
    if (measure.exitStatus() != QProcess::NormalExit || measure.exitCode() != 0 || !report.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QList<QByteArray> fields = report.readAll().split(' ');
    return fields.size() == 2 ? Outcome {fields[0].toDouble(), fields[1].toDouble() / 1024.0} : Outcome {};
}

// The peak resident memory of a running process in MB, from its own accounts (VmHWM).
double PeakMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    static const QRegularExpression peak(QStringLiteral("VmHWM:\\s*(\\d+) kB"));
    const QRegularExpressionMatch match = peak.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : 0;
}

// A fresh worker opens the manual and exports it; its peak memory is read before it ends.
Outcome Vellix(const Pairing &pairing, const QString &manual, const QTemporaryDir &dir)
{
    const auto start = Clock::now();
    const auto client = PdfWorkerClient::Create(
        PdfWorkerStarters::Process(QCoreApplication::applicationDirPath() + QStringLiteral("/vellix-worker")));
    const std::shared_ptr<IRemotePdfDocument> document = QCoro::waitFor(client->OpenAsync(manual));
    const conversion::PdfExportResult result
        = QCoro::waitFor(document->RunToolAsync<PdfToolCatalog::Export>(conversion::PdfExportRequest {
            pairing.Format, {}, dir.filePath(QStringLiteral("vellix-") + QLatin1String(pairing.Name))}));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double peak = PeakMb(client->WorkerProcessId());
    QCoro::waitFor(document->DisposeAsync());
    QCoro::waitFor(client->DisposeAsync());
    return result.Pages > 0 && peak > 0 ? Outcome {seconds, peak} : Outcome {};
}

void ExportAgainstPoppler(benchmark::State &state, size_t format)
{
    static const vellix::bench::UnpackedManual manual;
    const Pairing &pairing = Pairings().at(format);
    const QTemporaryDir dir(QStringLiteral("/dev/shm/export-bench-XXXXXX"));
    if (Vellix(pairing, manual.Path, dir).Seconds < 0 || Poppler(pairing, manual.Path, dir).Seconds < 0) {
        state.SkipWithError("the export or poppler failed");
        return;
    }
    Outcome total;
    Outcome reference;
    total.Seconds = reference.Seconds = 0;
    bool popplerFirst = false;
    for (auto _ : state) {
        const Outcome theirs = popplerFirst ? Poppler(pairing, manual.Path, dir) : Outcome {};
        const Outcome ours = Vellix(pairing, manual.Path, dir);
        const Outcome poppler = popplerFirst ? theirs : Poppler(pairing, manual.Path, dir);
        popplerFirst = !popplerFirst;
        if (ours.Seconds < 0 || poppler.Seconds < 0) {
            state.SkipWithError("the export or poppler failed");
            return;
        }
        state.SetIterationTime(ours.Seconds);
        total.Seconds += ours.Seconds;
        reference.Seconds += poppler.Seconds;
        total.PeakMb = std::max(total.PeakMb, ours.PeakMb);
        reference.PeakMb = std::max(reference.PeakMb, poppler.PeakMb);
    }
    const double n = double(state.iterations());
    state.counters["export_s"] = total.Seconds / n;
    state.counters["poppler_s"] = reference.Seconds / n;
    state.counters["ratio"] = total.Seconds / reference.Seconds;
    state.counters["goal"] = 1.0; // the most time the export may take against poppler's
    state.counters["export_peak_mb"] = total.PeakMb;
    state.counters["poppler_peak_mb"] = reference.PeakMb;
    state.counters["memory_ratio"] = total.PeakMb / reference.PeakMb;
}

} // namespace

BENCHMARK_CAPTURE(ExportAgainstPoppler, Word, 0)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportAgainstPoppler, Html, 1)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportAgainstPoppler, Json, 2)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The measuring process stays small: it makes no application object.
    if (argc > 4 && std::strcmp(argv[1], measureFlag) == 0) {
        return Measure(argv[2], argv[3], argv + 4);
    }
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
