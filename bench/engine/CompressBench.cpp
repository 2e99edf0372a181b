// Compressing a 12-page scanned document (a 2550 x 3300 JPEG on every letter page, 300 dpi) at the Balanced
// level, against Ghostscript bringing the same pictures down to 200 dpi. Each iteration runs, in turn, ours,
// Ghostscript with its default settings and Ghostscript at a JPEG quality that makes its pictures about as
// faithful as ours. The time to read is the "ratio" counter: the compression's time over Ghostscript's with
// its defaults (the goal is at most 1); absolute times on shared machines are noise.
// Sizes are only comparable at a similar picture quality, and Ghostscript's defaults store its pictures
// coarser than ours ("gs_MB", "size_ratio"). The size to read is "size_ratio_same_quality": our output's size
// over Ghostscript's at the same fidelity (goal: at most 1). The "_dB" counters are that fidelity: each
// output's pictures as pdfimages takes them out, against one reference resized here from the source scans,
// as a peak signal to noise ratio (higher is more faithful). "peak_MiB" is this process's peak memory while
// compressing (goal: under 150).
// Skipped when Ghostscript or pdfimages is not installed.
#include "engine/creation/PdfCreator.h"
#include "engine/imaging/ImageCodec.h"
#include "engine/imaging/MitchellResampler.h"
#include "engine/security/PdfSecurity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <numbers>
#include <numeric>
#include <optional>
#include <random>
#include <vector>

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

// Ghostscript's JPEG quality is its "QFactor", a scale on the standard quantisation tables: its default for
// colour pictures, 0.9, is about libjpeg quality 55, and 0.4 would be quality 80. Measured against the
// reference below, 0.55 makes its pictures about as faithful as ours (0.06 dB more: the "_dB" counters
// show how close); its pictures come out smoother than ours and so need less JPEG quality for the same
// fidelity. 0.5 would be 0.16 dB more faithful than ours, 0.56 0.11 dB less.
constexpr double sameQualityFactor = 0.55;

// Ghostscript's settings that store its pictures at a JPEG quality factor, with chroma at half resolution
// as ours are. Ghostscript 10's PDF reader keeps distiller parameters given on the command line for the first
// page only, so a procedure run at the start of every page gives them again.
QStringList QualityFactorSettings(double qualityFactor)
{
    return {QStringLiteral("-c"),
        QStringLiteral("<< /BeginPage { pop << /ColorACSImageDict << /QFactor %1 /Blend 1 "
                       "/HSamples [2 1 1 2] /VSamples [2 1 1 2] >> >> setdistillerparams } bind >> "
                       "setpagedevice")
            .arg(qualityFactor),
        QStringLiteral("-f")};
}

// Ghostscript's settings that store its resized pictures losslessly, so that its resampled pixels can be
// read back as they are.
const QStringList losslessSettings {
    QStringLiteral("-dAutoFilterColorImages=false"), QStringLiteral("-dColorImageFilter=/FlateEncode")};

// Ghostscript downsampling the colour pictures to 200 dpi as we do (bicubic, above 15 % over the target),
// with its default settings for storing them unless others are given.
QStringList GhostscriptArguments(const QString &input, const QString &output, const QStringList &settings = {})
{
    return QStringList {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
               QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=pdfwrite"),
               QStringLiteral("-dDownsampleColorImages=true"), QStringLiteral("-dColorImageDownsampleType=/Bicubic"),
               QStringLiteral("-dColorImageResolution=200"), QStringLiteral("-dColorImageDownsampleThreshold=1.15"),
               QStringLiteral("-sOutputFile=") + output}
    << settings << input;
}

bool Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// One axis of the reference resize: for each target position, the first source position it reads and the
// weights of the positions from there (they add up to 1).
struct AxisWeights {
    std::vector<int> First;
    std::vector<std::vector<float>> Weights;
};

double Lanczos3(double x)
{
    constexpr double lobes = 3;
    if (x == 0) {
        return 1;
    }
    if (std::abs(x) >= lobes) {
        return 0;
    }
    const double pi = std::numbers::pi;
    return lobes * std::sin(pi * x) * std::sin(pi * x / lobes) / (pi * pi * x * x);
}

