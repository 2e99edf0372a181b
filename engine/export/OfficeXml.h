#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace quorin::core::filesystem {
class ZipArchiveWriter;
}

// What the Word, Excel and PowerPoint writers share: the units, the text escaping and the package
// plumbing of Office Open XML (transitional). Parts are built as text, one element after another
// without white space between them.
namespace quorin::pdfengine::conversion::PdfExport {

inline constexpr char16_t W[] = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr char16_t ContentTypesNamespace[] = u"http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr char16_t RelationshipsNamespace[] = u"http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr char16_t OfficeRelationshipsNamespace[]
    = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr char16_t DrawingNamespace[] = u"http://schemas.openxmlformats.org/drawingml/2006/main";

// Text for XML content and attribute values. Markup characters become references; tab, LF and CR stay;
// everything XML 1.0 cannot hold is dropped (the other control characters, U+FFFE and U+FFFF), and a
// lone surrogate becomes U+FFFD, so that text pulled out of any PDF gives a part Office accepts.
[[nodiscard]] QString X(const QString &text);
// Whether any UTF-16 unit lies in the Hebrew to Arabic-supplement ranges or the presentation forms.
[[nodiscard]] bool IsRtl(const QString &text);
// Points in twentieths, halves to even, saturated to 32 bits; NaN is 0.
[[nodiscard]] std::int32_t Twips(double points);
// Points in English metric units (12,700 a point), halves to even, saturated to 64 bits; NaN is 0.
[[nodiscard]] std::int64_t Emu(double points);

// One package relationship element.
[[nodiscard]] QString Relationship(const QString &id, const QString &type, const QString &target);
// The full relationship type URI of a transitional officeDocument relationship ("styles", "image", ...).
[[nodiscard]] QString RelationshipType(const QString &name);
// A relationships part holding the given Relationship elements.
[[nodiscard]] QString Relationships(const QString &items);

// The XML declaration that starts every part.
[[nodiscard]] QByteArray XmlDeclaration();
// Adds an XML part: the declaration, then the text, as UTF-8 without a byte-order mark, deflated.
void Entry(core::filesystem::ZipArchiveWriter &archive, const QString &name, const QString &text);

} // namespace quorin::pdfengine::conversion::PdfExport
