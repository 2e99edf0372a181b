#pragma once

#include "engine/worker/HeldFile.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfToolJson.h"

#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace quorin::pdfengine::worker {

class PdfWorkerClient;

namespace Wire {
struct OpenReply;
}

// The application's handle on one document open in a worker. It keeps the path
// and password it was opened with, so that a client opens it again in a new
// worker after a loss, transparently on its next request. It holds the file open
// (HeldFile): every worker that opens the document, at first or again, reads the
// file it was opened from, also once that file is replaced on disk.
//
// Two clients serve it: the one it was opened by shows its pages (render, text,
// characters, marks, fields, geometry, outline, the hits in view), and a long-work client serves
// its whole-document requests (search, page images, tools, composing it), opening
// it in its own worker when one needs it. Both may be the same client. A
// document whose two clients differ owns its viewing client: disposing the
// document ends that worker. Every operation passes through its client's gate;
// stop only cancels that wait.
//
// Shared: a tab and its render queue may hold the same document. The getters
// may be called from any thread; the clients update the fields inside their gates.
class RemotePdfDocument : public IRemotePdfDocument, public std::enable_shared_from_this<RemotePdfDocument>
{
public:
    // Where the document is open in one client's worker: its id there and the client's generation that
    // issued it (0 and -1 before it was first opened there).
    struct WorkerSlot {
        qint32 Id = 0;
        int Generation = -1;
    };

    // Only PdfWorkerClient's opens create documents.
    RemotePdfDocument(std::shared_ptr<PdfWorkerClient> client, std::shared_ptr<PdfWorkerClient> longWork, QString path,
        std::optional<QString> password);

    [[nodiscard]] const QString &Path() const override { return m_path; }
    [[nodiscard]] const QString &WorkerPath() const override { return m_file.Path(); }
    [[nodiscard]] const std::optional<QString> &Password() const override { return m_password; }
    [[nodiscard]] int PageCount() const override;
    [[nodiscard]] std::vector<PdfPageSize> PageSizes() const override;
    [[nodiscard]] PdfDocumentInfo Info() const override;

    // For the clients: the document's place in the worker of client, one of its two clients.
    [[nodiscard]] WorkerSlot SlotIn(const PdfWorkerClient &client) const;
    // The id in the viewing worker and the viewing client's generation that issued it.
    [[nodiscard]] qint32 WorkerId() const;
    [[nodiscard]] int WorkerGeneration() const;
    // The client that shows its pages.
    [[nodiscard]] const std::shared_ptr<PdfWorkerClient> &ViewingClient() const { return m_client; }
    // True for both of its clients.
    [[nodiscard]] bool IsOpenedBy(const PdfWorkerClient &client) const
    {
        return m_client.get() == &client || m_longWork.get() == &client;
    }
    // An open reply from client's worker of generation; page sizes and information are the file's latest.
    void Apply(const PdfWorkerClient &client, Wire::OpenReply reply, int generation);
    // The marks of a marks reply, each with its page set to page; InvalidDataException "Invalid marks
    // from the PDF worker." for a text that is not a mark.
    [[nodiscard]] static std::vector<PdfMark> MarksFromJson(const std::vector<QString> &marks, int page);
    // The fields of a fields reply; InvalidDataException "Invalid form fields from the PDF worker." for a
    // text that is not their list.
    [[nodiscard]] static std::vector<PdfFormField> FormFieldsFromJson(const QString &json);

    [[nodiscard]] QCoro::Task<QByteArray> RenderAsync(
        int page, int width, int height, int quarterTurns, std::stop_token stop = {}) override;
    // The page drawn straight into one of the client's render slots, which the image holds: no copy.
    [[nodiscard]] QCoro::Task<QImage> RenderImageAsync(
        int page, int width, int height, int quarterTurns, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<QString> GetTextAsync(int page, std::stop_token stop = {}) override;
    // The pages split into spans read at once by the long-work worker and extra workers (PageSpanFanOut).
    [[nodiscard]] QCoro::Task<std::vector<QString>> GetDocumentTextAsync(std::stop_token stop = {}) override;
    // As GetDocumentTextAsync, the pages split into spans searched at once; the long-work worker takes
    // part, keeping its pages' texts for the next search.
    [[nodiscard]] QCoro::Task<PdfSearchResult> SearchAsync(
        QString query, bool matchCase, std::stop_token stop = {}) override;
    // Tells progress as each span's hits join those before it, all spans but the last.
    [[nodiscard]] QCoro::Task<PdfSearchResult> SearchProgressivelyAsync(
        QString query, bool matchCase, SearchProgress progress, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<PdfSearchResult> SearchPagesAsync(
        QString query, bool matchCase, PdfSearchPages pages, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<std::vector<PdfOutlineItem>> GetOutlineAsync(std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<PdfPageText> GetPageCharactersAsync(int page, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<std::vector<PdfMark>> GetMarksAsync(int page, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<std::vector<PdfFormField>> GetFormFieldsAsync(
        std::optional<int> page = std::nullopt, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<PdfPageGeometry> GetPageGeometryAsync(int page, std::stop_token stop = {}) override;

    [[nodiscard]] QCoro::Task<QStringList> ExportImagesAsync(
        creation::PdfImageExportRequest request, QString folder, QString stem, std::stop_token stop = {}) override;

    [[nodiscard]] QCoro::Task<QString> RunToolTextAsync(
        QString name, QString argumentsJson, std::stop_token stop = {}) override;

    // Closes the document in each worker that knows it (nothing is sent to a worker that is gone), and ends
    // the viewing worker the document owns.
    [[nodiscard]] QCoro::Task<> DisposeAsync() override;

private:
    // The pages' hits on worker (this document's viewing or long-work worker), stopped between pages
    // (never in a page: that would end the worker).
    [[nodiscard]] QCoro::Task<PdfSearchResult> SearchOnAsync(
        PdfWorkerClient &worker, QString query, bool matchCase, PdfSearchPages pages, std::stop_token stop);
    // On the long-work worker: the pages' text, stopped between pages.
    [[nodiscard]] QCoro::Task<std::vector<QString>> SpanTextAsync(PdfSearchPages pages, std::stop_token stop);
    [[nodiscard]] WorkerSlot &SlotOf(const PdfWorkerClient &client);
    [[nodiscard]] QCoro::Task<> CloseInAsync(std::shared_ptr<PdfWorkerClient> client);

    std::shared_ptr<PdfWorkerClient> m_client; // shows the pages
    std::shared_ptr<PdfWorkerClient> m_longWork; // may be m_client
    const QString m_path;
    const HeldFile m_file;
    const std::optional<QString> m_password;

    mutable std::mutex m_mutex; // the fields below are written by the clients on pool threads
    WorkerSlot m_viewingSlot;
    WorkerSlot m_longWorkSlot; // unused when both clients are one
    std::vector<PdfPageSize> m_pageSizes;
    PdfDocumentInfo m_info;
};

} // namespace quorin::pdfengine::worker