// A Lanczos filter with three lobes, widened by the reduction so that it averages over it; positions past
// the edges are left out.
AxisWeights LanczosWeights(int sourceLength, int targetLength)
{
    const double scale = static_cast<double>(sourceLength) / targetLength;
    const double support = 3 * scale;
    AxisWeights axis;
    for (int target = 0; target < targetLength; ++target) {
        const double centre = (target + 0.5) * scale - 0.5;
        const int first = std::max(0, static_cast<int>(std::ceil(centre - support)));
        const int last = std::min(sourceLength - 1, static_cast<int>(std::floor(centre + support)));
        std::vector<double> weights;
        for (int source = first; source <= last; ++source) {
            weights.push_back(Lanczos3((source - centre) / scale));
        }
        const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
        axis.First.push_back(first);
        axis.Weights.emplace_back();
        for (const double weight : weights) {
            axis.Weights.back().push_back(static_cast<float>(weight / sum));
        }
    }
    return axis;
}

// The source resized by a Lanczos filter, as red, green and blue values a pixel from 0 to 255. A resize that
// is neither ours (Mitchell) nor Ghostscript's (close to an average over each pixel's area), and about as
// near to the one as to the other, so that what sets the outputs apart is how they store their pictures.
std::vector<float> ReferenceResize(const QImage &source, QSize size)
{
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    const AxisWeights across = LanczosWeights(rgb.width(), size.width());
    const AxisWeights down = LanczosWeights(rgb.height(), size.height());
    const std::size_t rowFloats = static_cast<std::size_t>(size.width()) * 3;
    std::vector<float> columns(static_cast<std::size_t>(rgb.height()) * rowFloats);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar *line = rgb.constScanLine(y);
        float *out = columns.data() + y * rowFloats;
        for (std::size_t x = 0; x < static_cast<std::size_t>(size.width()); ++x) {
            const uchar *pixel = line + static_cast<std::ptrdiff_t>(across.First[x]) * 3;
            for (const float weight : across.Weights[x]) {
                for (std::size_t channel = 0; channel < 3; ++channel) {
                    out[x * 3 + channel] += weight * pixel[channel];
                }
                pixel += 3;
            }
        }
    }
    std::vector<float> resized(rowFloats * size.height());
    for (std::size_t y = 0; y < static_cast<std::size_t>(size.height()); ++y) {
        const float *in = columns.data() + down.First[y] * rowFloats;
        float *out = resized.data() + y * rowFloats;
        for (const float weight : down.Weights[y]) {
            for (std::size_t value = 0; value < rowFloats; ++value) {
                out[value] += weight * in[value];
            }
            in += rowFloats;
        }
    }
    for (float &value : resized) { // a picture's values cannot leave the range either
        value = std::clamp(value, 0.0F, 255.0F);
    }
    return resized;
}

// Squared differences of pictures against their references, summed over every channel of every pixel.
struct SquaredError {
    double Sum = 0;
    double Values = 0;

    void Add(const QImage &picture, const std::vector<float> &reference)
    {
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
        const std::ptrdiff_t rowValues = static_cast<std::ptrdiff_t>(rgb.width()) * 3;
        for (int y = 0; y < rgb.height(); ++y) {
            const uchar *line = rgb.constScanLine(y);
            const float *expected = reference.data() + y * rowValues;
            for (std::ptrdiff_t value = 0; value < rowValues; ++value) {
                const double difference = line[value] - expected[value];
                Sum += difference * difference;
            }
        }
        Values += static_cast<double>(rowValues) * rgb.height();
    }

    // Peak signal to noise ratio in decibels.
    [[nodiscard]] double Psnr() const { return 10 * std::log10(255.0 * 255.0 * Values / Sum); }
};

