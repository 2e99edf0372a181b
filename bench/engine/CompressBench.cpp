// Compressing a 12-page scanned document (a 2550 x 3300 JPEG on every letter page, 300 dpi) at the Balanced
// level, against Ghostscript bringing the same pictures down to 200 dpi, timed in the same iterations. The
// figure to read is the "ratio" counter: the compression's time over Ghostscript's (the goal is at most 1);
// absolute times on shared machines are noise. "size_ratio" is our output's size over Ghostscript's (goal: at
// most 1). "peak_MiB" is this process's peak memory (goal: under 150).
// Skipped when Ghostscript is not installed.
#include "engine/creation/PdfCreator.h"
#include "engine/security/PdfSecurity.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace {

using namespace quorin::pdfengine;
using Clock = std::chrono::steady_clock;

constexpr int pages = 12;
constexpr int scanWidth = 2550; // letter paper at 300 dpi
constexpr int scanHeight = 3300;

// A page as a scanner sees it: off-white paper with grain, lines of dark "words" and a grey photo.
QImage ScannedPage(int seed)
{
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    QImage page(scanWidth, scanHeight, QImage::Format_RGB32);
    for (int y = 0; y < scanHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(page.scanLine(y));
        for (int x = 0; x < scanWidth; ++x) {
            const int grain = static_cast<int>(random() % 12);
            line[x] = qRgb(240 + grain, 238 + grain, 230 + grain);
        }
    }
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 40, 50));
    for (int y = 300; y < 2000; y += 60) {
        for (int x = 300; x < 2250;) {
            const int word = 60 + static_cast<int>(random() % 200);
            painter.drawRoundedRect(QRectF(x, y, word, 34), 6, 6);
            x += word + 30;
        }
    }
    QLinearGradient photo(0, 2100, 0, 3000);
    photo.setColorAt(0, QColor(70, 110, 160));
    photo.setColorAt(1, QColor(200, 170, 120));
    painter.setBrush(photo);
    painter.drawRect(QRectF(300, 2100, 1950, 900));
    return page;
}

void WriteScan(const QString &path, int seed)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(85);
    if (!writer.write(ScannedPage(seed))) {
        qFatal("Could not write %s", qPrintable(path));
    }
}

struct ScannedDocument {
    ScannedDocument()
    {
        creation::ImagesPdfRequest request {{}, 612, 792, 0};
        for (int page = 0; page < pages; ++page) {
            request.Images << Dir.filePath(QStringLiteral("scan%1.jpg").arg(page));
            WriteScan(request.Images.back(), page + 1);
        }
        QFile file(Path);
        if (!file.open(QIODevice::WriteOnly) || creation::PdfCreator::Create(request, file) != pages) {
            qFatal("Could not build the scanned document");
        }
    }
    QTemporaryDir Dir;
    QString Path = Dir.filePath(QStringLiteral("scan.pdf"));
};

int RunGhostscript(const QString &input, const QString &output)
{
    QProcess process;
    process.start(QStringLiteral("gs"),
        {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"), QStringLiteral("-dSAFER"),
            QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-dDownsampleColorImages=true"),
            QStringLiteral("-dColorImageDownsampleType=/Bicubic"), QStringLiteral("-dColorImageResolution=200"),
            QStringLiteral("-dColorImageDownsampleThreshold=1.15"), QStringLiteral("-sOutputFile=") + output, input});
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void CompressScannedDocumentBalanced(benchmark::State &state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty()) {
        state.SkipWithError("Ghostscript (gs) is not installed");
        return;
    }
    static const ScannedDocument scanned;
    double oursTotal = 0;
    double referenceTotal = 0;
    double oursBytes = 0;
    double referenceBytes = 0;
    for (auto _ : state) {
        QTemporaryDir out;
        const Clock::time_point start = Clock::now();
        const std::int64_t size = PdfSecurity::Compress(
            scanned.Path, {}, out.filePath(QStringLiteral("ours.pdf")), PdfCompression::Balanced, false);
        const Clock::time_point middle = Clock::now();
        const int code = RunGhostscript(scanned.Path, out.filePath(QStringLiteral("gs.pdf")));
        const Clock::time_point end = Clock::now();
        if (size <= 0 || code != 0) {
            state.SkipWithError("a compression failed");
            return;
        }
        oursTotal += Seconds(start, middle);
        referenceTotal += Seconds(middle, end);
        oursBytes += static_cast<double>(size);
        referenceBytes += static_cast<double>(QFileInfo(out.filePath(QStringLiteral("gs.pdf"))).size());
    }
    state.counters["compress_s"] = oursTotal / static_cast<double>(state.iterations());
    state.counters["gs_s"] = referenceTotal / static_cast<double>(state.iterations());
    state.counters["ratio"] = oursTotal / referenceTotal;
    state.counters["goal"] = 1.0; // the most time compression may take against Ghostscript's
    const double megabyte = 1e6 * static_cast<double>(state.iterations());
    state.counters["compress_MB"] = oursBytes / megabyte;
    state.counters["gs_MB"] = referenceBytes / megabyte;
    state.counters["size_ratio"] = oursBytes / referenceBytes;
    // This process's peak, building the scanned pages included; Ghostscript runs in a process of its own.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

} // namespace

BENCHMARK(CompressScannedDocumentBalanced)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
BENCHMARK_MAIN();
