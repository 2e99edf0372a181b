/*
 * Helpers that tests share for running outside programs, finding files of the build and inspecting
 * memory mappings. Trouble in running a program or encoding an image is recorded as a test failure
 * without ending the test, so callers still get a value back.
 */
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace vellix::testing {

ProgramResult RunProgram(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        ADD_FAILURE() << "could not start " << program.toStdString();
        return {};
    }
    // With its input closed, a program that reads standard input sees the end of it instead of
    // waiting until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish in time";
    }
    // A program that crashed or was killed after the timeout yields -1, so a check for exit code 0
    // fails for it too.
    return {
        process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAll())};
}

QString FixturePath(const QString &relative)
{
    return QDir(QStringLiteral(VELLIX_SOURCE_DIR "/tests/fixtures")).filePath(relative);
}

QString BinaryFolder()
{
    return QCoreApplication::applicationDirPath();
}

int MappingCount(qint64 process, const QString &name)
{
    QFile maps(process == 0 ? QStringLiteral("/proc/self/maps") : QStringLiteral("/proc/%1/maps").arg(process));
    // Counts occurrences of name in the whole text, so a library mapped in several segments counts
    // once for each line naming it.
    return maps.open(QIODevice::ReadOnly) ? static_cast<int>(QString::fromLatin1(maps.readAll()).count(name)) : -1;
}

bool MapsLibrary(qint64 process, const QString &library)
{
    return MappingCount(process, library) > 0;
}

QByteArray PngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    EXPECT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
    return bytes;
}

} // namespace vellix::testing
