/*
 * Turns the records of the named tools into JSON text and back. Write, Read and ReadReply pick a
 * Codec by the type of the value; a record's Codec walks that record's member table, and each
 * member goes through the Codec of its own type, so nested records and lists are handled by
 * recursion. Text coming in is parsed whole first, with its nesting bounded, and only then matched
 * against the type. Text that does not parse or match ends as a FormatException, which ReadReply
 * turns into the error for a bad reply. Nothing here keeps state between calls.
 */
#include "engine/worker/PdfToolJson.h"

#include "engine/PdfRecordJson.h"
#include "engine/PdfRect.h"
#include "engine/content/PdfContentObject.h"
#include "engine/conversion/PdfComparison.h"
#include "engine/export/PdfExport.h"
#include "engine/inspection/PdfInspection.h"
#include "engine/layout/PdfPageLayout.h"
#include "engine/links/PdfLinkInfo.h"
#include "engine/security/PdfQualityPreview.h"
#include "engine/security/PdfSecurity.h"
#include "engine/worker/PdfToolArgs.h"
#include "platform/core/Errors.h"
#include "platform/core/Json.h"

#include <array>
#include <cmath>
#include <tuple>
#include <utility>

namespace quorin::pdfengine::worker::PdfToolJson {

namespace {

using conversion::PdfBox;
using conversion::PdfCompareRequest;
using conversion::PdfComparison;
using conversion::PdfExportFormat;
using conversion::PdfExportRequest;
using conversion::PdfExportResult;
using conversion::PdfPageDiff;
using core::Json;

// Far deeper than any record nests (a word's box inside a line inside a layout is six levels), and
// shallow enough that a hostile text cannot make the reader's work grow with its nesting.
constexpr int MaxDepth = 64;

// The one way a codec refuses a value. Being noreturn, it can end a Read function that has no
// value left to return.
[[noreturn]] void Mismatch()
{
    throw core::FormatException(QStringLiteral("The JSON text does not match the expected data."));
}

// How one kind of value is written and read; specialised per kind below.
template<typename T, typename = void>
struct Codec;

template<>
struct Codec<bool> {
    static Json Write(bool value) { return value; }
    // Takes the literals true and false alone: 0, 1 and "true" are refused, not converted.
    static bool Read(const Json &json)
    {
        if (!json.is_boolean()) {
            Mismatch();
        }
        return json.get<bool>();
    }
};

// Whole JSON numbers in the type's range only: no fraction, no number in a string.
template<typename T>
struct Codec<T, std::enable_if_t<std::is_same_v<T, qint32> || std::is_same_v<T, qint64>>> {
    static Json Write(T value) { return value; }
    static T Read(const Json &json)
    {
        // The parser stores numbers without a minus sign as unsigned, so both signs need their own
        // branch. 3000000000 arrives here, fails the range test for qint32 and falls through to
        // Mismatch, while qint64 takes it.
        if (json.is_number_unsigned()) {
            if (const auto number = json.get<quint64>(); std::in_range<T>(number)) {
                return static_cast<T>(number);
            }
        } else if (json.is_number_integer()) {
            if (const auto number = json.get<qint64>(); std::in_range<T>(number)) {
                return static_cast<T>(number);
            }
        }
        Mismatch();
    }
};

template<>
struct Codec<double> {
    static Json Write(double value)
    {
        // JSON has no form for infinity or NaN, and the library would write them as null, which
        // the reader below refuses. Throwing here reports the bad value where it arises.
        if (!std::isfinite(value)) {
            throw core::ArgumentException(
                QStringLiteral("A number that is not finite cannot be written as JSON."), QStringLiteral("value"));
        }
        return PdfRecordJson::Number(value);
    }
    // A number too large for a double (1e400) parses as infinity, which no writer can send.
    static double Read(const Json &json)
    {
        // Whole numbers pass as well, so 12 reads as 12.0. A null does not: unlike strings and
        // lists, numbers have no empty form.
        if (!json.is_number() || !std::isfinite(json.get<double>())) {
            Mismatch();
        }
        return json.get<double>();
    }
};

template<>
struct Codec<QString> {
    // The library holds strings as UTF-8, which is what toStdString and fromStdString convert to
    // and from.
    static Json Write(const QString &value) { return value.toStdString(); }
    static QString Read(const Json &json)
    {
        // Only a null inside a record or list gets this far. A text that is null as a whole is
        // answered by Read before any codec runs.
        if (json.is_null()) {
            return {};
        }
        if (!json.is_string()) {
            Mismatch();
        }
        return QString::fromStdString(json.get_ref<const std::string &>());
    }
};

template<>
struct Codec<QByteArray> {
    static Json Write(const QByteArray &value) { return value.toBase64().toStdString(); }
    static QByteArray Read(const Json &json)
    {
        if (json.is_null()) {
            return {};
        }
        if (!json.is_string()) {
            Mismatch();
        }
        // Without the abort option Qt skips characters that are not base64 and returns what is
        // left, so damaged data would pass as shorter bytes.
        auto decoded = QByteArray::fromBase64Encoding(
            QByteArray::fromStdString(json.get_ref<const std::string &>()), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            Mismatch();
        }
        return std::move(*decoded);
    }
};

template<>
struct Codec<PdfBox> {
    // A box travels as a bare array of its numbers in index order, without names, so the order of
    // the elements is part of the format.
    static Json Write(const PdfBox &box)
    {
        Json array = Json::array();
        for (const double value : box) {
            array.push_back(Codec<double>::Write(value));
        }
        return array;
    }
    static PdfBox Read(const Json &json)
    {
        // The length has to match exactly. A short array would otherwise leave zeros in the box
        // and a long one would lose values unnoticed. Null is refused too, as a box has no empty
        // form.
        if (!json.is_array() || json.size() != std::tuple_size_v<PdfBox>) {
            Mismatch();
        }
        PdfBox box {};
        for (size_t i = 0; i < box.size(); ++i) {
            box[i] = Codec<double>::Read(json[i]);
        }
        return box;
    }
};

// Lists: an array, or null for an empty list.
template<typename List>
struct ListCodec {
    static Json Write(const List &list)
    {
        // Set up as an array from the start because a default Json is null. An empty list
        // therefore goes out as [], which matters at the top level: there null means no value, and
        // ReadReply would refuse it.
        Json array = Json::array();
        for (const auto &item : list) {
            array.push_back(Codec<typename List::value_type>::Write(item));
        }
        return array;
    }
    static List Read(const Json &json)
    {
        if (json.is_null()) {
            return {};
        }
        if (!json.is_array()) {
            Mismatch();
        }
        List list;
        for (const Json &item : json) {
            // One bad item refuses the whole list, as the exception leaves before the list is
            // returned.
            list.push_back(Codec<typename List::value_type>::Read(item));
        }
        return list;
    }
};

// The element may itself be a list or a record, so std::vector<std::vector<QString>> passes
// through this codec twice before it reaches the strings.
template<typename T>
struct Codec<std::vector<T>> : ListCodec<std::vector<T>> { };

template<>
struct Codec<QStringList> : ListCodec<QStringList> { };

// --- Enumerations: written by member name, read by name or by member number.

template<typename E>
struct EnumNames;

// The position of a name is the number of its member, for all the enumerations below: "WordText"
// is 0 and "PowerPointPictures" is 7. A member inserted or moved in an enumeration needs the same
// change here, since nothing checks that the two agree beyond the length.
template<>
struct EnumNames<PdfExportFormat> {
    static constexpr std::array Names {
        "WordText", "WordPictures", "Excel", "Html", "Markdown", "Text", "Json", "PowerPointPictures"};
};
template<>
struct EnumNames<PdfBlockKind> {
    static constexpr std::array Names {"Paragraph", "Heading", "Table"};
};
template<>
struct EnumNames<PdfCheckStatus> {
    static constexpr std::array Names {"Pass", "Warning", "Fail"};
};
template<>
struct EnumNames<PdfStructureStatus> {
    static constexpr std::array Names {"Sound", "Repairable", "Damaged"};
};

// Serves every enumeration that has an EnumNames table; one without it fails to compile here.
template<typename E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr auto &Names = EnumNames<E>::Names;

