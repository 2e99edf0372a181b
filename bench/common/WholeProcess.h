#pragma once

// Whole processes timed from their start to their end, for benchmarks that compare the engine with a
// command-line tool: a tool starts cold every time, so the engine's side is measured the same way, as a
// fresh copy of the benchmark program that opens the document, renders or searches it in memory and exits.
// Neither side writes a file: the tool's output goes to the null device, or to a pipe that this program
// reads and drops.
//
// A benchmark program that uses a child hands its arguments to RunRenderChild and RunSearchChild at the
// top of main, after making its QCoreApplication (the engine finds PDFium beside the program).

#include "engine/PdfDocument.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>

namespace vellix::bench {

using Clock = std::chrono::steady_clock;

inline constexpr const char *renderChildFlag = "--render-child";
inline constexpr const char *searchChildFlag = "--search-child";

// Ends the benchmark when process did not finish cleanly, as a fast failure would be a meaningless figure.
inline void RequireSuccess(QProcess &process, bool finished, const QString &program)
{
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    }
}

// Runs program with arguments, its output discarded, and returns its wall time.
inline Clock::duration TimeProcess(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    const Clock::time_point start = Clock::now();
    process.start(program, arguments);
    const bool finished = process.waitForFinished(-1);
    const Clock::time_point end = Clock::now();
    RequireSuccess(process, finished, program);
    return end - start;
}

// Runs program with arguments, its output read from a pipe as it comes and dropped, as a program reading
// a tool's output would, and returns its wall time.
inline Clock::duration TimeProcessIntoPipe(const QString &program, const QStringList &arguments)
{
    QProcess process;
    const Clock::time_point start = Clock::now();
    process.start(program, arguments);
    while (process.waitForReadyRead(-1)) {
        (void)process.readAllStandardOutput();
    }
    // The output ends when the process does, which a later wait would take as a failure to finish.
    const bool finished = process.state() == QProcess::NotRunning || process.waitForFinished(-1);
    const Clock::time_point end = Clock::now();
    RequireSuccess(process, finished, program);
    return end - start;
}

// A fresh copy of this program that opens path and renders its first pages at dpi, then exits.
inline Clock::duration TimeRenderChild(const QString &path, int pages, double dpi)
{
    return TimeProcess(QCoreApplication::applicationFilePath(),
        {QString::fromLatin1(renderChildFlag), path, QString::number(pages), QString::number(dpi)});
}

// In a copy started by TimeRenderChild: renders the pages it was asked for and returns the exit code.
// Nothing when this process is not such a copy.
inline std::optional<int> RunRenderChild(int argc, char **argv)
{
    if (argc != 5 || std::strcmp(argv[1], renderChildFlag) != 0) {
        return std::nullopt;
    }
    const auto document = quorin::pdfengine::PdfDocument::Open(QString::fromLocal8Bit(argv[2]));
    const int pages = std::min(QByteArray(argv[3]).toInt(), document->PageCount());
    const double dpi = QByteArray(argv[4]).toDouble();
    const auto sizes = document->GetPageSizes();
    for (int page = 0; page < pages; ++page) {
        const auto &size = sizes[static_cast<std::size_t>(page)];
        const QByteArray pixels = document->RenderBgra(page, static_cast<int>(std::ceil(size.Width * dpi / 72)),
            static_cast<int>(std::ceil(size.Height * dpi / 72)));
        if (pixels.isEmpty()) {
            return 1;
        }
    }
    return 0;
}

// A fresh copy of this program that opens path, searches all of it for word (case ignored), then exits.
inline Clock::duration TimeSearchChild(const QString &path, const QString &word)
{
    return TimeProcess(QCoreApplication::applicationFilePath(), {QString::fromLatin1(searchChildFlag), path, word});
}

// In a copy started by TimeSearchChild: runs the search it was asked for and returns the exit code.
// Nothing when this process is not such a copy.
inline std::optional<int> RunSearchChild(int argc, char **argv)
{
    if (argc != 4 || std::strcmp(argv[1], searchChildFlag) != 0) {
        return std::nullopt;
    }
    const auto document = quorin::pdfengine::PdfDocument::Open(QString::fromLocal8Bit(argv[2]));
    return document->Search(QString::fromLocal8Bit(argv[3]), false).Hits.empty() ? 1 : 0;
}

} // namespace vellix::bench
