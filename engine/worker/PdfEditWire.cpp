#include "engine/worker/PdfEditWire.h"

#include "engine/edits/PdfContentJson.h"
#include "engine/worker/WireFormat.h"

#include <algorithm>

namespace quorin::pdfengine::worker::PdfEditWire {

namespace {

using core::InvalidDataException;

InvalidDataException UnknownEdit(int kind)
{
    return InvalidDataException(QStringLiteral("Unknown edit %1.").arg(kind));
}

// The writer refuses what the worker's reader would refuse: a refused request ends the worker, since
// the rest of it cannot be read, so it is cheaper to fail here before anything is sent.
void CheckCount(size_t count, qint64 maximum, const QString &what)
{
    if (count > static_cast<quint64>(maximum)) {
        throw core::ArgumentException(
            QStringLiteral("A worker request can carry at most %1 %2.").arg(maximum).arg(what),
            QStringLiteral("edits"));
    }
}

template<typename Enum>
Enum Clamped(qint32 value, Enum highest)
{
    return static_cast<Enum>(std::clamp<qint32>(value, 0, static_cast<qint32>(highest)));
}

// Writes the payload of one edit; returns its kind.
struct PayloadWriter {
    WireWriter &W;

    quint8 operator()(const PdfCropEdit &e) const
    {
        W.WriteFloat64(e.Left);
        W.WriteFloat64(e.Top);
        W.WriteFloat64(e.Right);
        W.WriteFloat64(e.Bottom);
        W.WriteBool(e.Auto);
        W.WriteFloat64(e.Padding);
        return Crop;
    }
    quint8 operator()(const PdfResizeEdit &e) const
    {
        W.WriteFloat64(e.Width);
        W.WriteFloat64(e.Height);
        return Resize;
    }
    quint8 operator()(const PdfTextStampEdit &e) const
    {
        W.WriteString(e.Template);
        W.WriteInt32(static_cast<qint32>(e.Position));
        W.WriteFloat64(e.FontSize);
        W.WriteUInt32(e.Color);
        W.WriteFloat64(e.Opacity);
        W.WriteFloat64(e.Margin);
        W.WriteFloat64(e.Rotation);
        W.WriteInt32(e.StartNumber);
        W.WriteString(e.FileName);
        W.WriteString(e.Date);
        return Stamp;
    }
    quint8 operator()(const PdfAddTextEdit &e) const
    {
        W.WriteString(e.Text);
        W.WriteFloat64(e.X);
        W.WriteFloat64(e.Y);
        W.WriteFloat64(e.FontSize);
        W.WriteUInt32(e.Color);
        W.WriteInt32(static_cast<qint32>(e.Font));
        W.WriteBool(e.Bold);
        W.WriteBool(e.Italic);
        return AddText;
    }
    quint8 operator()(const PdfMarkEdit &e) const
    {
        if (!e.Mark) {
            throw core::ArgumentNullException(QStringLiteral("edits"));
        }
        W.WriteString(e.Mark->ToJson());
        return Mark;
    }
    quint8 operator()(const PdfMarkDeleteEdit &e) const
    {
        W.WriteString(e.Id);
        return MarkDelete;
    }
    quint8 operator()(const PdfMarkPlaceEdit &e) const
    {
        W.WriteString(e.Id);
        W.WriteFloat64(e.Left);
        W.WriteFloat64(e.Bottom);
        W.WriteFloat64(e.Right);
        W.WriteFloat64(e.Top);
        return MarkPlace;
    }
    quint8 operator()(const PdfFieldValueEdit &e) const
    {
        W.WriteInt32(e.AnnotIndex);
        W.WriteBool(e.Text.has_value());
        W.WriteString(e.Text.value_or(QString()));
        W.WriteBool(e.Checked.has_value());
        W.WriteBool(e.Checked.value_or(false));
        W.WriteBool(e.OptionIndex.has_value());
        W.WriteInt32(e.OptionIndex.value_or(0));
        return FieldValue;
    }
    quint8 operator()(const PdfFlattenEdit &) const { return Flatten; }
    quint8 operator()(const writing::PdfFieldCreateEdit &e) const
    {
        WriteSpec(W, e.Spec);
        return FieldCreate;
    }
    quint8 operator()(const writing::PdfFieldUpdateEdit &e) const
    {
        W.WriteInt32(e.WidgetIndex);
        WriteSpec(W, e.Spec);
        return FieldUpdate;
    }
    quint8 operator()(const writing::PdfFieldDeleteEdit &e) const
    {
        W.WriteInt32(e.WidgetIndex);
        return FieldDelete;
    }
    quint8 operator()(const PdfTextLayerEdit &e) const
    {
        CheckCount(
            static_cast<size_t>(e.Layer.size()), PdfTextLayerEdit::MaxLayerBytes, QStringLiteral("text-layer bytes"));
        W.WriteBlock(e.Layer);
        return TextLayer;
    }
    quint8 operator()(const PdfRedactEdit &e) const
    {
        CheckCount(e.Areas.size(), MaxAreas, QStringLiteral("redaction areas"));
        W.WriteUInt32(e.Fill);
        W.WriteInt32(static_cast<qint32>(e.Areas.size()));
        for (const PdfRect &area : e.Areas) {
            WriteRect(W, area);
        }
        return Redact;
    }
    quint8 operator()(const PdfApplyRedactionsEdit &e) const
    {
        W.WriteUInt32(e.Fill);
        return ApplyRedactions;
    }
    quint8 operator()(const PdfRemoveHiddenEdit &) const { return RemoveHidden; }
    quint8 operator()(const PdfContentEdit &e) const
    {
        W.WriteString(PdfContentJson::ToJson(e));
        return Content;
    }
};

PdfRedactEdit ReadRedact(WireReader &reader, int page)
{
    PdfRedactEdit edit{.Page = page, .Areas = {}, .Fill = reader.ReadUInt32()};
    const int count = Count(reader, MaxAreas);
    edit.Areas.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        edit.Areas.push_back(ReadRect(reader));
    }
    return edit;
}

PdfFieldValueEdit ReadFieldValue(WireReader &reader, int page)
{
    PdfFieldValueEdit edit{.Page = page, .AnnotIndex = reader.ReadInt32(), .Text = {}, .Checked = {}, .OptionIndex = {}};
    const bool hasText = reader.ReadBool();
    QString text = reader.ReadString();
    if (hasText) {
        edit.Text = std::move(text);
    }
    const bool hasChecked = reader.ReadBool();
    const bool isChecked = reader.ReadBool();
    if (hasChecked) {
        edit.Checked = isChecked;
    }
    const bool hasOption = reader.ReadBool();
    const qint32 option = reader.ReadInt32();
    if (hasOption) {
        edit.OptionIndex = option;
    }
    return edit;
}

// Kinds that address exactly one page.
PdfPageEdit ReadSinglePage(quint8 kind, int page, WireReader &reader)
{
    switch (kind) {
    case AddText: {
        PdfAddTextEdit edit{.Page = page};
        edit.Text = reader.ReadString();
        edit.X = reader.ReadFloat64();
        edit.Y = reader.ReadFloat64();
        edit.FontSize = reader.ReadFloat64();
        edit.Color = reader.ReadUInt32();
        edit.Font = Clamped(reader.ReadInt32(), PdfFontFamily::Mono);
        edit.Bold = reader.ReadBool();
        edit.Italic = reader.ReadBool();
        return edit;
    }
    case Mark:
        return PdfMarkEdit{std::make_shared<const PdfMark>(ReadMark(reader.ReadString(), page))};
    case MarkDelete:
        return PdfMarkDeleteEdit{.Page = page, .Id = reader.ReadString()};
    case MarkPlace: {
        PdfMarkPlaceEdit edit{.Page = page, .Id = reader.ReadString()};
        edit.Left = reader.ReadFloat64();
        edit.Bottom = reader.ReadFloat64();
        edit.Right = reader.ReadFloat64();
        edit.Top = reader.ReadFloat64();
        return edit;
    }
    case FieldValue:
        return ReadFieldValue(reader, page);
    case FieldCreate:
        return writing::PdfFieldCreateEdit{ReadSpec(reader)}; // the spec's own page wins
    case FieldUpdate: {
        const qint32 widget = reader.ReadInt32();
        return writing::PdfFieldUpdateEdit{.Page = page, .WidgetIndex = widget, .Spec = ReadSpec(reader)};
    }
    case FieldDelete:
        return writing::PdfFieldDeleteEdit{.Page = page, .WidgetIndex = reader.ReadInt32()};
    case TextLayer:
        return PdfTextLayerEdit{.Page = page, .Layer = reader.ReadBlock(PdfTextLayerEdit::MaxLayerBytes)};
    case Redact:
        return ReadRedact(reader, page);
    case Content: {
        std::optional<PdfContentEdit> edit = PdfContentJson::FromJson(reader.ReadString());
        if (!edit) {
            throw InvalidDataException(QStringLiteral("Invalid content edit."));
        }
        edit->Page = page;
        return *edit;
    }
    default:
        throw UnknownEdit(kind);
    }
}

// Kinds that address any number of pages.
PdfPageEdit ReadPageList(quint8 kind, std::vector<int> pages, WireReader &reader)
{
    switch (kind) {
    case Crop: {
        PdfCropEdit edit{.Pages = std::move(pages)};
        edit.Left = reader.ReadFloat64();
        edit.Top = reader.ReadFloat64();
        edit.Right = reader.ReadFloat64();
        edit.Bottom = reader.ReadFloat64();
        edit.Auto = reader.ReadBool();
        edit.Padding = reader.ReadFloat64();
        return edit;
    }
    case Resize: {
        PdfResizeEdit edit{.Pages = std::move(pages)};
        edit.Width = reader.ReadFloat64();
        edit.Height = reader.ReadFloat64();
        return edit;
    }
    case Stamp: {
        PdfTextStampEdit edit{.Pages = std::move(pages)};
        edit.Template = reader.ReadString();
        edit.Position = static_cast<StampPosition>(reader.ReadInt32());
        edit.FontSize = reader.ReadFloat64();
        edit.Color = reader.ReadUInt32();
        edit.Opacity = reader.ReadFloat64();
        edit.Margin = reader.ReadFloat64();
        edit.Rotation = reader.ReadFloat64();
        edit.StartNumber = reader.ReadInt32();
        edit.FileName = reader.ReadString();
        edit.Date = reader.ReadString();
        return edit;
    }
    case Flatten:
        return PdfFlattenEdit{std::move(pages)};
    case ApplyRedactions:
        return PdfApplyRedactionsEdit{.Pages = std::move(pages), .Fill = reader.ReadUInt32()};
    case RemoveHidden:
        return PdfRemoveHiddenEdit{};
    default:
        throw UnknownEdit(kind);
    }
}

bool TakesAnyPages(quint8 kind)
{
    return kind == Crop || kind == Resize || kind == Stamp || kind == Flatten || kind == ApplyRedactions
        || kind == RemoveHidden;
}

} // namespace

