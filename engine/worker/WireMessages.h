#pragma once

// Every message between the application and its document worker, each declared once: its opcode, its
// fields in wire order, its reply and how long the client waits for that reply. The writers and readers
// of both ends are made from these declarations (WireCodec); the host serves each request with its
// engine call (PdfWorkerHost) and the client sends it from the method that needs it (PdfWorkerClient,
// RemotePdfDocument). Adding a request is a declaration here, listed in Requests, plus those two.
//
// A request is its opcode byte and its fields; a reply is a status byte and, on success, the reply's
// fields (PdfWorkerProtocol). Page numbers are zero-based; Document is the document's id in the worker,
// which the client fills in for the worker that receives the request.

#include "engine/PdfDocument.h"
#include "engine/PdfDocumentInfo.h"
#include "engine/PdfOutlineItem.h"
#include "engine/PdfPageGeometry.h"
#include "engine/PdfPagePlan.h"
#include "engine/PdfPageSize.h"
#include "engine/PdfPageText.h"
#include "engine/PdfSearchResult.h"
#include "engine/creation/PdfCreateRequest.h"
#include "engine/creation/PdfImageExportRequest.h"
#include "engine/edits/PdfPageEdit.h"
#include "engine/worker/PdfWorkerPending.h"
#include "engine/worker/PdfWorkerProtocol.h"
#include "engine/worker/WireCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

class QIODevice;

namespace quorin::pdfengine::worker::Wire {

// Which of the client's deadlines (PdfWorkerDeadlines) bounds a request's exchange.
enum class Wait {
    Open,
    Page,
    Search,
    Production,
};

inline constexpr int MaxPages = 16777216; // far above any real document; bounds a broken reply
inline constexpr int MaxSearchHits = PdfDocument::MaxSearchHits;
inline constexpr int MaxSearchRects = 100000;
inline constexpr int MaxComposedPages = PdfDocument::MaxComposedPages;
inline constexpr int MaxSources = MaxComposedPages;
inline constexpr int MaxCreateImages = 10000;
inline constexpr int MaxCharacters = std::numeric_limits<qint32>::max(); // bounded by the text, see Valid

// --- Fields with a wire form of their own.

// A page's BGRA pixels as a byte block. A reader that knows the size it asked for sets Expected and
// refuses any other; the pixels land in memory made present in one step.
struct PixelBlock {
    QByteArray Bytes;
    qint64 Expected = -1; // read side only; -1: any size a block can have

