/*
 * Runs qpdf jobs and turns their outcomes into exceptions in one place. Check judges a finished
 * job, Into adds a sink that passes qpdf's output to a device, and the ToFile functions run Into
 * inside the atomic writer's callback. A failed write or job therefore throws from within that
 * callback, before the writer can take the output as complete.
 */
#include "engine/security/PdfSecurity.h"

#include "engine/PdfException.h"
#include "platform/core/Errors.h"
#include "platform/core/filesystem/AtomicFileWriter.h"

#include <QIODevice>

namespace quorin::pdfengine::PdfSecurity {

namespace {

PdfException JobFailed(const QString &messages)
{
    QString message = messages;
    // This test comes first because its replacement text also contains "password", which the
    // choice of error below relies on. Other messages that name a password keep qpdf's text and
    // get the same error code.
    if (messages.contains(QStringLiteral("invalid password"), Qt::CaseInsensitive)) {
        message = QStringLiteral("The password is not correct.");
    } else if (messages.isEmpty()) {
        message = QStringLiteral("The document could not be written.");
    }
    const PdfError error = message.contains(QStringLiteral("password"), Qt::CaseInsensitive)
        ? PdfError::PasswordRequired
        : PdfError::Unknown;
    return PdfException(error, message);
}

// Runs a job (given by run, which takes the save sink) into output and judges it. After a failed write
// the rest of the output is dropped: qpdf cannot be stopped safely, only left to finish.
template<typename RunWithSink>
void Into(QIODevice &output, RunWithSink run)
{
    bool refused = false;
    const native::QpdfResult result = run([&output, &refused](const char *data, std::size_t length) noexcept {
        try {
            // Once refused is true the short circuit keeps write from being called again. The sink
            // is noexcept, so an exception that left it would end the process.
            refused = refused || output.write(data, static_cast<qint64>(length)) != static_cast<qint64>(length);
        } catch (...) {
            refused = true; // a device that throws is a device that failed
        }
    });
    // Tested before the job's result: the sink returns nothing to qpdf, so the job may report
    // success although output was lost.
    if (refused) {
        throw core::IOException(output.errorString());
    }
    Check(result);
}

QByteArray JobText(const core::Json &job)
{
    return QByteArray::fromStdString(job.dump());
}

} // namespace

void Run(const QStringList &arguments)
{
    Check(native::Qpdf::Run(arguments));
}

void RunJob(const core::Json &job)
{
    Check(native::Qpdf::RunJson(JobText(job)));
}

void Check(const native::QpdfResult &result)
{
    if (result.Code != native::Qpdf::Success && result.Code != native::Qpdf::Warnings) {
        throw JobFailed(result.Messages);
    }
}

void RunInto(const QStringList &arguments, QIODevice &output)
{
    Into(output, [&arguments](const native::Qpdf::SaveSink &save) { return native::Qpdf::Run(arguments, save); });
}

void RunJobInto(const core::Json &job, QIODevice &output)
{
    // The job is serialised once and the lambda owns the text, so it lives as long as the call
    // that reads it.
    Into(output,
        [text = JobText(job)](const native::Qpdf::SaveSink &save) { return native::Qpdf::RunJson(text, save); });
}

void RunToFile(const QStringList &arguments, const QString &path)
{
    core::filesystem::AtomicFileWriter::Write(
        path, [&arguments](QIODevice &output, std::stop_token) { RunInto(arguments, output); }, true);
}

void RunJobToFile(const core::Json &job, const QString &path)
{
    core::filesystem::AtomicFileWriter::Write(
        path, [&job](QIODevice &output, std::stop_token) { RunJobInto(job, output); }, true);
}

// Into calls run once with the sink; an empty run throws std::bad_function_call there.
void RunCallToFile(const std::function<native::QpdfResult(const native::Qpdf::SaveSink &)> &run, const QString &path)
{
    core::filesystem::AtomicFileWriter::Write(
        path, [&run](QIODevice &output, std::stop_token) { Into(output, run); }, true);
}

} // namespace quorin::pdfengine::PdfSecurity
