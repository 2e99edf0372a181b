#pragma once

#include "engine/worker/IRemotePdfDocument.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace vellix::testing {

// Sets an environment variable (or removes it) for one scope and puts the old value back afterwards.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const std::optional<QString> &value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_old;
};

// Writes an executable shell script named "tesseract" into folder and answers its path.
QString WriteFakeTesseract(const QString &folder, const QString &body);

// A fake Tesseract that plays a successful run: it writes a layer, a text and a word table for the
// page, and appends its page picture's name and its arguments to the file named by FAKE_TESSERACT_LOG.
QString WriteRecordingTesseract(const QString &folder);

// Requests stop, from another thread as a user interface's cancel button may, once condition holds; the
// condition is polled on this thread's event loop for as long as the returned timer lives.
[[nodiscard]] std::unique_ptr<QTimer> StopWhen(std::stop_source &stop, std::function<bool()> condition);

// The non-empty lines of a text file; none when it does not exist.
[[nodiscard]] QStringList FileLines(const QString &path);

// Whether the process is gone (or only a zombie waiting to be reaped), waiting up to two seconds.
[[nodiscard]] bool ProcessEnds(qint64 pid);

// A document that answers from memory: pages of the given sizes, each with a text, rendered white.
// It counts its requests, so tests can see what a run asked for.
class ScriptedDocument : public quorin::pdfengine::worker::IRemotePdfDocument
{
public:
    explicit ScriptedDocument(std::vector<quorin::pdfengine::PdfPageSize> sizes, std::vector<QString> texts = {});

    int TextRequests = 0;
    std::vector<int> Rendered;

    [[nodiscard]] const QString &Path() const override { return m_path; }
    [[nodiscard]] const std::optional<QString> &Password() const override { return m_password; }
    [[nodiscard]] int PageCount() const override { return static_cast<int>(m_sizes.size()); }
    [[nodiscard]] std::vector<quorin::pdfengine::PdfPageSize> PageSizes() const override { return m_sizes; }
    [[nodiscard]] quorin::pdfengine::PdfDocumentInfo Info() const override { return {}; }
    [[nodiscard]] QCoro::Task<QByteArray> RenderAsync(
        int page, int width, int height, int quarterTurns, std::stop_token stop) override;
    [[nodiscard]] QCoro::Task<QString> GetTextAsync(int page, std::stop_token stop) override;
    [[nodiscard]] QCoro::Task<quorin::pdfengine::PdfSearchResult> SearchAsync(
        QString query, bool matchCase, std::stop_token stop) override;
    [[nodiscard]] QCoro::Task<std::vector<quorin::pdfengine::PdfOutlineItem>> GetOutlineAsync(
        std::stop_token stop) override;
    [[nodiscard]] QCoro::Task<quorin::pdfengine::PdfPageText> GetPageCharactersAsync(
        int page, std::stop_token stop) override;
    [[nodiscard]] QCoro::Task<std::vector<quorin::pdfengine::PdfMark>> GetMarksAsync(
        int page, std::stop_token stop) override;
    [[nodiscard]] QCoro::Task<std::vector<quorin::pdfengine::PdfFormField>> GetFormFieldsAsync(
        std::optional<int> page, std::stop_token stop) override;
    [[nodiscard]] QCoro::Task<quorin::pdfengine::PdfPageGeometry> GetPageGeometryAsync(
        int page, std::stop_token stop) override;
    // An OCR run never exports images: NotSupportedException.
    [[nodiscard]] QCoro::Task<QStringList> ExportImagesAsync(quorin::pdfengine::creation::PdfImageExportRequest request,
        QString folder, QString stem, std::stop_token stop) override;
    // Nor does it run tools: NotSupportedException.
    [[nodiscard]] QCoro::Task<QString> RunToolTextAsync(
        QString name, QString argumentsJson, std::stop_token stop) override;
    [[nodiscard]] QCoro::Task<> DisposeAsync() override;

private:
    QString m_path = QStringLiteral("/scripted.pdf");
    std::optional<QString> m_password;
    std::vector<quorin::pdfengine::PdfPageSize> m_sizes;
    std::vector<QString> m_texts;
};

} // namespace vellix::testing