// The pictures of a PDF as pdfimages takes them out (JPEG data as it is stored, other pictures as PPM), in
// page order; empty when pdfimages fails or finds another number of pictures than pages.
QStringList ExtractedPictures(const QString &pdf, const QString &folder)
{
    QDir(folder).mkpath(QStringLiteral("."));
    if (!Run(QStringLiteral("pdfimages"), {QStringLiteral("-j"), pdf, QDir(folder).filePath(QStringLiteral("p"))})) {
        return {};
    }
    QStringList files
        = QDir(folder).entryList({QStringLiteral("p-*.jpg"), QStringLiteral("p-*.ppm")}, QDir::Files, QDir::Name);
    for (QString &file : files) {
        file = QDir(folder).filePath(file);
    }
    return files.size() == pages ? files : QStringList();
}

// How faithful each output's pictures are to the scans, as peak signal to noise ratios in decibels in the
// order of the outputs; empty when a picture cannot be taken out or read.
std::vector<double> PictureQuality(const ScannedDocument &scanned, const QStringList &outputs, const QString &folder)
{
    std::vector<QStringList> pictures;
    for (int output = 0; output < outputs.size(); ++output) {
        pictures.push_back(ExtractedPictures(outputs[output], QDir(folder).filePath(QString::number(output))));
        if (pictures.back().isEmpty()) {
            return {};
        }
    }
    std::vector<SquaredError> errors(pictures.size());
    for (int page = 0; page < pages; ++page) {
        const QImage source(scanned.Dir.filePath(QStringLiteral("scan%1.jpg").arg(page)));
        std::optional<std::vector<float>> reference;
        for (std::size_t output = 0; output < pictures.size(); ++output) {
            const QImage picture(pictures[output][page]);
            if (source.isNull() || picture.isNull()) {
                return {};
            }
            if (!reference || reference->size() != static_cast<std::size_t>(picture.width()) * picture.height() * 3) {
                reference = ReferenceResize(source, picture.size());
            }
            errors[output].Add(picture, *reference);
        }
    }
    std::vector<double> quality;
    for (const SquaredError &error : errors) {
        quality.push_back(error.Psnr());
    }
    return quality;
}

// Whether Ghostscript and pdfimages are there; the benchmark skips itself when one is not.
bool ToolsInstalled(benchmark::State &state)
{
    for (const QString &tool : {QStringLiteral("gs"), QStringLiteral("pdfimages")}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            state.SkipWithError(qPrintable(tool + QStringLiteral(" is not installed")));
            return false;
        }
    }
    return true;
}

const ScannedDocument &Scanned()
{
    static const ScannedDocument scanned;
    return scanned;
}

void CompressScannedDocumentBalanced(benchmark::State &state)
{
    if (!ToolsInstalled(state)) {
        return;
    }
    const ScannedDocument &scanned = Scanned();
    const QTemporaryDir out;
    const QStringList outputs {out.filePath(QStringLiteral("ours.pdf")), out.filePath(QStringLiteral("gs.pdf")),
        out.filePath(QStringLiteral("gs-same-quality.pdf"))};
    std::array<double, 3> seconds {};
    std::array<double, 3> bytes {};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const std::int64_t size = PdfSecurity::Compress(scanned.Path, {}, outputs[0], PdfCompression::Balanced, false);
        const Clock::time_point ours = Clock::now();
        const bool defaults = Run(QStringLiteral("gs"), GhostscriptArguments(scanned.Path, outputs[1]));
        const Clock::time_point ghostscript = Clock::now();
        const bool same = Run(QStringLiteral("gs"),
            GhostscriptArguments(scanned.Path, outputs[2], QualityFactorSettings(sameQualityFactor)));
        const Clock::time_point end = Clock::now();
        if (size <= 0 || !defaults || !same) {
            state.SkipWithError("a compression failed");
            return;
        }
        seconds[0] += Seconds(start, ours);
        seconds[1] += Seconds(ours, ghostscript);
        seconds[2] += Seconds(ghostscript, end);
        for (std::size_t output = 0; output < bytes.size(); ++output) {
            bytes[output] += static_cast<double>(QFileInfo(outputs[int(output)]).size());
        }
    }
    // This process's peak, building the scanned pages included; Ghostscript runs in a process of its own.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024;
    const double iterations = static_cast<double>(state.iterations());
    state.counters["compress_s"] = seconds[0] / iterations;
    state.counters["gs_s"] = seconds[1] / iterations;
    state.counters["gs_same_quality_s"] = seconds[2] / iterations;
    state.counters["ratio"] = seconds[0] / seconds[1];
    state.counters["goal"] = 1.0; // the most time compression may take against Ghostscript's
    state.counters["compress_MB"] = bytes[0] / 1e6 / iterations;
    state.counters["gs_MB"] = bytes[1] / 1e6 / iterations;
    state.counters["gs_same_quality_MB"] = bytes[2] / 1e6 / iterations;
    state.counters["size_ratio"] = bytes[0] / bytes[1];
    state.counters["size_ratio_same_quality"] = bytes[0] / bytes[2];
    const std::vector<double> quality = PictureQuality(scanned, outputs, out.filePath(QStringLiteral("pictures")));
    if (quality.empty()) {
        state.SkipWithError("the pictures could not be taken out of the outputs");
        return;
    }
    state.counters["compress_dB"] = quality[0];
    state.counters["gs_dB"] = quality[1];
    state.counters["gs_same_quality_dB"] = quality[2];
}

