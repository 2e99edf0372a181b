#pragma once

// The 397-page valgrind manual that Debian ships packed, unpacked into a private folder for a benchmark's
// lifetime, and a way to run the reference tools over it.

#include "bench/common/WholeProcess.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vellix::bench {

// Runs program with arguments and answers what it wrote to its standard output (read through a pipe);
// a program that fails ends the benchmark, as a fast failure would be a meaningless figure.
inline QByteArray RunForOutput(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(-1);
    RequireSuccess(process, finished, program);
    return process.readAllStandardOutput();
}

struct UnpackedManual {
    static constexpr const char *Source = "/usr/share/doc/valgrind/valgrind_manual.pdf.gz";

    UnpackedManual()
    {
        const QByteArray pdf
            = RunForOutput(QStringLiteral("gzip"), {QStringLiteral("-dc"), QString::fromLatin1(Source)});
        QFile out(Path);
        if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size()) {
            qFatal("Could not unpack %s", Source);
        }
    }

    QTemporaryDir Dir;
    QString Path = Dir.filePath(QStringLiteral("manual.pdf"));
    // Free for a reference tool's output.
    QString Text = Dir.filePath(QStringLiteral("manual.txt"));
};

} // namespace vellix::bench
