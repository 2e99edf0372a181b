#include "engine/worker/RemotePdfDocument.h"

#include "engine/PdfException.h"
#include "engine/worker/PageImage.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerProtocol.h"
#include "engine/worker/PdfWorkerReplies_p.h"
#include "engine/worker/RenderSlot.h"
#include "engine/worker/WireFormat.h"

#include <QSize>

#include <utility>

namespace quorin::pdfengine::worker {

namespace {

using namespace PdfWorkerProtocol;

PdfDocumentInfo ClosedDocumentInfo()
{
    PdfDocumentInfo info;
    info.CanPrint = true;
    info.CanCopy = true;
    info.CanModify = true;
    return info;
}

// Writes the opcode and the document's id; page requests add the page.
PdfWorkerClient::WriteStep DocumentRequest(quint8 opcode)
{
    return [opcode](WireWriter &writer, qint32 id) {
        writer.WriteByte(opcode);
        writer.WriteInt32(id);
    };
}

PdfWorkerClient::WriteStep PageRequest(quint8 opcode, int page)
{
    return [opcode, page](WireWriter &writer, qint32 id) {
        writer.WriteByte(opcode);
        writer.WriteInt32(id);
        writer.WriteInt32(page);
    };
}

// A render request of client's; slot receives the render slot it takes, if any. Where the pixels arrive is
// decided inside the gate, for the worker that renders them.
PdfWorkerClient::WriteStep RenderRequest(PdfWorkerClient *client, std::shared_ptr<std::shared_ptr<RenderSlot>> slot,
    int page, QSize size, int quarterTurns)
{
    const int width = size.width();
    const int height = size.height();
    return [client, slot, page, width, height, quarterTurns](WireWriter &writer, qint32 id) {
        *slot = width > 0 && height > 0 ? client->RenderSlotFor(qint64(width) * height * 4) : nullptr;
        writer.WriteByte(*slot ? OpRenderShared : OpRender);
        writer.WriteInt32(id);
        writer.WriteInt32(page);
        writer.WriteInt32(width);
        writer.WriteInt32(height);
        writer.WriteInt32(quarterTurns);
        if (*slot) {
            writer.WriteInt32((*slot)->Memory->Descriptor());
            writer.WriteInt64((*slot)->Number);
        }
    };
}

} // namespace

RemotePdfDocument::RemotePdfDocument(std::shared_ptr<PdfWorkerClient> client,
    std::shared_ptr<PdfWorkerClient> longWork, QString path, std::optional<QString> password)
    : m_client(std::move(client))
    , m_longWork(std::move(longWork))
    , m_path(std::move(path))
    , m_password(std::move(password))
    , m_info(ClosedDocumentInfo())
{
}

int RemotePdfDocument::PageCount() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_pageSizes.size());
}

std::vector<PdfPageSize> RemotePdfDocument::PageSizes() const
{
    const std::lock_guard lock(m_mutex);
    return m_pageSizes;
}

PdfDocumentInfo RemotePdfDocument::Info() const
{
    const std::lock_guard lock(m_mutex);
    return m_info;
}

qint32 RemotePdfDocument::WorkerId() const
{
    const std::lock_guard lock(m_mutex);
    return m_viewingSlot.Id;
}

int RemotePdfDocument::WorkerGeneration() const
{
    const std::lock_guard lock(m_mutex);
    return m_viewingSlot.Generation;
}

RemotePdfDocument::WorkerSlot &RemotePdfDocument::SlotOf(const PdfWorkerClient &client)
{
    Q_ASSERT(IsOpenedBy(client));
    return &client == m_client.get() ? m_viewingSlot : m_longWorkSlot;
}

RemotePdfDocument::WorkerSlot RemotePdfDocument::SlotIn(const PdfWorkerClient &client) const
{
    Q_ASSERT(IsOpenedBy(client));
    const std::lock_guard lock(m_mutex);
    return &client == m_client.get() ? m_viewingSlot : m_longWorkSlot;
}

void RemotePdfDocument::Apply(const PdfWorkerClient &client, OpenReply reply, int generation)
{
    const std::lock_guard lock(m_mutex);
    SlotOf(client) = WorkerSlot {reply.Id, generation};
    m_pageSizes = std::move(reply.Sizes);
    m_info = std::move(reply.Info);
}

QCoro::Task<QByteArray> RemotePdfDocument::RenderAsync(
    int page, int width, int height, int quarterTurns, std::stop_token stop)
{
    auto slot = std::make_shared<std::shared_ptr<RenderSlot>>();
    PdfWorkerClient::ReadStep<QByteArray> read = [width, height, slot](WireReader &reader) {
        QByteArray pixels = PdfWorkerReplies::ReadPixels(reader, width, height, *slot ? (*slot)->Data : nullptr);
        slot->reset(); // copied: the slot waits for the next page
        return pixels;
    };
    co_return co_await m_client->RequestAsync(shared_from_this(),
        RenderRequest(m_client.get(), slot, page, QSize(width, height), quarterTurns), std::move(read), stop);
}

