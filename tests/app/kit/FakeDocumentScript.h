#pragma once

#include "engine/PdfDocumentInfo.h"
#include "engine/PdfOutlineItem.h"
#include "engine/PdfPageGeometry.h"
#include "engine/PdfPageSize.h"
#include "engine/PdfPageText.h"
#include "engine/PdfSearchResult.h"
#include "engine/forms/PdfFormField.h"
#include "engine/marks/PdfMark.h"

#include <QRgb>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace vellix::testing {

// What a scripted page answers. Geometry defaults to an unrotated page of Size; Colour to one that
// differs from its neighbours', so a test can tell rendered pages apart.
struct FakePage {
    quorin::pdfengine::PdfPageSize Size {612, 792};
    QString Text;
    quorin::pdfengine::PdfPageText Characters;
    std::vector<quorin::pdfengine::PdfMark> Marks;
    std::vector<quorin::pdfengine::PdfFormField> FormFields;
    std::optional<quorin::pdfengine::PdfPageGeometry> Geometry;
    std::optional<QRgb> Colour;

    [[nodiscard]] quorin::pdfengine::PdfPageGeometry GeometryOrPlain() const;
    [[nodiscard]] QRgb ColourAt(int index) const;
};

// What a scripted document answers. A document with a Password opens only with exactly that password.
struct FakeDocument {
    std::vector<FakePage> Pages;
    quorin::pdfengine::PdfDocumentInfo Info;
    std::optional<QString> Password;
    std::vector<quorin::pdfengine::PdfOutlineItem> Outline;
    std::map<QString, quorin::pdfengine::PdfSearchResult> SearchHits; // by query; other queries find nothing

    // count pages of size, page i holding the text "Page i+1".
    [[nodiscard]] static FakeDocument WithPages(int count, quorin::pdfengine::PdfPageSize size = {612, 792});
};

// The requests whose failures a test can script.
enum class FakeCall {
    Open,
    Render,
    Text,
    Search,
    Outline,
    Characters,
    Marks,
    FormFields,
    Geometry,
    Compose,
    Protect,
    RemoveProtection,
    Compress,
    Create,
    ExportImages,
    Dispose, // closing a document, which a real worker that cannot be reached fails
};

} // namespace vellix::testing
