#include "engine/worker/RemotePdfDocument.h"

#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/forms/PdfFormJson.h"
#include "engine/worker/PdfEditWire.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerProtocol.h"
#include "engine/worker/WireFormat.h"

namespace quorin::pdfengine::worker {

namespace {

using namespace PdfWorkerProtocol;

core::InvalidDataException InvalidReply()
{
    return core::InvalidDataException(QStringLiteral("Invalid reply from the PDF worker."));
}

// A count from a reply in 0 to maximum.
int ReplyCount(WireReader &reader, int maximum, const QString &message)
{
    const qint32 count = reader.ReadInt32();
    if (count < 0 || count > maximum) {
        throw core::InvalidDataException(message);
    }
    return count;
}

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

PdfSearchResult ReadSearch(WireReader &reader)
{
    PdfSearchResult result;
    result.Truncated = reader.ReadBool();
    const int hits
        = ReplyCount(reader, PdfDocument::MaxSearchHits, QStringLiteral("Invalid reply from the PDF worker."));
    result.Hits.reserve(static_cast<size_t>(hits));
    for (int i = 0; i < hits; ++i) {
        PdfSearchHit hit;
        hit.Page = reader.ReadInt32();
        const int rects = ReplyCount(
            reader, RemotePdfDocument::MaxSearchRects, QStringLiteral("Invalid reply from the PDF worker."));
        for (int r = 0; r < rects; ++r) {
            hit.Rects.push_back(PdfEditWire::ReadRect(reader));
        }
        result.Hits.push_back(std::move(hit));
    }
    return result;
}

PdfPageText ReadPageCharacters(WireReader &reader)
{
    PdfPageText text;
    text.Text = reader.ReadString();
    const qint32 boxes = reader.ReadInt32();
    if (boxes < 0 || boxes > text.Text.size()) { // one box per UTF-16 unit at most
        throw InvalidReply();
    }
    text.Boxes.reserve(static_cast<size_t>(boxes));
    for (qint32 i = 0; i < boxes; ++i) {
        PdfRect box;
        box.Left = reader.ReadFloat32();
        box.Bottom = reader.ReadFloat32();
        box.Right = reader.ReadFloat32();
        box.Top = reader.ReadFloat32();
        text.Boxes.push_back(box);
    }
    return text;
}

} // namespace

RemotePdfDocument::RemotePdfDocument(
    std::shared_ptr<PdfWorkerClient> client, QString path, std::optional<QString> password)
    : m_client(std::move(client))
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
    return m_workerId;
}

int RemotePdfDocument::WorkerGeneration() const
{
    const std::lock_guard lock(m_mutex);
    return m_workerGeneration;
}

void RemotePdfDocument::Apply(OpenReply reply, int generation)
{
    const std::lock_guard lock(m_mutex);
    m_workerId = reply.Id;
    m_workerGeneration = generation;
    m_pageSizes = std::move(reply.Sizes);
    m_info = std::move(reply.Info);
}

RemotePdfDocument::OpenReply RemotePdfDocument::ReadOpenReply(WireReader &reader)
{
    OpenReply reply;
    reply.Id = reader.ReadInt32();
    const qint32 pages = reader.ReadInt32();
    if (pages < 0 || pages > MaxPages) {
        throw InvalidReply();
    }
    for (qint32 i = 0; i < pages; ++i) { // grows with what arrives, not with the announced count
        const double width = reader.ReadFloat64();
        const double height = reader.ReadFloat64();
        reply.Sizes.push_back(PdfPageSize{width, height});
    }
    PdfDocumentInfo &info = reply.Info;
    for (QString *text : {&info.Title, &info.Author, &info.Subject, &info.Keywords, &info.Creator, &info.Producer,
             &info.CreationDate, &info.ModificationDate, &info.Version}) {
        *text = reader.ReadString();
    }
    info.IsEncrypted = reader.ReadBool();
    info.CanPrint = reader.ReadBool();
    info.CanCopy = reader.ReadBool();
    info.CanModify = reader.ReadBool();
    info.SignatureCount = reader.ReadInt32();
    info.HasForm = reader.ReadBool();
    return reply;
}

std::vector<PdfOutlineItem> RemotePdfDocument::ReadOutline(WireReader &reader, int depth)
{
    const QString invalid = QStringLiteral("Invalid outline from the PDF worker.");
    const int count = ReplyCount(reader, MaxOutlineItems, invalid);
    if (depth > MaxOutlineDepth) {
        throw core::InvalidDataException(invalid);
    }
    std::vector<PdfOutlineItem> items;
    items.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        PdfOutlineItem item;
        item.Title = reader.ReadString();
        item.PageIndex = reader.ReadInt32();
        item.Children = ReadOutline(reader, depth + 1);
        items.push_back(std::move(item));
    }
    return items;
}

