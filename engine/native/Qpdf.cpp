#include "engine/native/Qpdf.h"

#include <qpdf/qpdfjob-c.h>
#include <qpdf/qpdflogger-c.h>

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

} // namespace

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
