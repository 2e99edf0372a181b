/*
 * Carries a list of page edits as a count and then, for each edit, a kind byte, its pages and its
 * payload. The Layout specialisations name the fields of a payload once for both directions, while
 * marks, option lists and content edits have codecs of their own. Read passes each kind byte to
 * ReadEdit, whose table leads to the ReadKind of that type; this checks the number of pages,
 * decodes the payload and lets PlaceOn put the pages in. Kinds follow the order of PdfPageEdit, so
 * that order is part of the format.
 */
#include "engine/worker/PdfEditWire.h"

#include "engine/edits/PdfContentJson.h"
#include "engine/worker/WireFormat.h"
#include "engine/worker/WireMessages.h"

#include <utility>

namespace quorin::pdfengine::worker {

namespace PdfEditWire {
namespace {

// The kind byte of an edit is its place in PdfPageEdit, from 1.
template<typename Edit, size_t I = 0>
constexpr quint8 KindOf()
{
    // Steps through the alternatives until the type matches; the first gives 1, so 0 is never a
    // kind. A type that is not in the variant ends in a compile error.
    if constexpr (std::is_same_v<std::variant_alternative_t<I, PdfPageEdit>, Edit>) {
        return static_cast<quint8>(I + 1);
    } else {
        return KindOf<Edit, I + 1>();
    }
}

// Ties the named constants to the variant's order. Moving one of these four types, or appending a
// type without moving Content to the new end, stops the build.
static_assert(KindOf<PdfCropEdit>() == Crop && KindOf<PdfMarkEdit>() == Mark
    && KindOf<writing::PdfFieldCreateEdit>() == FieldCreate && KindOf<PdfContentEdit>() == Content
    && std::variant_size_v<PdfPageEdit> == Content);

// A mark travels as its JSON.
struct MarkJson;

// A field's choices travel as a list, empty for none; read back, a field always has its list.
struct OptionList;

} // namespace
} // namespace PdfEditWire

// The payload of each kind of edit, after its kind byte and its pages (which the list writes).
namespace Wire {

using namespace PdfEditWire;

template<>
struct Layout<PdfCropEdit> {
    // The order of the arguments is the order on the wire, so reordering them changes the format.
    static void Fields(auto &e, auto &visit) { visit(e.Left, e.Top, e.Right, e.Bottom, e.Auto, e.Padding); }
};
template<>
struct Layout<PdfResizeEdit> {
    static void Fields(auto &e, auto &visit) { visit(e.Width, e.Height); }
};
template<>
struct Layout<PdfTextStampEdit> {
    static void Fields(auto &e, auto &visit)
    {
        visit(e.Template, View<Number>(e.Position), e.FontSize, e.Color, e.Opacity, e.Margin, e.Rotation, e.StartNumber,
            e.FileName, e.Date);
    }
};
template<>
struct Layout<PdfAddTextEdit> {
    static void Fields(auto &e, auto &visit)
    {
        visit(e.Text, e.X, e.Y, e.FontSize, e.Color, View<Clamped<static_cast<int>(PdfFontFamily::Mono)>>(e.Font),
            e.Bold, e.Italic);
    }
};
template<>
struct Layout<PdfMarkEdit> {
    static void Fields(auto &e, auto &visit) { visit(View<MarkJson>(e.Mark)); }
};
template<>
struct Layout<PdfMarkDeleteEdit> {
    static void Fields(auto &e, auto &visit) { visit(e.Id); }
};
template<>
struct Layout<PdfMarkPlaceEdit> {
    static void Fields(auto &e, auto &visit) { visit(e.Id, e.Left, e.Bottom, e.Right, e.Top); }
};
template<>
struct Layout<PdfFieldValueEdit> {
    static void Fields(auto &e, auto &visit)
    {
        visit(e.AnnotIndex, View<Flagged>(e.Text), View<Flagged>(e.Checked), View<Flagged>(e.OptionIndex));
    }
};
template<>
struct Layout<PdfFlattenEdit> {
    // Nothing follows the pages: the kind byte and the page list already say everything.
    static void Fields(auto &, auto &) { }
};
// The spec has a layout of its own so that the create edit, the update edit and WriteSpec all put
// it down in the same way.
template<>
struct Layout<writing::PdfFieldSpec> {
    static void Fields(auto &s, auto &visit)
    {
        visit(s.Name, View<Clamped<static_cast<int>(writing::PdfFieldType::Signature)>>(s.Type), s.Page, s.Rect,
            s.Tooltip, s.Required, s.ReadOnly, s.Multiline, View<OptionList>(s.Options), s.Value, s.FontSize,
            s.ExportValue);
    }
};
template<>
struct Layout<writing::PdfFieldCreateEdit> {
    static void Fields(auto &e, auto &visit) { visit(e.Spec); }
};
template<>
struct Layout<writing::PdfFieldUpdateEdit> {
    static void Fields(auto &e, auto &visit) { visit(e.WidgetIndex, e.Spec); }
};
template<>
struct Layout<writing::PdfFieldDeleteEdit> {
    static void Fields(auto &e, auto &visit) { visit(e.WidgetIndex); }
};
template<>
struct Layout<PdfTextLayerEdit> {
    static void Fields(auto &e, auto &visit)
    {
        visit(View<BoundedBlock<static_cast<int>(PdfTextLayerEdit::MaxLayerBytes)>>(e.Layer));
    }
};
template<>
struct Layout<PdfRedactEdit> {
    static void Fields(auto &e, auto &visit) { visit(e.Fill, View<Bounded<MaxAreas>>(e.Areas)); }
};
template<>
struct Layout<PdfApplyRedactionsEdit> {
    static void Fields(auto &e, auto &visit) { visit(e.Fill); }
};
template<>
struct Layout<PdfRemoveHiddenEdit> {
    static void Fields(auto &, auto &) { }
};

template<typename T>
struct Codec<As<MarkJson, T>> {
    static void Write(WireWriter &writer, const As<MarkJson, T> &mark)
    {
        // The mark is held by pointer, and a null one has no JSON to send, so it is refused before
        // it is dereferenced.
        if (!mark.Value) {
            throw core::ArgumentNullException(QStringLiteral("edits"));
        }
        writer.WriteString(mark.Value->ToJson());
    }
    // The page comes from the edit's pages.
    static void Read(In &in, As<MarkJson, T> &mark)
    {
        // Page 0 only fills the place until PlaceOn sets the real one.
        mark.Value = std::make_shared<const PdfMark>(ReadMark(in.Reader.ReadString(), 0));
    }
};

template<typename T>
struct Codec<As<OptionList, T>> {
    static void Write(WireWriter &writer, const As<OptionList, T> &options)
    {
        // A missing list and an empty one look the same on the wire: both go out as an empty list.
        const QStringList list = options.Value.value_or(QStringList());
        Wire::Write(writer, View<Bounded<MaxOptions>>(list));
    }
    static void Read(In &in, As<OptionList, T> &options)
    {
        // The list is emplaced before anything is read into it, so a field without choices comes
        // back with an empty list and not with nullopt.
        auto list = View<Bounded<MaxOptions>>(options.Value.emplace());
        Codec<decltype(list)>::Read(in, list);
    }
};

// A content edit travels as its JSON; its page comes from the edit's pages.
template<>
struct Codec<PdfContentEdit> {
    static void Write(WireWriter &writer, const PdfContentEdit &edit)
    {
        writer.WriteString(PdfContentJson::ToJson(edit));
    }
    static void Read(In &in, PdfContentEdit &edit)
    {
        std::optional<PdfContentEdit> read = PdfContentJson::FromJson(in.Reader.ReadString());
        if (!read) {
            throw core::InvalidDataException(QStringLiteral("Invalid content edit."));
        }
        edit = std::move(*read);
    }
};

} // namespace Wire

namespace PdfEditWire {
namespace {

using core::InvalidDataException;

InvalidDataException UnknownEdit(int kind)
{
    return InvalidDataException(QStringLiteral("Unknown edit %1.").arg(kind));
}

// The two concepts sort edits by the members they have, so a new edit type with Pages or Page is
// placed without a branch of its own.
template<typename Edit>
concept OnPageList = requires(Edit &edit)
{
    edit.Pages = std::vector<int> {};
};

template<typename Edit>
concept OnOnePage = requires(Edit &edit)
{
    edit.Page = 0;
};

// Kinds that address any number of pages; every other addresses exactly one.
template<typename Edit>
constexpr bool TakesAnyPages = OnPageList<Edit> || std::is_same_v<Edit, PdfRemoveHiddenEdit>;

// Puts the read edit on its pages. A new field's spec names its own page, which wins.
template<typename Edit>
void PlaceOn(Edit &edit, std::vector<int> pages)
{
    if constexpr (OnPageList<Edit>) {
        edit.Pages = std::move(pages);
    } else if constexpr (OnOnePage<Edit>) {
        // For a kind outside TakesAnyPages, ReadKind has already made sure that the list holds
        // exactly one page, so front() has an element.
        edit.Page = pages.front();
    } else if constexpr (std::is_same_v<Edit, PdfMarkEdit>) {
        // The shared mark is const, so the page is set on a copy, which then replaces it.
        PdfMark mark = *edit.Mark;
        mark.Page = pages.front();
        edit.Mark = std::make_shared<const PdfMark>(std::move(mark));
    }
}

template<size_t I>
PdfPageEdit ReadKind(Wire::In &in, std::vector<int> pages)
{
    using Edit = std::variant_alternative_t<I, PdfPageEdit>;
    // An edit for a single page is refused with 0 or 2 pages before its payload is decoded. I + 1
    // turns the index back into the kind byte, so the message names the number that was sent.
    if (!TakesAnyPages<Edit> && pages.size() != 1) {
        throw UnknownEdit(static_cast<int>(I + 1));
    }
    // Value-initialised, because the payload does not carry every member: the pages, for one, are
    // filled in by PlaceOn afterwards.
    Edit edit {};
    Wire::Codec<Edit>::Read(in, edit);
    PlaceOn(edit, std::move(pages));
    return edit;
}

PdfPageEdit ReadEdit(Wire::In &in, quint8 kind, std::vector<int> pages)
{
    return [&]<size_t... I>(std::index_sequence<I...>)
    {
        using Reader = PdfPageEdit (*)(Wire::In &, std::vector<int>);
        // One reader for each alternative, in variant order and with one signature, so that a byte
        // known only at run time can choose a type fixed at compile time.
        constexpr Reader readers[] = {&ReadKind<I>...};
        // Must come before the lookup: kind 0 would give index -1, and a kind above the variant's
        // size would run past the table. Kind 1 calls readers[0].
        if (kind == 0 || kind > sizeof...(I)) {
            throw UnknownEdit(kind);
        }
        return readers[kind - 1](in, std::move(pages));
    }
    (std::make_index_sequence<std::variant_size_v<PdfPageEdit>> {});
}

} // namespace

void WritePages(WireWriter &writer, const std::vector<int> &pages)
{
    Wire::Write(writer, Wire::View<Wire::Bounded<MaxPages>>(pages));
}

void WriteSpec(WireWriter &writer, const writing::PdfFieldSpec &spec)
{
    Wire::Write(writer, spec);
}

PdfMark ReadMark(const QString &json, int page)
{
    std::optional<PdfMark> mark = PdfMark::FromJson(json);
    if (!mark) {
        throw InvalidDataException(QStringLiteral("Invalid mark in a worker request."));
    }
    // Whatever page the JSON gave is replaced by the caller's.
    mark->Page = page;
    return *mark;
}

void Write(WireWriter &writer, const std::vector<PdfPageEdit> &edits)
{
    // Read takes its count under the same MaxEdits, so a longer list is refused here, before
    // anything is written.
    if (edits.size() > static_cast<size_t>(MaxEdits)) {
        throw core::ArgumentException(
            QStringLiteral("A worker request can carry at most %1 edits.").arg(MaxEdits), QStringLiteral("edits"));
    }
    writer.WriteInt32(static_cast<qint32>(edits.size()));
    for (const PdfPageEdit &edit : edits) {
        // index() counts from 0 and kinds from 1, the numbering KindOf uses: the third alternative
        // goes out as 3.
        writer.WriteByte(static_cast<quint8>(edit.index() + 1));
        WritePages(writer, Pages(edit));
        std::visit([&writer](const auto &e) { Wire::Write(writer, e); }, edit);
    }
}

std::vector<PdfPageEdit> Read(WireReader &reader)
{
    Wire::In in {reader, Wire::InvalidRequest};
    // Taken under MaxEdits before it sizes the reserve below.
    const int count = in.Count(MaxEdits);
    std::vector<PdfPageEdit> edits;
    edits.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const quint8 kind = reader.ReadByte();
        std::vector<int> pages;
        // The pages are read before the payload because Write puts them first, and ReadKind needs
        // them to judge the edit before decoding it.
        auto list = Wire::View<Wire::Bounded<MaxPages>>(pages);
        Wire::Codec<decltype(list)>::Read(in, list);
        edits.push_back(ReadEdit(in, kind, std::move(pages)));
    }
    return edits;
}

} // namespace PdfEditWire

} // namespace quorin::pdfengine::worker