    static Json Write(E value)
    {
        const auto index = static_cast<size_t>(value);
        // Catches a number cast to the enumeration that has no name. A negative value turns into a
        // huge size_t, so this single comparison covers both ends.
        if (index >= Names.size()) {
            throw core::ArgumentOutOfRangeException(QStringLiteral("value"));
        }
        return Names[index];
    }
    static E Read(const Json &json)
    {
        if (json.is_number_integer()) {
            // Read as qint32 first, so a number too large is refused before any cast. 4294967296
            // would otherwise wrap to 0 and pass as the first member.
            const qint32 number = Codec<qint32>::Read(json);
            // For PdfExportFormat, with eight names, 0 to 7 are accepted, and 2 reads the same as
            // "Excel". 8 and -1 go on to Mismatch.
            if (number >= 0 && static_cast<size_t>(number) < Names.size()) {
                return static_cast<E>(number);
            }
        } else if (json.is_string()) {
            const std::string &name = json.get_ref<const std::string &>();
            for (size_t i = 0; i < Names.size(); ++i) {
                // The comparison is exact, so "excel" does not match "Excel".
                if (name == Names[i]) {
                    return static_cast<E>(i);
                }
            }
        }
        Mismatch();
    }
};

// --- Objects: one table of members per type, in writing order.

template<typename T, typename V>
struct Field {
    const char *Name;
    // The type of the member, V, selects the codec, so a table row names no type and follows the
    // record when the member's type changes.
    V T::*Member;
};

// Written from the record's state, skipped when read.
template<typename Get>
struct Computed {
    const char *Name;
    // Called with the record at each write. Its return type needs a codec of its own, which is why
    // some rows below convert to qint32.
    Get Value;
};

// Deduces the record and member types from the pointer, so that a table row is just a name and a
// member.
template<typename T, typename V>
constexpr Field<T, V> Member(const char *name, V T::*member)
{
    return {name, member};
}

// The counterpart of Member for values the record works out itself. WriteMember and ReadMember
// tell the two kinds of row apart by overload.
template<typename Get>
constexpr Computed<Get> Derived(const char *name, Get get)
{
    return {name, get};
}

// Members<T>::List is the table; Members<T>::Blank() what a reader starts from.
template<typename T>
struct Members;

// For records whose own member initialisers are the right values for members missing from the
// text.
template<typename T>
struct DefaultBlank {
    static T Blank() { return T {}; }
};

// In this and the following tables the quoted names are the wire format. A row left out still
// compiles, but its member is neither sent nor read. A name changed at one end only is not
// reported either: the reader skips the unknown name and keeps the default for the one it misses.
template<>
struct Members<PdfFileArgs> : DefaultBlank<PdfFileArgs> {
    static constexpr auto List = std::make_tuple(Member("input", &PdfFileArgs::Input),
        Member("password", &PdfFileArgs::Password), Member("output", &PdfFileArgs::Output));
};

template<>
struct Members<PdfFolderArgs> : DefaultBlank<PdfFolderArgs> {
    static constexpr auto List
        = std::make_tuple(Member("folder", &PdfFolderArgs::Folder), Member("stem", &PdfFolderArgs::Stem));
};

// With the defaults of the record, {"page":3} reads as page 3, index -1 and an empty text.
// {"page":3,"index":null} is refused, because null is no number.
template<>
struct Members<PdfPageArgs> : DefaultBlank<PdfPageArgs> {
    static constexpr auto List = std::make_tuple(
        Member("page", &PdfPageArgs::Page), Member("index", &PdfPageArgs::Index), Member("text", &PdfPageArgs::Text));
};

// Without rows the record is written as {}, and any JSON object reads back as one, whatever
// members it has.
template<>
struct Members<PdfToolDone> : DefaultBlank<PdfToolDone> {
    static constexpr auto List = std::make_tuple();
};

template<>
struct Members<PdfCompareRequest> : DefaultBlank<PdfCompareRequest> {
    static constexpr auto List
        = std::make_tuple(Member("other", &PdfCompareRequest::Other), Member("password", &PdfCompareRequest::Password));
};

template<>
struct Members<PdfComparison> : DefaultBlank<PdfComparison> {
    // The braces around ChangedPages() allow no narrowing, so a wider return type would stop the
    // build instead of being cut to 32 bits.
    static constexpr auto List = std::make_tuple(Member("pages", &PdfComparison::Pages),
        Member("pagesA", &PdfComparison::PagesA), Member("pagesB", &PdfComparison::PagesB),
        Derived("changedPages", [](const PdfComparison &value) { return qint32 {value.ChangedPages()}; }));
};

template<>
struct Members<PdfPageDiff> : DefaultBlank<PdfPageDiff> {
    static constexpr auto List = std::make_tuple(Member("pageA", &PdfPageDiff::PageA),
        Member("pageB", &PdfPageDiff::PageB), Member("removed", &PdfPageDiff::Removed),
        Member("added", &PdfPageDiff::Added), Member("removedText", &PdfPageDiff::RemovedText),
        Member("addedText", &PdfPageDiff::AddedText), Member("visual", &PdfPageDiff::Visual),
        Member("visualChange", &PdfPageDiff::VisualChange), Member("sizeChanged", &PdfPageDiff::SizeChanged),
        Member("rotation", &PdfPageDiff::Rotation),
        Derived("hasChanges", [](const PdfPageDiff &value) { return value.HasChanges(); }));
};

template<>
struct Members<PdfExportRequest> : DefaultBlank<PdfExportRequest> {
    static constexpr auto List
        = std::make_tuple(Member("format", &PdfExportRequest::Format), Member("pages", &PdfExportRequest::Pages),
            Member("output", &PdfExportRequest::Output), Member("dpi", &PdfExportRequest::Dpi));
};

template<>
struct Members<PdfExportResult> : DefaultBlank<PdfExportResult> {
    static constexpr auto List = std::make_tuple(Member("pages", &PdfExportResult::Pages),
        Member("tables", &PdfExportResult::Tables), Member("pagesWithoutText", &PdfExportResult::PagesWithoutText));
};

template<>
struct Members<PdfInspection> : DefaultBlank<PdfInspection> {
    static constexpr auto List = std::make_tuple(Member("fileSize", &PdfInspection::FileSize),
        Member("version", &PdfInspection::Version), Member("pages", &PdfInspection::Pages),
        Member("pageSizes", &PdfInspection::PageSizes), Member("words", &PdfInspection::Words),
        Member("characters", &PdfInspection::Characters), Member("pagesWithoutText", &PdfInspection::PagesWithoutText),
        Member("images", &PdfInspection::Images), Member("annotations", &PdfInspection::Annotations),
        Member("links", &PdfInspection::Links), Member("formFields", &PdfInspection::FormFields),
        Member("bookmarks", &PdfInspection::Bookmarks), Member("signatures", &PdfInspection::Signatures),
        Member("encrypted", &PdfInspection::Encrypted), Member("tagged", &PdfInspection::Tagged),
        Member("language", &PdfInspection::Language), Member("title", &PdfInspection::Title),
        Member("author", &PdfInspection::Author), Member("producer", &PdfInspection::Producer),
        Member("pdfAClaim", &PdfInspection::PdfAClaim), Member("javaScripts", &PdfInspection::JavaScripts),
        Member("fonts", &PdfInspection::Fonts), Member("attachments", &PdfInspection::Attachments),
        Member("accessibility", &PdfInspection::Accessibility), Member("scannedPages", &PdfInspection::ScannedPages));
};

template<>
struct Members<PdfFontInfo> : DefaultBlank<PdfFontInfo> {
    static constexpr auto List = std::make_tuple(Member("name", &PdfFontInfo::Name),
        Member("embedded", &PdfFontInfo::Embedded), Member("pages", &PdfFontInfo::Pages));
};

template<>
struct Members<PdfAttachmentInfo> : DefaultBlank<PdfAttachmentInfo> {
    static constexpr auto List
        = std::make_tuple(Member("name", &PdfAttachmentInfo::Name), Member("size", &PdfAttachmentInfo::Size));
};

template<>
struct Members<PdfCheck> : DefaultBlank<PdfCheck> {
    static constexpr auto List = std::make_tuple(
        Member("id", &PdfCheck::Id), Member("status", &PdfCheck::Status), Member("detail", &PdfCheck::Detail));
};

template<>
struct Members<PdfStructureCheck> : DefaultBlank<PdfStructureCheck> {
    static constexpr auto List = std::make_tuple(
        Member("status", &PdfStructureCheck::Status), Member("problems", &PdfStructureCheck::Problems));
};

template<>
struct Members<PdfContentObject> : DefaultBlank<PdfContentObject> {
    static constexpr auto List
        = std::make_tuple(Member("index", &PdfContentObject::Index), Member("kind", &PdfContentObject::Kind),
            Member("left", &PdfContentObject::Left), Member("bottom", &PdfContentObject::Bottom),
            Member("right", &PdfContentObject::Right), Member("top", &PdfContentObject::Top),
            Member("text", &PdfContentObject::Text), Member("fontSize", &PdfContentObject::FontSize),
            Member("fontName", &PdfContentObject::FontName), Member("fontEmbedded", &PdfContentObject::FontEmbedded));
};

template<>
struct Members<PdfLinkInfo> : DefaultBlank<PdfLinkInfo> {
    static constexpr auto List = std::make_tuple(Member("annotIndex", &PdfLinkInfo::AnnotIndex),
        Member("left", &PdfLinkInfo::Left), Member("bottom", &PdfLinkInfo::Bottom),
        Member("right", &PdfLinkInfo::Right), Member("top", &PdfLinkInfo::Top), Member("uri", &PdfLinkInfo::Uri),
        Member("targetPage", &PdfLinkInfo::TargetPage));
};

template<>
struct Members<PdfQualityPreview> : DefaultBlank<PdfQualityPreview> {
    static constexpr auto List = std::make_tuple(Member("hasPicture", &PdfQualityPreview::HasPicture),
        Member("page", &PdfQualityPreview::Page), Member("before", &PdfQualityPreview::Before),
        Member("after", &PdfQualityPreview::After));
};

template<>
struct Members<PdfRect> : DefaultBlank<PdfRect> {
    // Width and height are there for whoever reads the text. The reader takes the four edges
    // alone, so sent figures cannot contradict them.
    static constexpr auto List = std::make_tuple(Member("left", &PdfRect::Left), Member("bottom", &PdfRect::Bottom),
        Member("right", &PdfRect::Right), Member("top", &PdfRect::Top),
        Derived("width", [](const PdfRect &value) { return value.Width(); }),
        Derived("height", [](const PdfRect &value) { return value.Height(); }));
};

// The layout records are built from what arrived: a missing number is zero, even the body size.
template<>
struct Members<PdfPageLayout> {
    static constexpr auto List = std::make_tuple(Member("page", &PdfPageLayout::Page),
        Member("width", &PdfPageLayout::Width), Member("height", &PdfPageLayout::Height),
        Member("lines", &PdfPageLayout::Lines), Member("blocks", &PdfPageLayout::Blocks),
        Member("tables", &PdfPageLayout::Tables), Member("bodySize", &PdfPageLayout::BodySize),
        Derived("hasText", [](const PdfPageLayout &value) { return value.HasText(); }));
    // Replaces the DefaultBlank used by the other tables: the record's own starting value for the
    // body size would otherwise stand in for a number that was never sent.
    static PdfPageLayout Blank()
    {
        PdfPageLayout layout;
        layout.BodySize = 0;
        return layout;
    }
};

template<>
struct Members<PdfTextLine> : DefaultBlank<PdfTextLine> {
    static constexpr auto List = std::make_tuple(Member("text", &PdfTextLine::Text), Member("box", &PdfTextLine::Box),
        Member("fontSize", &PdfTextLine::FontSize), Member("words", &PdfTextLine::Words));
};

// The deepest nesting among the layout records ends here: layout object, lines array, line object,
// words array, word object and box array make six levels, against a limit of 64.
template<>
struct Members<PdfWord> : DefaultBlank<PdfWord> {
    static constexpr auto List = std::make_tuple(Member("text", &PdfWord::Text), Member("box", &PdfWord::Box));
};

template<>
struct Members<PdfTextBlock> : DefaultBlank<PdfTextBlock> {
    static constexpr auto List = std::make_tuple(Member("kind", &PdfTextBlock::Kind),
        Member("text", &PdfTextBlock::Text), Member("box", &PdfTextBlock::Box),
        Member("fontSize", &PdfTextBlock::FontSize), Member("tableIndex", &PdfTextBlock::TableIndex));
};

template<>
struct Members<PdfTable> : DefaultBlank<PdfTable> {
    static constexpr auto List = std::make_tuple(Member("box", &PdfTable::Box), Member("rows", &PdfTable::Rows),
        Derived("columnCount", [](const PdfTable &value) { return qint32 {value.ColumnCount()}; }));
};

// True once Members<T> has been specialised, and what selects the record codec below. A new table
// therefore belongs above the first use of its type's codec.
template<typename T>
concept HasMembers = requires
{
    Members<T>::List;
};

template<typename T, typename V>
void WriteMember(Json &object, const T &value, const Field<T, V> &field)
{
    object[field.Name] = Codec<V>::Write(value.*field.Member);
}

template<typename T, typename Get>
void WriteMember(Json &object, const T &value, const Computed<Get> &computed)
{
    // The result is kept in a variable so that its type, stripped of const, can name the codec:
    // bool for hasChanges, qint32 for columnCount.
    const auto result = computed.Value(value);
    object[computed.Name] = Codec<std::remove_cvref_t<decltype(result)>>::Write(result);
}

template<typename T, typename V>
void ReadMember(const Json &object, T &value, const Field<T, V> &field)
{
    // A missing member is no error: the value from Blank() stays. A member that is present must
    // match its type, or the whole record is refused.
    if (const auto found = object.find(field.Name); found != object.end()) {
        value.*field.Member = Codec<V>::Read(*found);
    }
}

// Does nothing, so a computed member in the text is passed over even when its value is of the
// wrong kind.
template<typename T, typename Get>
void ReadMember(const Json &, T &, const Computed<Get> &)
{ }

template<HasMembers T>
struct Codec<T> {
    static Json Write(const T &value)
    {
        // An explicit object, since a default Json is null. PdfToolDone adds no members, and
        // without this its reply would be null, which ReadReply takes for a failure.
        Json object = Json::object();
        // Expands the table into one WriteMember call per row. The comma fold runs them left to
        // right, so members are added in the order of the table.
        std::apply([&](const auto &...members) { (WriteMember(object, value, members), ...); }, Members<T>::List);
        return object;
    }
    static T Read(const Json &json)
    {
        if (!json.is_object()) {
            Mismatch();
        }
        T value = Members<T>::Blank();
        // Looks up each row by name in the object, so the order of the members in the text does
        // not matter, and names without a row are never visited.
        std::apply([&](const auto &...members) { (ReadMember(json, value, members), ...); }, Members<T>::List);
        return value;
    }
};

// The whole text has to be one JSON value: an empty text or anything after the value is an error.
Json Parse(const QString &text)
{
    // The parser calls this as it goes, with the outermost value at depth 0. Throwing stops the
    // parse at the first bracket that is too deep, before the rest is read.
    const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t, Json &) {
        if (depth > MaxDepth) {
            throw core::FormatException(QStringLiteral("The JSON text nests too deeply."));
        }
        // Keeps the value; false would make the parser drop it from the result without an error.
        return true;
    };
    try {
        return Json::parse(text.toStdString(), limitDepth);
    } catch (const Json::exception &) {
        throw core::FormatException(QStringLiteral("The text is not valid JSON."));
    }
}

} // namespace

