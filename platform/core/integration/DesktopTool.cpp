/*
 * Runs one external program to its end and hands back its output only after a normal exit with
 * code 0. Starting and finishing are each given toolTimeoutMs.
 */
#include "platform/core/integration/DesktopTool.h"

#include <QProcess>

namespace quorin::core::platform {

namespace {

constexpr int toolTimeoutMs = 5000;

} // namespace

std::optional<QByteArray> RunDesktopTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(toolTimeoutMs)) {
        return std::nullopt;
    }
    // A tool that reads standard input now sees its end instead of waiting until the time-out.
    process.closeWriteChannel();
    if (!process.waitForFinished(toolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

} // namespace quorin::core::platform