QCoro::Task<QByteArray> RemotePdfDocument::RenderAsync(
    int page, int width, int height, int quarterTurns, std::stop_token stop)
{
    PdfWorkerClient::WriteStep write = [page, width, height, quarterTurns](WireWriter &writer, qint32 id) {
        writer.WriteByte(OpRender);
        writer.WriteInt32(id);
        writer.WriteInt32(page);
        writer.WriteInt32(width);
        writer.WriteInt32(height);
        writer.WriteInt32(quarterTurns);
    };
    PdfWorkerClient::ReadStep<QByteArray> read = [width, height](WireReader &reader) {
        const qint64 expected = qint64(width) * height * 4;
        if (reader.ReadInt32() != expected) { // a refused size is an error reply, never a short block
            throw InvalidReply();
        }
        QByteArray pixels(expected, Qt::Uninitialized);
        reader.ReadRaw(pixels.data(), pixels.size());
        return pixels;
    };
    co_return co_await m_client->RequestAsync(shared_from_this(), std::move(write), std::move(read), stop);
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
    co_return co_await m_client->RequestAsync(
        shared_from_this(), std::move(write), PdfWorkerClient::ReadStep<PdfSearchResult>(ReadSearch), stop);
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
        PdfWorkerClient::ReadStep<PdfPageText>(ReadPageCharacters), stop);
}

QCoro::Task<std::vector<PdfMark>> RemotePdfDocument::GetMarksAsync(int page, std::stop_token stop)
{
    PdfWorkerClient::ReadStep<std::vector<PdfMark>> read = [page](WireReader &reader) {
        const int count = ReplyCount(reader, MaxMarks, QStringLiteral("Invalid marks from the PDF worker."));
        std::vector<PdfMark> marks;
        for (int i = 0; i < count; ++i) {
            marks.push_back(PdfEditWire::ReadMark(reader.ReadString(), page));
        }
        return marks;
    };
    co_return co_await m_client->RequestAsync(shared_from_this(), PageRequest(OpMarks, page), std::move(read), stop);
}

QCoro::Task<std::vector<PdfFormField>> RemotePdfDocument::GetFormFieldsAsync(std::optional<int> page,
                                                                            std::stop_token stop)
{
    PdfWorkerClient::ReadStep<std::vector<PdfFormField>> read = [](WireReader &reader) {
        const QString json = reader.ReadString();
        try {
            return json.isEmpty() ? std::vector<PdfFormField>() : PdfFormJson::ListFromJson(json);
        } catch (const core::InvalidDataException &) {
            throw core::InvalidDataException(QStringLiteral("Invalid form fields from the PDF worker."));
        }
    };
    // The worker reads a negative page as every page.
    co_return co_await m_client->RequestAsync(
        shared_from_this(), PageRequest(OpFields, page.value_or(-1)), std::move(read), stop);
}

QCoro::Task<PdfPageGeometry> RemotePdfDocument::GetPageGeometryAsync(int page, std::stop_token stop)
{
    PdfWorkerClient::ReadStep<PdfPageGeometry> read = [](WireReader &reader) {
        PdfPageGeometry geometry;
        geometry.Turns = reader.ReadInt32() & 3;
        geometry.Left = reader.ReadFloat64();
        geometry.Bottom = reader.ReadFloat64();
        geometry.Width = reader.ReadFloat64();
        geometry.Height = reader.ReadFloat64();
        return geometry;
    };
    co_return co_await m_client->RequestAsync(shared_from_this(), PageRequest(OpGeometry, page), std::move(read), stop);
}

QCoro::Task<> RemotePdfDocument::DisposeAsync()
{
    if (WorkerGeneration() != m_client->Generation()) {
        co_return; // the worker that knew this document is gone, or it was never
                   // opened
    }
    PdfWorkerClient::ReadStep<bool> read = [](WireReader &) { return true; };
    try {
        (void)co_await m_client->RequestAsync(shared_from_this(), DocumentRequest(OpClose), std::move(read), {});
    } catch (const PdfException &) {
    } catch (const PdfWorkerException &) {
    } catch (const core::ObjectDisposedException &) {
    }
}

} // namespace quorin::pdfengine::worker