template<Travels T>
QString Write(const T &value)
{
    // Written on one line, with characters outside ASCII left as they are. The replace handler
    // puts U+FFFD in place of bytes that are not valid UTF-8, where the default would throw.
    return QString::fromStdString(Codec<T>::Write(value).dump(-1, ' ', false, Json::error_handler_t::replace));
}

template<Travels T>
std::optional<T> Read(const QString &json)
{
    const Json parsed = Parse(json);
    // Tested before the codec, so that null means no value for every type. For a QString the text
    // null gives nothing, while the text "" gives an empty string.
    if (parsed.is_null()) {
        return std::nullopt;
    }
    try {
        return Codec<T>::Read(parsed);
    } catch (const Json::exception &) {
        Mismatch();
    }
}

template<Travels T>
T ReadReply(const QString &json)
{
    std::optional<T> result;
    try {
        result = Read<T>(json);
    } catch (const core::FormatException &) {
    }
    if (!result) {
        throw core::InvalidDataException(QStringLiteral("Invalid reply from the PDF worker."));
    }
    return std::move(*result);
}

// Explicit instantiations: the writer and reader of every listed type are compiled here, and a type
// missing here fails to link where it is used.
#define VELLIX_TOOL_JSON_TYPE(...)                                                                                     \
    template QString Write<__VA_ARGS__>(const __VA_ARGS__ &);                                                          \
    template std::optional<__VA_ARGS__> Read<__VA_ARGS__>(const QString &);                                            \
    template __VA_ARGS__ ReadReply<__VA_ARGS__>(const QString &);

