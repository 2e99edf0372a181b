// Resizing a letter page scanned at 300 dpi down to 200 dpi (2550 x 3300 to 1700 x 2200 pixels) with the
// Mitchell resampler, against Qt's own smooth scaling of the same picture in the same iterations. The
// figure to read is the "ratio" counter: the resampler's time over Qt's.
#include "engine/imaging/MitchellResampler.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace {

using namespace quorin::pdfengine::imaging;
using Clock = std::chrono::steady_clock;

QImage Scan(QImage::Format format)
{
    std::mt19937 random(7);
    QImage image(2550, 3300, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = static_cast<int>(random() % 16);
            line[x] = (x / 40 + y / 60) % 3 == 0 ? qRgb(40 + grain, 40, 50) : qRgb(235 + grain, 234, 228);
        }
    }
    return image.convertToFormat(format);
}

void ResizeScannedPage(benchmark::State &state, QImage::Format format)
{
    const QImage scan = Scan(format);
    double oursTotal = 0;
    double referenceTotal = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const QImage ours = MitchellResampler::Resize(scan, 1700, 2200);
        const Clock::time_point middle = Clock::now();
        const QImage theirs = scan.scaled(1700, 2200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const Clock::time_point end = Clock::now();
        benchmark::DoNotOptimize(ours.constBits());
        benchmark::DoNotOptimize(theirs.constBits());
        oursTotal += std::chrono::duration<double>(middle - start).count();
        referenceTotal += std::chrono::duration<double>(end - middle).count();
    }
    state.counters["mitchell_s"] = oursTotal / static_cast<double>(state.iterations());
    state.counters["qt_smooth_s"] = referenceTotal / static_cast<double>(state.iterations());
    state.counters["ratio"] = oursTotal / referenceTotal;
}

} // namespace

BENCHMARK_CAPTURE(ResizeScannedPage, Bgr, QImage::Format_BGR888)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(ResizeScannedPage, Alpha, QImage::Format_ARGB32)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
