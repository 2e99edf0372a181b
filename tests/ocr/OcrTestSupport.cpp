/*
 * Stands in for what an OCR run depends on: the environment, the tesseract program and the
 * document being read. WriteRecordingTesseract's script logs its arguments to the file named by
 * FAKE_TESSERACT_LOG, so that variable must be set before the script starts, and FileLines reads
 * the log back. StopWhen and ProcessEnds serve tests that cancel a run and then look for leftover
 * processes. ScriptedDocument answers from memory without waiting, and throws for the requests it
 * does not support.
 */
#include "tests/ocr/OcrTestSupport.h"

#include "engine/PdfException.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <thread>

#include <gtest/gtest.h>

namespace vellix::testing {

using namespace quorin::pdfengine;

// Keeps the pointer, not a copy, so name must outlive this object, as a string literal does.
ScopedEnvironment::ScopedEnvironment(const char *name, const std::optional<QString> &value)
    : m_name(name)
{
    // A variable set to an empty value differs from an unset one: m_old stays without a value only
    // when the variable was unset, and the destructor then removes it again.
    if (qEnvironmentVariableIsSet(name)) {
        m_old = qgetenv(name);
    }
    if (value) {
        qputenv(name, QFile::encodeName(*value));
    } else {
        qunsetenv(name);
    }
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (m_old) {
        qputenv(m_name, *m_old);
    } else {
        qunsetenv(m_name);
    }
}

QString WriteFakeTesseract(const QString &folder, const QString &body)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("tesseract"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("#!/bin/sh\n" + body.toUtf8() + "\n");
    // Closing flushes the script and ends the write access; Linux refuses to execute a file still
    // open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QString WriteRecordingTesseract(const QString &folder)
{
    // $2 is the output base; the page's confidence is its picture's byte count modulo 100, so pages differ.
    return WriteFakeTesseract(folder, QStringLiteral(R"(
echo "$*" >> "$FAKE_TESSERACT_LOG"
size=$(wc -c < "$1")
printf '%%PDF-1.4 layer\n' > "$2.pdf"
printf 'words of a page\n\f\n\n' > "$2.txt"
printf 'level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf\ttext\n' > "$2.tsv"
printf '5\t1\t1\t1\t1\t1\t0\t0\t10\t10\t%s\twords\n' $((size % 100)) >> "$2.tsv"
exit 0)"));
}

std::unique_ptr<QTimer> StopWhen(std::stop_source &stop, std::function<bool()> condition)
{
    auto timer = std::make_unique<QTimer>();
    // Holds stop by reference, so the stop source must outlive the timer.
    QObject::connect(timer.get(), &QTimer::timeout, [&stop, condition = std::move(condition)] {
        if (!stop.stop_requested() && condition()) {
            // The join blocks this thread until every stop callback has run on the other one; a
            // callback that waited for this thread would deadlock.
            std::thread([&stop] { stop.request_stop(); }).join();
        }
    });
    timer->start(20);
    return timer;
}

QStringList FileLines(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                          : QStringList();
}

bool ProcessEnds(qint64 pid)
{
    const QDeadlineTimer deadline(2000);
    while (!deadline.hasExpired()) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            return true;
        }
        const QByteArray line = stat.readAll();
        // The process name stands in parentheses and may contain one itself, so the last one ends
        // it. In "1234 (sh) Z 1" it is at index 8 and the state letter at 10.
        const qsizetype close = line.lastIndexOf(')');
        if (close >= 0 && line.mid(close + 2, 1) == "Z") {
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

ScriptedDocument::ScriptedDocument(std::vector<PdfPageSize> sizes, std::vector<QString> texts)
    : m_sizes(std::move(sizes))
    , m_texts(std::move(texts))
{
    // Counts m_sizes because the parameter has been moved from. Pages without a given text get an
    // empty one, and surplus texts are dropped.
    m_texts.resize(m_sizes.size());
}

QCoro::Task<QByteArray> ScriptedDocument::RenderAsync(int page, int width, int height, int, std::stop_token)
{
    Rendered.push_back(page);
    // Four bytes per pixel, all 0xff; widening first keeps the product from overflowing int.
    co_return QByteArray(qsizetype(width) * height * 4, char(0xff));
}

QCoro::Task<QString> ScriptedDocument::GetTextAsync(int page, std::stop_token)
{
    ++TextRequests;
    co_return m_texts.at(static_cast<size_t>(page));
}

QCoro::Task<PdfSearchResult> ScriptedDocument::SearchAsync(QString, bool, std::stop_token)
{
    co_return PdfSearchResult {};
}

QCoro::Task<std::vector<PdfOutlineItem>> ScriptedDocument::GetOutlineAsync(std::stop_token)
{
    co_return std::vector<PdfOutlineItem> {};
}

QCoro::Task<PdfPageText> ScriptedDocument::GetPageCharactersAsync(int, std::stop_token)
{
    co_return PdfPageText {};
}

QCoro::Task<std::vector<PdfMark>> ScriptedDocument::GetMarksAsync(int, std::stop_token)
{
    co_return std::vector<PdfMark> {};
}

QCoro::Task<std::vector<PdfFormField>> ScriptedDocument::GetFormFieldsAsync(std::optional<int>, std::stop_token)
{
    co_return std::vector<PdfFormField> {};
}

QCoro::Task<PdfPageGeometry> ScriptedDocument::GetPageGeometryAsync(int, std::stop_token)
{
    co_return PdfPageGeometry {};
}

QCoro::Task<QStringList> ScriptedDocument::ExportImagesAsync(
    quorin::pdfengine::creation::PdfImageExportRequest, QString, QString, std::stop_token)
{
    // The unreachable co_return below makes this a coroutine, so the exception surfaces when the
    // task is awaited, not at the call.
    throw quorin::core::NotSupportedException(QStringLiteral("The scripted document exports no images."));
    co_return {};
}

QCoro::Task<QString> ScriptedDocument::RunToolTextAsync(QString, QString, std::stop_token)
{
    throw quorin::core::NotSupportedException(QStringLiteral("The scripted document runs no tools."));
    co_return {};
}

QCoro::Task<> ScriptedDocument::DisposeAsync()
{
    co_return;
}

} // namespace vellix::testing
