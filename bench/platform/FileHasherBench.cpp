// Hashing throughput of FileHasher against the sha256sum program on the same 64 MiB file; compare
// the two figures of one run, never absolute times across machines.
#include "platform/core/filesystem/FileHasher.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 FileBytes = 64LL * 1024 * 1024;

// The file is written on the first call and kept for the whole run, so both benchmarks hash the
// same bytes; the static folder removes it at exit.
const QString &SampleFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("sample.bin"));
        QFile out(file);
        if (out.open(QIODevice::WriteOnly)) {
            const QByteArray block(1024 * 1024, 'q');
            // 64 blocks of 1 MiB give exactly FileBytes; a block size that does not divide it
            // would overshoot and falsify the throughput.
            for (qint64 written = 0; written < FileBytes; written += block.size()) {
                out.write(block);
            }
        }
        return file;
    }();
    return path;
}

void FileHasherSha256(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(quorin::core::filesystem::FileHasher::Sha256File(SampleFile()));
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

void ReferenceSha256sum(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("sha256sum"), {SampleFile()});
        // -1 lifts QProcess's default 30-second limit.
        process.waitForFinished(-1);
        benchmark::DoNotOptimize(process.readAllStandardOutput());
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

} // namespace

// Wall time is needed because sha256sum hashes in a child process, whose work this process's CPU
// time leaves out.
BENCHMARK(ReferenceSha256sum)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FileHasherSha256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
