#pragma once

#include "engine/worker/IRemotePdfDocument.h"

#include <memory>

namespace vellix::testing {

class FakePdfWorkerClient;
struct FakeDocument;
struct FakePage;
enum class FakeCall;

// A document opened by FakePdfWorkerClient. Its page count, sizes and information are those of its
// script when it was opened; every request reads the script as it is now. Requests after DisposeAsync
// throw ObjectDisposedException, so a test notices a page that keeps using a closed document.
class FakeRemotePdfDocument final : public quorin::pdfengine::worker::IRemotePdfDocument
{
public:
    FakeRemotePdfDocument(std::shared_ptr<FakePdfWorkerClient> client, QString path, std::optional<QString> password,
        const FakeDocument &opened);

    [[nodiscard]] bool IsOpenedBy(const FakePdfWorkerClient &client) const { return m_client.get() == &client; }
    [[nodiscard]] bool IsDisposed() const { return m_disposed; }

    [[nodiscard]] const QString &Path() const override { return m_path; }
    [[nodiscard]] const std::optional<QString> &Password() const override { return m_password; }
    [[nodiscard]] int PageCount() const override { return static_cast<int>(m_sizes.size()); }
    [[nodiscard]] std::vector<quorin::pdfengine::PdfPageSize> PageSizes() const override { return m_sizes; }
    [[nodiscard]] quorin::pdfengine::PdfDocumentInfo Info() const override { return m_info; }

    [[nodiscard]] QCoro::Task<QByteArray> RenderAsync(
        int page, int width, int height, int quarterTurns, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<QString> GetTextAsync(int page, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<quorin::pdfengine::PdfSearchResult> SearchAsync(
        QString query, bool matchCase, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<std::vector<quorin::pdfengine::PdfOutlineItem>> GetOutlineAsync(
        std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<quorin::pdfengine::PdfPageText> GetPageCharactersAsync(
        int page, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<std::vector<quorin::pdfengine::PdfMark>> GetMarksAsync(
        int page, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<std::vector<quorin::pdfengine::PdfFormField>> GetFormFieldsAsync(
        std::optional<int> page = std::nullopt, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<quorin::pdfengine::PdfPageGeometry> GetPageGeometryAsync(
        int page, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<QStringList> ExportImagesAsync(quorin::pdfengine::creation::PdfImageExportRequest request,
        QString folder, QString stem, std::stop_token stop = {}) override;
    // The scripted documents run no tools: NotSupportedException.
    [[nodiscard]] QCoro::Task<QString> RunToolTextAsync(
        QString name, QString argumentsJson, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<> DisposeAsync() override;

private:
    // The live script, after the checks every request makes.
    [[nodiscard]] const FakeDocument &Enter(FakeCall call, const std::stop_token &stop) const;
    [[nodiscard]] const FakePage &PageOf(const FakeDocument &document, int page) const;

    std::shared_ptr<FakePdfWorkerClient> m_client;
    const QString m_path;
    const std::optional<QString> m_password;
    std::vector<quorin::pdfengine::PdfPageSize> m_sizes;
    quorin::pdfengine::PdfDocumentInfo m_info;
    bool m_disposed = false;
};

} // namespace vellix::testing