// One set of resized pictures: how faithful they are as resized, and their size and fidelity once encoded.
struct ResizedSet {
    SquaredError Pixels;
    SquaredError Encoded;
    double Bytes = 0;

    void Add(const QImage &pixels, const std::vector<float> &reference, int quality)
    {
        Pixels.Add(pixels, reference);
        const QByteArray jpeg = imaging::ImageCodec::EncodeJpeg(pixels, quality);
        Bytes += static_cast<double>(jpeg.size());
        Encoded.Add(QImage::fromData(jpeg, "jpeg"), reference);
    }
};

// Where the difference in size at the same fidelity comes from: the same scans resized by our Mitchell
// resampler and by Ghostscript (read back from its output stored losslessly), both sets then encoded by our
// JPEG writer at Balanced's quality. "_resized_dB" is the fidelity of the resized pixels before any JPEG,
// "_jpeg_MB" and "_jpeg_dB" the size and fidelity once encoded, against the same reference as above;
// "size_ratio" is our pictures' size over Ghostscript's through the same encoder.
void ResampledPixelsThroughOneEncoder(benchmark::State &state)
{
    if (!ToolsInstalled(state)) {
        return;
    }
    const ScannedDocument &scanned = Scanned();
    const QTemporaryDir out;
    const QString lossless = out.filePath(QStringLiteral("gs-lossless.pdf"));
    const int quality = PdfSecurity::JpegQuality(PdfCompression::Balanced);
    ResizedSet ours;
    ResizedSet ghostscript;
    for (auto _ : state) {
        const QStringList pictures
            = Run(QStringLiteral("gs"), GhostscriptArguments(scanned.Path, lossless, losslessSettings))
            ? ExtractedPictures(lossless, out.filePath(QStringLiteral("pictures")))
            : QStringList();
        if (pictures.isEmpty()) {
            state.SkipWithError("Ghostscript's resized pictures could not be taken out");
            return;
        }
        for (int page = 0; page < pages; ++page) {
            const QImage source(scanned.Dir.filePath(QStringLiteral("scan%1.jpg").arg(page)));
            const QImage theirs(pictures[page]);
            const std::vector<float> reference = ReferenceResize(source, theirs.size());
            ours.Add(imaging::MitchellResampler::Resize(source, theirs.width(), theirs.height()), reference, quality);
            ghostscript.Add(theirs, reference, quality);
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["mitchell_resized_dB"] = ours.Pixels.Psnr();
    state.counters["gs_resized_dB"] = ghostscript.Pixels.Psnr();
    state.counters["mitchell_jpeg_MB"] = ours.Bytes / 1e6 / iterations;
    state.counters["gs_resized_jpeg_MB"] = ghostscript.Bytes / 1e6 / iterations;
    state.counters["mitchell_jpeg_dB"] = ours.Encoded.Psnr();
    state.counters["gs_resized_jpeg_dB"] = ghostscript.Encoded.Psnr();
    state.counters["size_ratio"] = ours.Bytes / ghostscript.Bytes;
}

} // namespace

BENCHMARK(CompressScannedDocumentBalanced)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
BENCHMARK(ResampledPixelsThroughOneEncoder)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_MAIN();