QCoro::Task<QImage> RemotePdfDocument::RenderImageAsync(
    int page, int width, int height, int quarterTurns, std::stop_token stop)
{
    auto slot = std::make_shared<std::shared_ptr<RenderSlot>>();
    PdfWorkerClient::ReadStep<QImage> read = [width, height, slot](WireReader &reader) {
        if (*slot && (*slot)->Keep) {
            // The worker drew into the slot: it becomes the image, which returns it to the pool when dropped.
            (void)PdfWorkerReplies::ReadPixelCount(reader, width, height);
            return PageImage::FromSlot(std::exchange(*slot, nullptr), width, height);
        }
        QImage image = PageImage::FromBgra(
            PdfWorkerReplies::ReadPixels(reader, width, height, *slot ? (*slot)->Data : nullptr), width, height);
        slot->reset();
        return image;
    };
    co_return co_await m_client->RequestAsync(shared_from_this(),
        RenderRequest(m_client.get(), slot, page, QSize(width, height), quarterTurns), std::move(read), stop);
}

QCoro::Task<QString> RemotePdfDocument::GetTextAsync(int page, std::stop_token stop)
{
    PdfWorkerClient::ReadStep<QString> read = [](WireReader &reader) { return reader.ReadString(); };
    co_return co_await m_client->RequestAsync(shared_from_this(), PageRequest(OpText, page), std::move(read), stop);
}

QCoro::Task<PdfSearchResult> RemotePdfDocument::SearchAsync(QString query, bool matchCase, std::stop_token stop)
{
    PdfWorkerClient::WriteStep write = [query, matchCase](WireWriter &writer, qint32 id) {
        writer.WriteByte(OpSearch);
        writer.WriteInt32(id);
        writer.WriteString(query);
        writer.WriteBool(matchCase);
    };
    // A whole-document search is long work: the pages in view keep rendering meanwhile.
    co_return co_await m_longWork->RequestAsync(shared_from_this(), std::move(write),
        PdfWorkerClient::ReadStep<PdfSearchResult>(PdfWorkerReplies::ReadSearch), stop);
}

QCoro::Task<std::vector<PdfOutlineItem>> RemotePdfDocument::GetOutlineAsync(std::stop_token stop)
{
    PdfWorkerClient::ReadStep<std::vector<PdfOutlineItem>> read
        = [](WireReader &reader) { return ReadOutline(reader, 0); };
    co_return co_await m_client->RequestAsync(shared_from_this(), DocumentRequest(OpOutline), std::move(read), stop);
}

QCoro::Task<PdfPageText> RemotePdfDocument::GetPageCharactersAsync(int page, std::stop_token stop)
{
    co_return co_await m_client->RequestAsync(shared_from_this(), PageRequest(OpPageText, page),
        PdfWorkerClient::ReadStep<PdfPageText>(PdfWorkerReplies::ReadPageCharacters), stop);
}

QCoro::Task<std::vector<PdfMark>> RemotePdfDocument::GetMarksAsync(int page, std::stop_token stop)
{
    PdfWorkerClient::ReadStep<std::vector<PdfMark>> read
        = [page](WireReader &reader) { return PdfWorkerReplies::ReadMarks(reader, page); };
    co_return co_await m_client->RequestAsync(shared_from_this(), PageRequest(OpMarks, page), std::move(read), stop);
}

QCoro::Task<std::vector<PdfFormField>> RemotePdfDocument::GetFormFieldsAsync(std::optional<int> page,
                                                                            std::stop_token stop)
{
    PdfWorkerClient::ReadStep<std::vector<PdfFormField>> read(PdfWorkerReplies::ReadFormFields);
    // The worker reads a negative page as every page.
    co_return co_await m_client->RequestAsync(
        shared_from_this(), PageRequest(OpFields, page.value_or(-1)), std::move(read), stop);
}

QCoro::Task<PdfPageGeometry> RemotePdfDocument::GetPageGeometryAsync(int page, std::stop_token stop)
{
    PdfWorkerClient::ReadStep<PdfPageGeometry> read(PdfWorkerReplies::ReadGeometry);
    co_return co_await m_client->RequestAsync(shared_from_this(), PageRequest(OpGeometry, page), std::move(read), stop);
}

QCoro::Task<> RemotePdfDocument::DisposeAsync()
{
    if (m_longWork != m_client) {
        co_await CloseInAsync(m_longWork);
        co_await m_client->DisposeAsync(); // the viewing worker is this document's alone
        co_return;
    }
    co_await CloseInAsync(m_client);
}

QCoro::Task<> RemotePdfDocument::CloseInAsync(std::shared_ptr<PdfWorkerClient> client)
{
    const WorkerSlot slot = SlotIn(*client);
    if (slot.Id == 0 || slot.Generation != client->Generation()) {
        co_return; // the worker that knew this document is gone, or it was never opened there
    }
    PdfWorkerClient::ReadStep<bool> read = [](WireReader &) { return true; };
    try {
        (void)co_await client->RequestAsync(shared_from_this(), DocumentRequest(OpClose), std::move(read), {});
    } catch (const PdfException &) {
    } catch (const PdfWorkerException &) {
    } catch (const core::ObjectDisposedException &) {
    }
}

} // namespace quorin::pdfengine::worker