    // Uninitialised memory for bytes of pixels, present at once.
    [[nodiscard]] static QByteArray Fresh(qint64 bytes);
};

// A new PDF as a byte block. A reader given Output copies it there piece by piece instead of keeping it,
// and reads it whole even after a failed write (WriteFailure), so that the worker stays in step.
struct DocumentBytes {
    QByteArray Bytes;
    QIODevice *Output = nullptr; // read side only
    std::optional<QString> WriteFailure;
};

template<>
struct Codec<PixelBlock> {
    static void Write(WireWriter &writer, const PixelBlock &pixels);
    static void Read(In &in, PixelBlock &pixels);
};

template<>
struct Codec<DocumentBytes> {
    static void Write(WireWriter &writer, const DocumentBytes &document);
    static void Read(In &in, DocumentBytes &document);
};

// Edits keep the format of PdfEditWire: a kind byte, the pages and the kind's fields per edit.
template<>
struct Codec<std::vector<PdfPageEdit>> {
    static void Write(WireWriter &writer, const std::vector<PdfPageEdit> &edits);
    static void Read(In &in, std::vector<PdfPageEdit> &edits);
};

// Left, bottom, right, top as float32, for the many character boxes of a page.
struct Float32Rect {
    static void Write(WireWriter &writer, const PdfRect &rect);
    static void Read(In &in, PdfRect &rect);
};

template<>
struct Kinds<creation::PdfCreateRequest> {
    static QString Unknown(int kind) { return QStringLiteral("Unknown create request %1.").arg(kind); }
};

// --- The engine's records as they travel.

template<>
struct Layout<PdfRect> {
    static void Fields(auto &r, auto &visit) { visit(r.Left, r.Bottom, r.Right, r.Top); }
};
template<>
struct Layout<PdfPageSize> {
    static void Fields(auto &s, auto &visit) { visit(s.Width, s.Height); }
};
template<>
struct Layout<PdfDocumentInfo> {
    static void Fields(auto &i, auto &visit)
    {
        visit(i.Title, i.Author, i.Subject, i.Keywords, i.Creator, i.Producer, i.CreationDate, i.ModificationDate,
            i.Version, i.IsEncrypted, i.CanPrint, i.CanCopy, i.CanModify, i.SignatureCount, i.HasForm);
    }
};
template<>
struct Layout<PdfOutlineItem> {
    static void Fields(auto &item, auto &visit)
    {
        visit(item.Title, item.PageIndex, View<Bounded<PdfWorkerProtocol::MaxOutlineItems>>(item.Children));
    }
};
template<>
struct Layout<PdfSearchHit> {
    static void Fields(auto &hit, auto &visit) { visit(hit.Page, View<Bounded<MaxSearchRects>>(hit.Rects)); }
};
template<>
struct Layout<PdfPagePlan> {
    static void Fields(auto &p, auto &visit) { visit(p.Source, p.Page, p.QuarterTurns, p.BlankWidth, p.BlankHeight); }
};
template<>
struct Layout<PdfPageGeometry> {
    static void Fields(auto &g, auto &visit) { visit(g.Turns, g.Left, g.Bottom, g.Width, g.Height); }
};
template<>
struct Layout<creation::PdfImageExportRequest> {
    static void Fields(auto &r, auto &visit)
    {
        visit(View<Bounded<PdfWorkerProtocol::MaxImagePages>>(r.Pages), View<Clamped<3>>(r.Format), r.Dpi, r.Quality);
    }
};
template<>
struct Layout<creation::BlankPdfRequest> {
    static void Fields(auto &r, auto &visit) { visit(r.Width, r.Height, r.Pages); }
};
template<>
struct Layout<creation::ImagesPdfRequest> {
    static void Fields(auto &r, auto &visit)
    {
        visit(View<Bounded<MaxCreateImages>>(r.Images), r.PaperWidth, r.PaperHeight, r.Margin);
    }
};
template<>
struct Layout<creation::TextPdfRequest> {
    static void Fields(auto &r, auto &visit)
    {
        visit(r.Text, r.Markdown, r.PageWidth, r.PageHeight, r.Margin, r.FontSize, r.Title);
    }
};
template<>
struct Layout<creation::OfficePdfRequest> {
    static void Fields(auto &r, auto &visit) { visit(r.Path, r.PageWidth, r.PageHeight); }
};
template<>
struct Layout<PdfWorkerPending::ProtectRequest> {
    static void Fields(auto &r, auto &visit)
    {
        visit(r.Input, View<EmptyIsNone>(r.InputPassword), r.Output, r.UserPassword, r.OwnerPassword, View<Clamped<2>>(r.Print),
            r.AllowCopy, r.AllowEdit, r.AllowComments, r.AllowForms, r.AllowAssemble);
    }
};
template<>
struct Layout<PdfWorkerPending::CompressRequest> {
    static void Fields(auto &r, auto &visit)
    {
        visit(r.Input, View<EmptyIsNone>(r.InputPassword), r.Output, View<Clamped<3>>(r.Level), r.RemoveMetadata);
    }
};

// --- Replies.

// What a failed request answers after its status byte: the PdfError code (0 for other failures) and
// the message for the user.
struct ErrorReply {
    qint32 Code = 0;
    QString Message;
    static void Fields(auto &r, auto &visit) { visit(r.Code, r.Message); }
};

// Nothing beyond the status byte.
struct EmptyReply {
    static void Fields(auto &, auto &) { }
};

struct OpenReply {
    qint32 Id = 0;
    std::vector<PdfPageSize> Sizes;
    PdfDocumentInfo Info;
    static void Fields(auto &r, auto &visit) { visit(r.Id, View<Bounded<MaxPages>>(r.Sizes), r.Info); }
};

// The pixels through the pipe.
struct RenderReply {
    PixelBlock Pixels;
    static void Fields(auto &r, auto &visit) { visit(r.Pixels); }
};

// Pixels drawn into the client's render slot: only their byte count travels.
struct RenderSharedReply {
    qint32 Bytes = 0;
    static void Fields(auto &r, auto &visit) { visit(r.Bytes); }
};

struct TextReply {
    QString Text;
    static void Fields(auto &r, auto &visit) { visit(r.Text); }
};

struct SearchReply {
    PdfSearchResult Result;
    static void Fields(auto &r, auto &visit) { visit(r.Result.Truncated, View<Bounded<MaxSearchHits>>(r.Result.Hits)); }
};

struct OutlineReply {
    static inline const QString Invalid = QStringLiteral("Invalid outline from the PDF worker.");
    std::vector<PdfOutlineItem> Items;
    static void Fields(auto &r, auto &visit) { visit(View<Bounded<PdfWorkerProtocol::MaxOutlineItems>>(r.Items)); }
};

// At most one box per UTF-16 unit of the text.
struct PageTextReply {
    PdfPageText Text;
    static void Fields(auto &r, auto &visit) { visit(r.Text.Text, View<Bounded<MaxCharacters, Float32Rect>>(r.Text.Boxes)); }
    [[nodiscard]] bool Valid() const { return Text.Boxes.size() <= static_cast<size_t>(Text.Text.size()); }
};

// Each mark as its JSON.
struct MarksReply {
    static inline const QString Invalid = QStringLiteral("Invalid marks from the PDF worker.");
    std::vector<QString> Marks;
    static void Fields(auto &r, auto &visit) { visit(View<Bounded<PdfWorkerProtocol::MaxMarks>>(r.Marks)); }
};

struct GeometryReply {
    PdfPageGeometry Geometry;
    static void Fields(auto &r, auto &visit) { visit(r.Geometry); }
};

// The form fields' JSON list; empty for none.
struct FieldsReply {
    QString Json;
    static void Fields(auto &r, auto &visit) { visit(r.Json); }
};

// A composed or created document.
struct DocumentReply {
    qint32 PageCount = 0;
    DocumentBytes Pdf;
    static void Fields(auto &r, auto &visit) { visit(r.PageCount, r.Pdf); }
    [[nodiscard]] bool Valid() const { return PageCount >= 0; }
};

// The size of the written file.
struct CompressReply {
    qint64 Bytes = 0;
    static void Fields(auto &r, auto &visit) { visit(r.Bytes); }
};

// The files written, in page order.
struct PathsReply {
    QStringList Paths;
    static void Fields(auto &r, auto &visit) { visit(View<Bounded<PdfWorkerProtocol::MaxImagePages>>(r.Paths)); }
};

// --- Requests.

// Opens a file; the reply's id names the document from then on, never reused while the worker runs.
struct OpenRequest {
    static constexpr quint8 Opcode = PdfWorkerProtocol::OpOpen;
    static constexpr Wait Deadline = Wait::Open;
    using Reply = OpenReply;
    QString Path;
    std::optional<QString> Password;
    static void Fields(auto &r, auto &visit) { visit(r.Path, r.Password); }
};

// Width x height BGRA pixels of a page turned by quarter turns (a negative count turns back).
struct RenderRequest {
    static constexpr quint8 Opcode = PdfWorkerProtocol::OpRender;
    static constexpr Wait Deadline = Wait::Page;
    using Reply = RenderReply;
    qint32 Document = 0;
    qint32 Page = 0;
    qint32 Width = 0;
    qint32 Height = 0;
    qint32 QuarterTurns = 0;
    static void Fields(auto &r, auto &visit) { visit(r.Document, r.Page, r.Width, r.Height, r.QuarterTurns); }
};

// A render drawn into the client's slot of that descriptor and number, which the client has grown to
// the page's size; only after a shared render memory.
struct RenderSharedRequest {
    static constexpr quint8 Opcode = PdfWorkerProtocol::OpRenderShared;
    static constexpr Wait Deadline = Wait::Page;
    using Reply = RenderSharedReply;
    qint32 Document = 0;
    qint32 Page = 0;
    qint32 Width = 0;
    qint32 Height = 0;
    qint32 QuarterTurns = 0;
    qint32 Descriptor = -1;
    qint64 Slot = 0;
    static void Fields(auto &r, auto &visit)
    {
        visit(r.Document, r.Page, r.Width, r.Height, r.QuarterTurns, r.Descriptor, r.Slot);
    }
};

struct TextRequest {
    static constexpr quint8 Opcode = PdfWorkerProtocol::OpText;
    static constexpr Wait Deadline = Wait::Page;
    using Reply = TextReply;
    qint32 Document = 0;
    qint32 Page = 0;
    static void Fields(auto &r, auto &visit) { visit(r.Document, r.Page); }
};

// A search of the pages FirstPage to LastPage (a negative LastPage: to the end); a cancel byte stops it
// between pages (PdfWorkerProtocol::OpCancel).
struct SearchRequest {
    static constexpr quint8 Opcode = PdfWorkerProtocol::OpSearch;
    static constexpr Wait Deadline = Wait::Search;
    using Reply = SearchReply;
    qint32 Document = 0;
    QString Query;
    bool MatchCase = false;
    qint32 FirstPage = 0;
    qint32 LastPage = -1;
    static void Fields(auto &r, auto &visit) { visit(r.Document, r.Query, r.MatchCase, r.FirstPage, r.LastPage); }
};

// An id that is not open is no error.
struct CloseRequest {
    static constexpr quint8 Opcode = PdfWorkerProtocol::OpClose;
    static constexpr Wait Deadline = Wait::Page;
    using Reply = EmptyReply;
    qint32 Document = 0;
    static void Fields(auto &r, auto &visit) { visit(r.Document); }
};

struct OutlineRequest {
    static constexpr quint8 Opcode = PdfWorkerProtocol::OpOutline;
    static constexpr Wait Deadline = Wait::Page;
    using Reply = OutlineReply;
    qint32 Document = 0;
    static void Fields(auto &r, auto &visit) { visit(r.Document); }
};

// The page's text with one box per character.
struct PageTextRequest {
    static constexpr quint8 Opcode = PdfWorkerProtocol::OpPageText;
    static constexpr Wait Deadline = Wait::Page;
    using Reply = PageTextReply;
    qint32 Document = 0;
    qint32 Page = 0;
    static void Fields(auto &r, auto &visit) { visit(r.Document, r.Page); }
};

// A new document from pages of open documents (Sources are their ids; a plan entry's Source indexes
// them), with edits applied.
struct ComposeRequest {
    static constexpr quint8 Opcode = PdfWorkerProtocol::OpCompose;
    static constexpr Wait Deadline = Wait::Production;
    using Reply = DocumentReply;
    std::vector<qint32> Sources;
    std::vector<PdfPagePlan> Plan;
    std::vector<PdfPageEdit> Edits;
    static void Fields(auto &r, auto &visit)
    {
        visit(View<Bounded<MaxSources>>(r.Sources), View<Bounded<MaxComposedPages>>(r.Plan), r.Edits);
    }
};

struct CreateRequest {
    static constexpr quint8 Opcode = PdfWorkerProtocol::OpCreate;
    static constexpr Wait Deadline = Wait::Production;
    using Reply = DocumentReply;
    creation::PdfCreateRequest Request;
    static void Fields(auto &r, auto &visit) { visit(r.Request); }
};

struct MarksRequest {
    static constexpr quint8 Opcode = PdfWorkerProtocol::OpMarks;
    static constexpr Wait Deadline = Wait::Page;
    using Reply = MarksReply;
    qint32 Document = 0;
    qint32 Page = 0;
    static void Fields(auto &r, auto &visit) { visit(r.Document, r.Page); }
};

struct GeometryRequest {
    static constexpr quint8 Opcode = PdfWorkerProtocol::OpGeometry;
    static constexpr Wait Deadline = Wait::Page;
    using Reply = GeometryReply;
    qint32 Document = 0;
    qint32 Page = 0;
    static void Fields(auto &r, auto &visit) { visit(r.Document, r.Page); }
};

// A negative page asks for the fields of every page.
struct FieldsRequest {
    static constexpr quint8 Opcode = PdfWorkerProtocol::OpFields;
    static constexpr Wait Deadline = Wait::Page;
    using Reply = FieldsReply;
    qint32 Document = 0;
    qint32 Page = 0;
    static void Fields(auto &r, auto &visit) { visit(r.Document, r.Page); }
};

struct ProtectRequest {
    static constexpr quint8 Opcode = PdfWorkerProtocol::OpProtect;
    static constexpr Wait Deadline = Wait::Production;
    using Reply = EmptyReply;
    PdfWorkerPending::ProtectRequest Request;
    static void Fields(auto &r, auto &visit) { visit(r.Request); }
};

struct UnprotectRequest {
    static constexpr quint8 Opcode = PdfWorkerProtocol::OpUnprotect;
    static constexpr Wait Deadline = Wait::Production;
    using Reply = EmptyReply;
    QString Input;
    QString Password;
    QString Output;
    static void Fields(auto &r, auto &visit) { visit(r.Input, r.Password, r.Output); }
};

struct CompressRequest {
    static constexpr quint8 Opcode = PdfWorkerProtocol::OpCompress;
    static constexpr Wait Deadline = Wait::Production;
    using Reply = CompressReply;
    PdfWorkerPending::CompressRequest Request;
    static void Fields(auto &r, auto &visit) { visit(r.Request); }
};

struct ExportImagesRequest {
    static constexpr quint8 Opcode = PdfWorkerProtocol::OpExportImages;
    static constexpr Wait Deadline = Wait::Production;
    using Reply = PathsReply;
    qint32 Document = 0;
    creation::PdfImageExportRequest Request;
    QString Folder;
    QString Stem;
    static void Fields(auto &r, auto &visit) { visit(r.Document, r.Request, r.Folder, r.Stem); }
};

// A named tool (PdfTools) on a document, or on none when Document is 0; its result is JSON text, read
// whole before it is parsed.
struct ToolRequest {
    static constexpr quint8 Opcode = PdfWorkerProtocol::OpTool;
    static constexpr Wait Deadline = Wait::Production;
    using Reply = TextReply;
    qint32 Document = 0;
    QString Name;
    QString Arguments;
    static void Fields(auto &r, auto &visit) { visit(r.Document, r.Name, r.Arguments); }
};

// The first of the client's render slots, which the worker maps at once; RenderSharedRequest may
// follow from then on.
struct ShareRenderMemoryRequest {
    static constexpr quint8 Opcode = PdfWorkerProtocol::OpShareRenderMemory;
    static constexpr Wait Deadline = Wait::Page;
    using Reply = EmptyReply;
    qint64 Process = 0;
    qint32 Descriptor = -1;
    qint64 Slot = 0;
    static void Fields(auto &r, auto &visit) { visit(r.Process, r.Descriptor, r.Slot); }
};

// Every request with a reply; the host refuses any other opcode.
using Requests = std::tuple<OpenRequest, RenderRequest, RenderSharedRequest, TextRequest, SearchRequest, CloseRequest,
    OutlineRequest, PageTextRequest, ComposeRequest, CreateRequest, MarksRequest, GeometryRequest, FieldsRequest,
    ProtectRequest, UnprotectRequest, CompressRequest, ExportImagesRequest, ToolRequest, ShareRenderMemoryRequest>;

template<typename T>
concept Request = requires {
    { T::Opcode } -> std::convertible_to<quint8>;
    { T::Deadline } -> std::convertible_to<Wait>;
    typename T::Reply;
} && Record<T> && Record<typename T::Reply>;

// A request that names an open document in its Document field.
template<typename T>
concept DocumentRequest = Request<T> && requires(T &request) { request.Document = qint32 {}; };

// The sentence a malformed reply is refused with.
template<typename Reply>
[[nodiscard]] QString InvalidReply()
{
    if constexpr (requires { Reply::Invalid; }) {
        return Reply::Invalid;
    } else {
        return QStringLiteral("Invalid reply from the PDF worker.");
    }
}

inline const QString InvalidRequest = QStringLiteral("Invalid count in a worker request.");

// The opcode, then the fields.
template<Request T>
void WriteRequest(WireWriter &writer, const T &request)
{
    writer.WriteByte(T::Opcode);
    Write(writer, request);
}

// The fields after the opcode.
template<Request T>
[[nodiscard]] T ReadRequest(WireReader &reader)
{
    return Read<T>(reader, InvalidRequest);
}

template<typename Reply>
void ReadReplyInto(WireReader &reader, Reply &reply)
{
    ReadInto(reader, reply, InvalidReply<Reply>());
}

template<typename Reply>
[[nodiscard]] Reply ReadReply(WireReader &reader)
{
    return Read<Reply>(reader, InvalidReply<Reply>());
}

// Calls visit with std::type_identity<R> for every request R in Requests, in their order.
template<typename Visit>
constexpr void ForEachRequest(Visit &&visit)
{
    [&visit]<size_t... I>(std::index_sequence<I...>) {
        (visit(std::type_identity<std::tuple_element_t<I, Requests>> {}), ...);
    }(std::make_index_sequence<std::tuple_size_v<Requests>> {});
}

// The deadline of the request with opcode; a page's for any other.
[[nodiscard]] constexpr Wait DeadlineOf(quint8 opcode)
{
    Wait wait = Wait::Page;
    ForEachRequest([opcode, &wait]<typename R>(std::type_identity<R>) {
        if (opcode == R::Opcode) {
            wait = R::Deadline;
        }
    });
    return wait;
}

} // namespace quorin::pdfengine::worker::Wire
