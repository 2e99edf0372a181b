#include "engine/ocr/TesseractOcr.h"

#include "engine/PdfException.h"
#include "engine/ocr/OcrFiles_p.h"
#include "engine/security/PdfWorkFolder.h"
#include "platform/core/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <signal.h>
#include <unistd.h>

namespace quorin::pdfengine::ocr::TesseractOcr {

namespace {

void WriteFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size()) {
        throw core::IOException(QStringLiteral("Could not write the file %1: %2").arg(path, file.errorString()));
    }
}

// The child leads its own process group, so that a page run can end everything Tesseract started.
void Configure(QProcess &process, const QString &program, const QStringList &arguments, const QString &folder)
{
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // One thread per process: the run already recognises several pages at once.
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    // --tessdata-dir names the model folder; an inherited prefix must not point elsewhere.
    environment.remove(ModelVariable);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

// Called on the process's own thread only: while the process is not reaped, its id (and so its group's)
// cannot have been reused.
void KillTree(QProcess &process)
{
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    const auto pid = static_cast<pid_t>(process.processId());
    if (pid > 0 && ::kill(-pid, SIGKILL) != 0) {
        ::kill(pid, SIGKILL);
    }
}

QString PageFailure(int page, const QString &errorText)
{
    const QString error = errorText.trimmed();
    const QString start = QStringLiteral("Tesseract could not read page %1").arg(page + 1);
    return error.isEmpty() ? start + u'.' : start + QStringLiteral(": ") + Last(error);
}

QString ReadText(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        return {};
    }
    QString text = QString::fromUtf8(ReadFileBytes(path)).remove(u'\f');
    while (!text.isEmpty() && text.back().isSpace()) {
        text.chop(1);
    }
    return text;
}

std::pair<double, int> ReadConfidence(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        return {0, 0};
    }
    QString table = QString::fromUtf8(ReadFileBytes(path));
    table.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return Confidence(table.split(u'\n'));
}

} // namespace

QCoro::Task<OcrPageResult> RecognizeAsync(
    QString program, QString modelFolder, int page, QByteArray png, OcrOptions options, std::stop_token stop)
{
    if (stop.stop_requested()) {
        throw core::OperationCanceledException();
    }
    const PdfWorkFolder folder(WorkFolderPrefix);
    const QString pngPath = folder.FilePath(QStringLiteral("page.png"));
    const QString outBase = folder.FilePath(QStringLiteral("out"));
    WriteFileBytes(pngPath, png);

    // Arguments refuses a missing or invalid language; the folder goes with this frame.
    QProcess process;
    Configure(process, program, Arguments(pngPath, outBase, modelFolder, options), folder.Path());
    process.start(QIODevice::ReadOnly);
    // A program that cannot be run ends the start at once, without ever reaching Running.
    while (process.state() == QProcess::Starting) {
        co_await qCoro(&process, &QProcess::stateChanged);
    }
    if (process.error() == QProcess::FailedToStart) {
        throw PdfException(PdfError::Unknown, QStringLiteral("Tesseract could not be started."));
    }
    bool cancelled = false;
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &process, [&process, &timedOut] {
        timedOut = true;
        KillTree(process);
    });
    timer.start(PageTimeout());
    // The token may be cancelled on any thread; the kill is posted to the process's thread. Posted calls
    // for the process are dropped when it goes, and the callback is unregistered before that.
    const std::stop_callback onStop(stop, [&process, &cancelled] {
        QMetaObject::invokeMethod(
            &process,
            [&process, &cancelled] {
                cancelled = true;
                KillTree(process);
            },
            Qt::QueuedConnection);
    });
    if (process.state() != QProcess::NotRunning) {
        co_await qCoro(&process, &QProcess::finished);
    }
    timer.stop();
    if (cancelled || stop.stop_requested()) {
        throw core::OperationCanceledException();
    }
    if (timedOut) {
        throw PdfException(PdfError::TooLarge, QStringLiteral("Recognizing page %1 took too long.").arg(page + 1));
    }
    const QString layerPath = outBase + QStringLiteral(".pdf");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !QFileInfo::exists(layerPath)) {
        throw PdfException(PdfError::Unknown, PageFailure(page, QString::fromUtf8(process.readAllStandardError())));
    }
    const auto [confidence, words] = ReadConfidence(outBase + QStringLiteral(".tsv"));
    co_return OcrPageResult {
        page, ReadFileBytes(layerPath), ReadText(outBase + QStringLiteral(".txt")), confidence, words};
}

} // namespace quorin::pdfengine::ocr::TesseractOcr
