/*
 * Carries a request to create a PDF as a kind byte followed by that kind's fields. Write picks the
 * branch from the type held in the request, and ReadCreate picks it from the byte and takes the
 * fields back in the same order. No field names are written, so the two functions must change
 * together: a field added or moved on one side alone shifts the values read after it.
 */
#include "engine/worker/PdfEditWire.h"

#include "engine/worker/WireFormat.h"
#include "platform/core/Errors.h"
#include "platform/core/Overloaded.h"

namespace quorin::pdfengine::worker::PdfEditWire {

using namespace creation;

void Write(WireWriter &writer, const PdfCreateRequest &request)
{
    // Each request type has its own handler, so a type added to the variant does not compile until
    // it gets one here. The switch in ReadCreate gives no such help and refuses the new kind at
    // run time.
    std::visit(core::Overloaded {
                   [&writer](const BlankPdfRequest &blank) {
                       writer.WriteByte(CreateBlank);
                       writer.WriteFloat64(blank.Width);
                       writer.WriteFloat64(blank.Height);
                       writer.WriteInt32(blank.Pages);
                   },
                   [&writer](const ImagesPdfRequest &images) {
                       // Checked before the kind byte goes out, so a refused request adds nothing
                       // to the writer.
                       if (images.Images.size() > MaxCreateImages) {
                           throw core::ArgumentException(
                               QStringLiteral("Choose at most 10,000 images."), QStringLiteral("request"));
                       }
                       writer.WriteByte(CreateImages);
                       writer.WriteInt32(static_cast<qint32>(images.Images.size()));
                       for (const QString &path : images.Images) {
                           writer.WriteString(path);
                       }
                       writer.WriteFloat64(images.PaperWidth);
                       writer.WriteFloat64(images.PaperHeight);
                       writer.WriteFloat64(images.Margin);
                   },
                   [&writer](const TextPdfRequest &text) {
                       writer.WriteByte(CreateText);
                       writer.WriteString(text.Text);
                       writer.WriteBool(text.Markdown);
                       writer.WriteFloat64(text.PageWidth);
                       writer.WriteFloat64(text.PageHeight);
                       writer.WriteFloat64(text.Margin);
                       writer.WriteFloat64(text.FontSize);
                       writer.WriteString(text.Title);
                   },
                   [&writer](const OfficePdfRequest &office) {
                       writer.WriteByte(CreateOffice);
                       writer.WriteString(office.Path);
                       writer.WriteFloat64(office.PageWidth);
                       writer.WriteFloat64(office.PageHeight);
                   },
               },
        request);
}

PdfCreateRequest ReadCreate(WireReader &reader)
{
    const quint8 kind = reader.ReadByte();
    switch (kind) {
    case CreateBlank: {
        BlankPdfRequest blank;
        blank.Width = reader.ReadFloat64();
        blank.Height = reader.ReadFloat64();
        blank.Pages = reader.ReadInt32();
        return blank;
    }
    case CreateImages: {
        ImagesPdfRequest images;
        // Uses the bound that Write checks. With a count of 0 the loop is skipped and the paper
        // size follows at once.
        const int count = Count(reader, MaxCreateImages);
        for (int i = 0; i < count; ++i) {
            images.Images.push_back(reader.ReadString());
        }
        images.PaperWidth = reader.ReadFloat64();
        images.PaperHeight = reader.ReadFloat64();
        images.Margin = reader.ReadFloat64();
        return images;
    }
    case CreateText: {
        TextPdfRequest text;
        text.Text = reader.ReadString();
        text.Markdown = reader.ReadBool();
        text.PageWidth = reader.ReadFloat64();
        text.PageHeight = reader.ReadFloat64();
        text.Margin = reader.ReadFloat64();
        text.FontSize = reader.ReadFloat64();
        // The title travels after the sizes, apart from the text, and has to be read last.
        text.Title = reader.ReadString();
        return text;
    }
    case CreateOffice: {
        OfficePdfRequest office;
        office.Path = reader.ReadString();
        office.PageWidth = reader.ReadFloat64();
        office.PageHeight = reader.ReadFloat64();
        return office;
    }
    default:
        // The length of the fields depends on the kind, so after an unknown byte there is no
        // telling where the request ends.
        throw core::InvalidDataException(QStringLiteral("Unknown create request %1.").arg(kind));
    }
}

} // namespace quorin::pdfengine::worker::PdfEditWire
