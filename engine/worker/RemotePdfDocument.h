#pragma once

#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfToolJson.h"

#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace quorin::pdfengine::worker {

class PdfWorkerClient;
class WireReader;

// The application's handle on one document open in a worker. It keeps the path
// and password it was opened with, so that the client opens it again in a new
// worker after a loss, transparently on its next request. Every operation
// passes through the client's gate; stop only cancels that wait.
//
// Shared: a tab and its render queue may hold the same document. The getters
// may be called from any thread; the client updates the fields inside its gate.
class RemotePdfDocument : public IRemotePdfDocument, public std::enable_shared_from_this<RemotePdfDocument>
{
public:
    // Reply 1: the id, the page sizes and the document information.
    struct OpenReply {
        qint32 Id = 0;
        std::vector<PdfPageSize> Sizes;
        PdfDocumentInfo Info;
    };

    static constexpr int MaxPages = 16777216; // far above any real document; bounds a broken reply
    static constexpr int MaxSearchRects = 100000;

    // Only PdfWorkerClient::OpenAsync creates documents.
    RemotePdfDocument(std::shared_ptr<PdfWorkerClient> client, QString path, std::optional<QString> password);

    [[nodiscard]] const QString &Path() const override { return m_path; }
    [[nodiscard]] const std::optional<QString> &Password() const override { return m_password; }
    [[nodiscard]] int PageCount() const override;
    [[nodiscard]] std::vector<PdfPageSize> PageSizes() const override;
    [[nodiscard]] PdfDocumentInfo Info() const override;

    // For the client: the id in the worker of WorkerGeneration (0 and -1 before
    // the first open).
    [[nodiscard]] qint32 WorkerId() const;
    [[nodiscard]] bool IsOpenedBy(const PdfWorkerClient &client) const { return m_client.get() == &client; }
    [[nodiscard]] int WorkerGeneration() const;
    void Apply(OpenReply reply, int generation);
    [[nodiscard]] static OpenReply ReadOpenReply(WireReader &reader);
    // An outline list; InvalidDataException for more than 10,000 items in a list
    // or nesting below 32 levels.
    [[nodiscard]] static std::vector<PdfOutlineItem> ReadOutline(WireReader &reader, int depth);

    [[nodiscard]] QCoro::Task<QByteArray> RenderAsync(
        int page, int width, int height, int quarterTurns, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<QString> GetTextAsync(int page, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<PdfSearchResult> SearchAsync(
        QString query, bool matchCase, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<std::vector<PdfOutlineItem>> GetOutlineAsync(std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<PdfPageText> GetPageCharactersAsync(int page, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<std::vector<PdfMark>> GetMarksAsync(int page, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<std::vector<PdfFormField>> GetFormFieldsAsync(
        std::optional<int> page = std::nullopt, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<PdfPageGeometry> GetPageGeometryAsync(int page, std::stop_token stop = {}) override;

    [[nodiscard]] QCoro::Task<QStringList> ExportImagesAsync(creation::PdfImageExportRequest request, QString folder,
        QString stem, std::stop_token stop = {}) override;

    [[nodiscard]] QCoro::Task<QString> RunToolTextAsync(
        QString name, QString argumentsJson, std::stop_token stop = {}) override;

    // Nothing is sent when the worker that knows the document is gone.
    [[nodiscard]] QCoro::Task<> DisposeAsync() override;

private:
    std::shared_ptr<PdfWorkerClient> m_client;
    const QString m_path;
    const std::optional<QString> m_password;

    mutable std::mutex m_mutex; // the fields below are written by the client on a pool thread
    qint32 m_workerId = 0;
    int m_workerGeneration = -1;
    std::vector<PdfPageSize> m_pageSizes;
    PdfDocumentInfo m_info;
};

} // namespace quorin::pdfengine::worker