void WriteRect(WireWriter &writer, const PdfRect &rect)
{
    writer.WriteFloat64(rect.Left);
    writer.WriteFloat64(rect.Bottom);
    writer.WriteFloat64(rect.Right);
    writer.WriteFloat64(rect.Top);
}

PdfRect ReadRect(WireReader &reader)
{
    PdfRect rect;
    rect.Left = reader.ReadFloat64();
    rect.Bottom = reader.ReadFloat64();
    rect.Right = reader.ReadFloat64();
    rect.Top = reader.ReadFloat64();
    return rect;
}

int Count(WireReader &reader, int maximum)
{
    return reader.ReadCount(maximum, QStringLiteral("Invalid count in a worker request."));
}

void WritePages(WireWriter &writer, const std::vector<int> &pages)
{
    CheckCount(pages.size(), MaxPages, QStringLiteral("pages per edit"));
    writer.WriteInt32(static_cast<qint32>(pages.size()));
    for (const int page : pages) {
        writer.WriteInt32(page);
    }
}

std::vector<int> ReadPages(WireReader &reader)
{
    const int count = Count(reader, MaxPages);
    std::vector<int> pages;
    pages.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        pages.push_back(reader.ReadInt32());
    }
    return pages;
}

void WriteSpec(WireWriter &writer, const writing::PdfFieldSpec &spec)
{
    writer.WriteString(spec.Name);
    writer.WriteInt32(static_cast<qint32>(spec.Type));
    writer.WriteInt32(spec.Page);
    WriteRect(writer, spec.Rect);
    writer.WriteString(spec.Tooltip);
    writer.WriteBool(spec.Required);
    writer.WriteBool(spec.ReadOnly);
    writer.WriteBool(spec.Multiline);
    const QStringList options = spec.Options.value_or(QStringList());
    CheckCount(static_cast<size_t>(options.size()), MaxOptions, QStringLiteral("field options"));
    writer.WriteInt32(static_cast<qint32>(options.size()));
    for (const QString &option : options) {
        writer.WriteString(option);
    }
    writer.WriteString(spec.Value);
    writer.WriteFloat64(spec.FontSize);
    writer.WriteString(spec.ExportValue);
}

