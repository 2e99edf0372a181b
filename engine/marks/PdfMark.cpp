/*
 * Turns an annotation record into display text and JSON and back, and moves or scales its geometry
 * in place. ToJson and FromJson mirror each other key by key, so a key added or renamed in one has
 * to change in the other. FromJson starts from a default-built record and overwrites what it
 * finds, which makes the member initialisers in the header the meaning of an absent key.
 * ContentsText joins the text and its replies for reading only and is not parsed back here.
 */
#include "engine/marks/PdfMark.h"

#include "engine/PdfRecordJson.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace quorin::pdfengine {

namespace {

using core::Json;
using PdfRecordJson::NumberArray;
using PdfRecordJson::PutFlag;
using PdfRecordJson::PutInteger;
using PdfRecordJson::PutNumber;
using PdfRecordJson::Read;

// Indexed by the numeric value of PdfMarkKind, so the order must follow the enum: Highlight is 2
// and sits at index 2, Redact is 12 and sits last. The names are also what ToJson and FromJson use
// for "kind", so renaming one changes how stored records read.
constexpr std::array<const char *, 13> KindNames = {"TextBox",   "Note",    "Highlight", "Underline", "StrikeOut",
                                                   "Ink",       "Rectangle", "Ellipse", "Line",      "Arrow",
                                                   "Image",     "Other",   "Redact"};

// Keeps the order of the array, which is the order ContentsText prints the replies in.
std::vector<PdfReply> ReadReplies(const Json &array)
{
    std::vector<PdfReply> replies;
    for (const Json &item : array) {
        PdfReply reply;
        Read(item, "author", reply.Author);
        Read(item, "date", reply.Date);
        Read(item, "text", reply.Text);
        replies.push_back(std::move(reply));
    }
    return replies;
}

void ShiftPairs(std::vector<double> &values, double dx, double dy)
{
    // Testing i + 1 keeps the loop inside an empty or odd-length list, where a last unpaired value
    // stays as it is: {1, 2, 3} shifted by 10 and 20 becomes {11, 22, 3}.
    for (size_t i = 0; i + 1 < values.size(); i += 2) {
        values[i] += dx;
        values[i + 1] += dy;
    }
}

} // namespace

QString ToString(PdfMarkKind kind)
{
    // A negative value turns into a huge unsigned index, so the one comparison below catches both
    // ends of the range; a kind of 13 comes out as the text "13".
    const auto index = static_cast<size_t>(kind);
    return index < KindNames.size() ? QString::fromLatin1(KindNames[index]) : QString::number(static_cast<qint32>(kind));
}

QString PdfMark::ContentsText() const
{
    if (Replies.empty()) {
        return Text;
    }
    QStringList items;
    // An empty text is left out so that the result does not begin with the blank-line separator.
    if (!Text.isEmpty()) {
        items << Text;
    }
    for (const PdfReply &reply : Replies) {
        // The three values go into one arg call, which substitutes in a single pass; with chained
        // calls a "%2" typed by an author would be taken for a placeholder.
        items << QStringLiteral("— %1, %2: %3").arg(reply.Author, reply.Date, reply.Text);
    }
    return items.join(QStringLiteral("\n\n"));
}

// Both edges of each axis move by the same amount, so BoxWidth and BoxHeight keep their values,
// and strokes and quads follow the rectangle.
void PdfMark::Offset(double dx, double dy)
{
    Left += dx;
    Right += dx;
    Bottom += dy;
    Top += dy;
    for (std::vector<double> &stroke : Strokes) {
        ShiftPairs(stroke, dx, dy);
    }
    ShiftPairs(Quads, dx, dy);
}

void PdfMark::Resize(double left, double bottom, double right, double top)
{
    const double oldWidth = Right - Left;
    const double oldHeight = Top - Bottom;
    // A box that is almost flat, such as that of a level line, would give a division by nearly
    // zero. At 0.01 points or less the factor is 1, and the strokes are moved to the new corner on
    // that axis without scaling.
    const double sx = oldWidth > 0.01 ? (right - left) / oldWidth : 1.0;
    const double sy = oldHeight > 0.01 ? (top - bottom) / oldHeight : 1.0;
    for (std::vector<double> &stroke : Strokes) {
        for (size_t i = 0; i + 1 < stroke.size(); i += 2) {
            // Measured from the old corner, scaled, then placed at the new one: with Left 10 and
            // Right 20 resized to 100 and 130 the factor is 3, and x 15 becomes 5 * 3 + 100 = 115.
            stroke[i] = (stroke[i] - Left) * sx + left;
            stroke[i + 1] = (stroke[i + 1] - Bottom) * sy + bottom;
        }
    }
    // The rectangle is replaced only after the loop, because the loop still needs the old Left and
    // Bottom as its origin.
    Left = left;
    Bottom = bottom;
    Right = right;
    Top = top;
}

