#include "engine/native/Qpdf.h"

#include "engine/security/PdfProtection.h"

#include <qpdf/qpdf-c.h>
#include <qpdf/qpdfjob-c.h>
#include <qpdf/qpdflogger-c.h>

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quorin::pdfengine::native::Qpdf {

namespace {

std::mutex &Sync()
{
    static std::mutex sync;
    return sync;
}

int Collect(const char *data, size_t length, void *collected)
{
    AppendPiece(*static_cast<QString *>(collected), data, length);
    return 0;
}

// Called by qpdf with each piece of a job's output. It always answers 0 (see SaveSink), and nothing may
// be thrown through qpdf's C frames: a sink that throws has broken its contract.
int Save(const char *data, size_t length, void *sink) noexcept
{
    (*static_cast<SaveSink *>(sink))(data, length);
    return 0;
}

struct LoggerDeleter {
    void operator()(qpdflogger_handle logger) const { qpdflogger_cleanup(&logger); }
};
struct JobDeleter {
    void operator()(qpdfjob_handle job) const { qpdfjob_cleanup(&job); }
};
using Logger = std::unique_ptr<std::remove_pointer_t<qpdflogger_handle>, LoggerDeleter>;
using Job = std::unique_ptr<std::remove_pointer_t<qpdfjob_handle>, JobDeleter>;

// Sets up a job with initialize (0 on success, qpdf's exit code otherwise) and runs it under the lock,
// collecting everything it prints and handing its saved output to save, when there is one.
QpdfResult RunJob(const std::function<int(qpdfjob_handle)> &initialize, const SaveSink &save)
{
    QString collected;
    int code = 0;
    {
        const std::lock_guard lock(Sync());
        // qpdf hands its pointer to the sink back to Save; the sink outlives the logger and the job.
        SaveSink sink = save;
        // The logger is freed after the job that uses it.
        const Logger logger(qpdflogger_create());
        const Job job(qpdfjob_init());
        qpdflogger_set_info(logger.get(), qpdf_log_dest_custom, &Collect, &collected);
        qpdflogger_set_warn(logger.get(), qpdf_log_dest_custom, &Collect, &collected);
        qpdflogger_set_error(logger.get(), qpdf_log_dest_custom, &Collect, &collected);
        if (sink) {
            qpdflogger_set_save(logger.get(), qpdf_log_dest_custom, &Save, &sink, 0);
        }
        qpdfjob_set_logger(job.get(), logger.get());
        code = initialize(job.get());
        if (code == 0) {
            code = qpdfjob_run(job.get());
        }
    }
    return {code, collected.trimmed()};
}

struct DataDeleter {
    void operator()(qpdf_data data) const { qpdf_cleanup(&data); }
};
using Data = std::unique_ptr<std::remove_pointer_t<qpdf_data>, DataDeleter>;

qpdf_r3_print_e PrintOf(PdfPrintPermission print)
{
    switch (print) {
    case PdfPrintPermission::None:
        return qpdf_r3p_none;
    case PdfPrintPermission::Low:
        return qpdf_r3p_low;
    case PdfPrintPermission::Full:
        break;
    }
    return qpdf_r3p_full;
}

// The warnings and the error of the last call, as a job would print them.
QString Messages(qpdf_data data)
{
    QString collected;
    const auto append = [&collected, data](qpdf_error error) {
        const char *text = qpdf_get_error_full_text(data, error);
        AppendPiece(collected, text, text == nullptr ? 0 : std::strlen(text));
        AppendPiece(collected, "\n", 1);
    };
    while (qpdf_more_warnings(data) != QPDF_FALSE) {
        append(qpdf_next_warning(data));
    }
    if (qpdf_has_error(data) != QPDF_FALSE) {
        append(qpdf_get_error(data));
    }
    return collected.trimmed();
}

} // namespace

QpdfResult EncryptAes256(
    QByteArrayView pdf, const QByteArray &description, const PdfProtection &protection, const SaveSink &save)
{
    const std::lock_guard lock(Sync());
    const Data data(qpdf_init());
    qpdf_set_suppress_warnings(data.get(), QPDF_TRUE); // collected below instead of printed
    QPDF_ERROR_CODE code = qpdf_read_memory(
        data.get(), description.constData(), pdf.data(), static_cast<unsigned long long>(pdf.size()), nullptr);
    if ((code & QPDF_ERRORS) == 0) {
        code |= qpdf_init_write_memory(data.get());
    }
    if ((code & QPDF_ERRORS) == 0) {
        qpdf_set_r6_encryption_parameters2(data.get(), protection.UserPassword.toUtf8().constData(),
            protection.OwnerPassword.toUtf8().constData(), QPDF_TRUE, protection.AllowCopy, protection.AllowAssemble,
            protection.AllowComments, protection.AllowForms, protection.AllowEdit, PrintOf(protection.Print),
            QPDF_TRUE);
        code |= qpdf_write(data.get());
    }
    const QString messages = Messages(data.get());
    if ((code & QPDF_ERRORS) != 0) {
        return {Errors, messages};
    }
    save(reinterpret_cast<const char *>(qpdf_get_buffer(data.get())), qpdf_get_buffer_length(data.get()));
    return {(code & QPDF_WARNINGS) != 0 ? Warnings : Success, messages};
}

void AppendPiece(QString &collected, const char *data, size_t length)
{
    if (collected.size() >= MessageLimit || data == nullptr) {
        return;
    }
    const auto take = static_cast<qsizetype>(std::min<size_t>(length, PieceBytes));
    collected += QString::fromUtf8(data, take);
}

QpdfResult Run(const QStringList &arguments, const SaveSink &save)
{
    std::vector<QByteArray> native;
    native.reserve(arguments.size());
    for (const QString &argument : arguments) {
        native.push_back(argument.toUtf8());
    }
    std::vector<const char *> argv;
    argv.reserve(native.size() + 1);
    for (const QByteArray &argument : native) {
        argv.push_back(argument.constData());
    }
    argv.push_back(nullptr);

    return RunJob([&](qpdfjob_handle job) { return qpdfjob_initialize_from_argv(job, argv.data()); }, save);
}

QpdfResult RunJson(const QByteArray &job, const SaveSink &save)
{
    return RunJob([&](qpdfjob_handle handle) { return qpdfjob_initialize_from_json(handle, job.constData()); }, save);
}

} // namespace quorin::pdfengine::native::Qpdf