// This list goes with Types in the header. A type listed only there compiles at its callers and
// fails to link; one listed only here fails the Travels constraint. The instantiations sit in this
// file because the header merely declares the records, while their full definitions are included
// here.
VELLIX_TOOL_JSON_TYPE(bool)
VELLIX_TOOL_JSON_TYPE(qint32)
VELLIX_TOOL_JSON_TYPE(qint64)
VELLIX_TOOL_JSON_TYPE(double)
VELLIX_TOOL_JSON_TYPE(QString)
VELLIX_TOOL_JSON_TYPE(QByteArray)
VELLIX_TOOL_JSON_TYPE(PdfBox)
VELLIX_TOOL_JSON_TYPE(PdfExportFormat)
VELLIX_TOOL_JSON_TYPE(PdfBlockKind)
VELLIX_TOOL_JSON_TYPE(PdfCheckStatus)
VELLIX_TOOL_JSON_TYPE(PdfStructureStatus)
VELLIX_TOOL_JSON_TYPE(PdfCompareRequest)
VELLIX_TOOL_JSON_TYPE(PdfComparison)
VELLIX_TOOL_JSON_TYPE(PdfExportRequest)
VELLIX_TOOL_JSON_TYPE(PdfExportResult)
VELLIX_TOOL_JSON_TYPE(PdfPageDiff)
VELLIX_TOOL_JSON_TYPE(PdfAttachmentInfo)
VELLIX_TOOL_JSON_TYPE(PdfCheck)
VELLIX_TOOL_JSON_TYPE(PdfContentObject)
VELLIX_TOOL_JSON_TYPE(PdfFontInfo)
VELLIX_TOOL_JSON_TYPE(PdfInspection)
VELLIX_TOOL_JSON_TYPE(PdfLinkInfo)
VELLIX_TOOL_JSON_TYPE(PdfPageLayout)
VELLIX_TOOL_JSON_TYPE(PdfQualityPreview)
VELLIX_TOOL_JSON_TYPE(PdfRect)
VELLIX_TOOL_JSON_TYPE(PdfStructureCheck)
VELLIX_TOOL_JSON_TYPE(PdfTable)
VELLIX_TOOL_JSON_TYPE(PdfTextBlock)
VELLIX_TOOL_JSON_TYPE(PdfTextLine)
VELLIX_TOOL_JSON_TYPE(PdfWord)
VELLIX_TOOL_JSON_TYPE(PdfFileArgs)
VELLIX_TOOL_JSON_TYPE(PdfFolderArgs)
VELLIX_TOOL_JSON_TYPE(PdfPageArgs)
VELLIX_TOOL_JSON_TYPE(PdfToolDone)
VELLIX_TOOL_JSON_TYPE(std::vector<PdfContentObject>)
VELLIX_TOOL_JSON_TYPE(std::vector<PdfLinkInfo>)
VELLIX_TOOL_JSON_TYPE(std::vector<PdfTable>)
VELLIX_TOOL_JSON_TYPE(std::vector<PdfTextBlock>)
VELLIX_TOOL_JSON_TYPE(std::vector<PdfTextLine>)
VELLIX_TOOL_JSON_TYPE(std::vector<PdfWord>)
VELLIX_TOOL_JSON_TYPE(std::vector<std::vector<QString>>)
VELLIX_TOOL_JSON_TYPE(std::vector<QString>)
VELLIX_TOOL_JSON_TYPE(QStringList)
VELLIX_TOOL_JSON_TYPE(std::vector<PdfBox>)
VELLIX_TOOL_JSON_TYPE(std::vector<PdfPageDiff>)
VELLIX_TOOL_JSON_TYPE(std::vector<PdfAttachmentInfo>)
VELLIX_TOOL_JSON_TYPE(std::vector<PdfCheck>)
VELLIX_TOOL_JSON_TYPE(std::vector<PdfFontInfo>)
VELLIX_TOOL_JSON_TYPE(std::vector<qint32>)

#undef VELLIX_TOOL_JSON_TYPE

} // namespace quorin::pdfengine::worker::PdfToolJson