QString PdfMark::ToJson() const
{
    Json object = Json::object();
    object["id"] = Id; // texts are never a default, even when empty
    PutInteger(object, "page", Page);
    // TextBox is the initial Kind of a new record, so FromJson arrives at it again when the key is
    // absent.
    if (Kind != PdfMarkKind::TextBox) {
        object["kind"] = PdfRecordJson::EnumName(Kind, KindNames);
    }
    PutNumber(object, "left", Left);
    PutNumber(object, "bottom", Bottom);
    PutNumber(object, "right", Right);
    PutNumber(object, "top", Top);
    PutInteger(object, "color", Color);
    PutInteger(object, "fill", Fill);
    PutNumber(object, "width", Width);
    object["text"] = Text;
    object["font"] = Font;
    PutNumber(object, "fontSize", FontSize);
    PutFlag(object, "bold", Bold);
    PutFlag(object, "italic", Italic);
    PutFlag(object, "underline", Underline);
    PutNumber(object, "wrapWidth", WrapWidth);
    PutNumber(object, "minHeight", MinHeight);
    PutInteger(object, "border", Border);
    Json strokes = Json::array();
    for (const std::vector<double> &stroke : Strokes) {
        strokes.push_back(NumberArray(stroke));
    }
    object["strokes"] = std::move(strokes);
    object["quads"] = NumberArray(Quads);
    // The test is for presence, not for content: an image that is present but empty still gets its
    // key, and so reads back as present.
    if (ImageData) {
        object["imageData"] = QString::fromLatin1(ImageData->toBase64());
    }
    object["author"] = Author;
    Json replies = Json::array();
    for (const PdfReply &reply : Replies) {
        Json item = Json::object();
        item["author"] = reply.Author;
        item["date"] = reply.Date;
        item["text"] = reply.Text;
        replies.push_back(std::move(item));
    }
    object["replies"] = std::move(replies);
    PutFlag(object, "foreign", Foreign);
    return QString::fromStdString(object.dump());
}

std::optional<PdfMark> PdfMark::FromJson(const QString &json)
{
    // Parsing and the typed get calls below report bad input by throwing, so one handler covers
    // malformed text as well as a value of the wrong type. The half-filled mark is dropped with
    // the scope.
    try {
        const Json object = Json::parse(json.toStdString());
        // Text such as "[]" or "3" is valid JSON and parses without an exception, so it has to be
        // turned away here.
        if (!object.is_object()) {
            return std::nullopt;
        }
        PdfMark mark;
        Read(object, "id", mark.Id);
        Read(object, "page", mark.Page);
        if (const auto kind = object.find("kind"); kind != object.end()) {
            mark.Kind = PdfRecordJson::ReadEnum<PdfMarkKind>(*kind, KindNames);
        }
        Read(object, "left", mark.Left);
        Read(object, "bottom", mark.Bottom);
        Read(object, "right", mark.Right);
        Read(object, "top", mark.Top);
        Read(object, "color", mark.Color);
        Read(object, "fill", mark.Fill);
        Read(object, "width", mark.Width);
        Read(object, "text", mark.Text);
        Read(object, "font", mark.Font);
        Read(object, "fontSize", mark.FontSize);
        Read(object, "bold", mark.Bold);
        Read(object, "italic", mark.Italic);
        Read(object, "underline", mark.Underline);
        Read(object, "wrapWidth", mark.WrapWidth);
        Read(object, "minHeight", mark.MinHeight);
        Read(object, "border", mark.Border);
        Read(object, "strokes", mark.Strokes);
        Read(object, "quads", mark.Quads);
        if (const auto image = object.find("imageData"); image != object.end()) {
            mark.ImageData = QByteArray::fromBase64(QByteArray::fromStdString(image->get<std::string>()));
        }
        Read(object, "author", mark.Author);
        if (const auto replies = object.find("replies"); replies != object.end()) {
            // Asking for an array type makes any other JSON value throw, which rejects the whole
            // record instead of reading it as a mark without replies.
            mark.Replies = ReadReplies(replies->get<Json::array_t>());
        }
        Read(object, "foreign", mark.Foreign);
        return mark;
    } catch (const Json::exception &) {
        return std::nullopt; // a record that does not read back makes the annotation a foreign one
    }
}

} // namespace quorin::pdfengine