writing::PdfFieldSpec ReadSpec(WireReader &reader)
{
    writing::PdfFieldSpec spec;
    spec.Name = reader.ReadString();
    spec.Type = Clamped(reader.ReadInt32(), writing::PdfFieldType::Signature);
    spec.Page = reader.ReadInt32();
    spec.Rect = ReadRect(reader);
    spec.Tooltip = reader.ReadString();
    spec.Required = reader.ReadBool();
    spec.ReadOnly = reader.ReadBool();
    spec.Multiline = reader.ReadBool();
    const int count = Count(reader, MaxOptions);
    QStringList options;
    options.reserve(count);
    for (int i = 0; i < count; ++i) {
        options << reader.ReadString();
    }
    spec.Options = std::move(options);
    spec.Value = reader.ReadString();
    spec.FontSize = reader.ReadFloat64();
    spec.ExportValue = reader.ReadString();
    return spec;
}

PdfMark ReadMark(const QString &json, int page)
{
    std::optional<PdfMark> mark = PdfMark::FromJson(json);
    if (!mark) {
        throw InvalidDataException(QStringLiteral("Invalid mark in a worker request."));
    }
    mark->Page = page;
    return *mark;
}

void Write(WireWriter &writer, const std::vector<PdfPageEdit> &edits)
{
    CheckCount(edits.size(), MaxEdits, QStringLiteral("edits"));
    writer.WriteInt32(static_cast<qint32>(edits.size()));
    for (const PdfPageEdit &edit : edits) {
        WireWriter payload;
        const quint8 kind = std::visit(PayloadWriter{payload}, edit);
        writer.WriteByte(kind);
        WritePages(writer, Pages(edit));
        writer.Append(payload);
    }
}

std::vector<PdfPageEdit> Read(WireReader &reader)
{
    const int count = Count(reader, MaxEdits);
    std::vector<PdfPageEdit> edits;
    edits.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const quint8 kind = reader.ReadByte();
        std::vector<int> pages = ReadPages(reader);
        if (TakesAnyPages(kind)) {
            edits.push_back(ReadPageList(kind, std::move(pages), reader));
        } else if (pages.size() == 1) {
            edits.push_back(ReadSinglePage(kind, pages.front(), reader));
        } else {
            throw UnknownEdit(kind);
        }
    }
    return edits;
}

} // namespace quorin::pdfengine::worker::PdfEditWire
