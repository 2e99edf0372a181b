// Exporting every page of a 100-page manual as PNG at 150 dpi, against pdftoppm -png -r 150 on the same
// file, timed in the same iterations. The figure to read is the "ratio" counter: the export's time over
// pdftoppm's (the goal is at most 1.0); absolute times on shared machines are noise.
#include "engine/PdfDocument.h"
#include "engine/creation/PdfImageExport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace quorin::pdfengine;
using Clock = std::chrono::steady_clock;

constexpr const char *source = "/usr/share/doc/bzip2/manual.pdf.gz";

int Run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    if (output != nullptr) {
        *output = process.readAllStandardOutput();
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The 38-page bzip2 manual, twice and then its first 24 pages: 100 pages of real text and figures.
struct Manual {
    Manual()
    {
        QByteArray pdf;
        QFile single(Dir.filePath(QStringLiteral("single.pdf")));
        if (Run(QStringLiteral("gzip"), {QStringLiteral("-dc"), QString::fromLatin1(source)}, &pdf) != 0
            || !single.open(QIODevice::WriteOnly) || single.write(pdf) != pdf.size()) {
            qFatal("Could not unpack %s", source);
        }
        single.close();
        const QString one = single.fileName();
        if (Run(QStringLiteral("qpdf"),
                {QStringLiteral("--empty"), QStringLiteral("--pages"), one, one, one, QStringLiteral("1-24"),
                    QStringLiteral("--"), Path})
            != 0) {
            qFatal("qpdf could not assemble the manual");
        }
    }
    QTemporaryDir Dir;
    QString Path = Dir.filePath(QStringLiteral("manual.pdf"));
};

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void ExportEveryPageAsPng(benchmark::State &state)
{
    static const Manual manual;
    const auto document = PdfDocument::Open(manual.Path);
    if (document->PageCount() != 100) {
        qFatal("The manual has %d pages", document->PageCount());
    }
    const creation::PdfImageExportRequest request {{}, creation::PdfImageFormat::Png, 150, 90};
    double exportTotal = 0;
    double referenceTotal = 0;
    for (auto _ : state) {
        QTemporaryDir ours;
        QTemporaryDir theirs;
        const Clock::time_point start = Clock::now();
        const QStringList written
            = creation::PdfImageExport::Export(*document, request, ours.path(), QStringLiteral("p"));
        const Clock::time_point middle = Clock::now();
        const int code = Run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"), manual.Path,
                theirs.filePath(QStringLiteral("p"))});
        const Clock::time_point end = Clock::now();
        if (written.size() != 100 || code != 0) {
            state.SkipWithError("an export failed");
            return;
        }
        exportTotal += Seconds(start, middle);
        referenceTotal += Seconds(middle, end);
    }
    state.counters["export_s"] = exportTotal / static_cast<double>(state.iterations());
    state.counters["pdftoppm_s"] = referenceTotal / static_cast<double>(state.iterations());
    state.counters["ratio"] = exportTotal / referenceTotal;
}

} // namespace

BENCHMARK(ExportEveryPageAsPng)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK_MAIN();
