/*
 * Drives a second process from a test: Start launches it, WaitUntilReady watches its standard
 * output for the word "ready", and the test then kills it or waits for its own end.
 */
#include "tests/app/kit/UnsavedWorkRun.h"

#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vellix::testing {

namespace {

// Changing a long document over a fresh worker on a shared machine can take a while.
constexpr int runTimeoutMs = 120000;

} // namespace

UnsavedWorkRun::~UnsavedWorkRun()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void UnsavedWorkRun::Start(const QString &dataRoot, const QString &pdf, const QString &mode)
{
    // Only the error output is forwarded; standard output stays readable for WaitUntilReady.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(BinaryFolder() + QStringLiteral("/app_unsaved_work_child"), {dataRoot, pdf, mode});
    ASSERT_TRUE(m_process.waitForStarted()) << m_process.errorString().toStdString();
}

bool UnsavedWorkRun::WaitUntilReady()
{
    QByteArray said;
    RunUntil(
        [&] {
            // Collected across reads, because the word can arrive in pieces, such as "rea" and
            // then "dy".
            said += m_process.readAllStandardOutput();
            return said.contains("ready") || m_process.state() == QProcess::NotRunning;
        },
        runTimeoutMs);
    return said.contains("ready");
}

void UnsavedWorkRun::Kill()
{
    m_process.kill();
    ASSERT_TRUE(m_process.waitForFinished(runTimeoutMs));
    // QProcess reports death by a signal as CrashExit, so a run that ended by itself does not pass
    // as a crash.
    EXPECT_EQ(m_process.exitStatus(), QProcess::CrashExit);
}

bool UnsavedWorkRun::EndsNormally()
{
    return m_process.waitForFinished(runTimeoutMs) && m_process.exitStatus() == QProcess::NormalExit
        && m_process.exitCode() == 0;
}

QStringList UnsavedWorkRun::WorkFolders(const QString &recovery)
{
    QStringList folders;
    // A folder that does not exist gives an empty list.
    const QDir parent(recovery);
    for (const QString &name : parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        folders.append(parent.filePath(name));
    }
    return folders;
}

} // namespace vellix::testing
