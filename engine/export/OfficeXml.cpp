/*
 * Supplies the escaped text, whole-number lengths and relationship markup that Office Open XML
 * parts are built from, and puts finished parts into a zip archive. Callers pass document text
 * through X and lengths through Twips or Emu while building a part, then hand the result to Entry,
 * which puts the declaration in front. No state is kept between calls.
 */
#include "engine/export/OfficeXml.h"

#include "platform/core/Utf16.h"
#include "platform/core/filesystem/ZipArchiveWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorin::pdfengine::conversion::PdfExport {

namespace {

// Casting an out-of-range double to an integer is undefined, so both limits are tested before the
// cast. Twips(0.125) brings 2.5 here and gets 2; Twips(0.375) brings 7.5 and gets 8.
template<typename Int>
Int RoundSaturated(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    const double rounded = std::nearbyint(value);
    // Both limits are powers of two, so the comparisons against them are exact.
    if (rounded >= -static_cast<double>(std::numeric_limits<Int>::min())) {
        return std::numeric_limits<Int>::max();
    }
    if (rounded <= static_cast<double>(std::numeric_limits<Int>::min())) {
        return std::numeric_limits<Int>::min();
    }
    return static_cast<Int>(rounded);
}

// Surrogates pass this test, so lone ones must be replaced beforehand, as X does.
bool KeptInXml(char16_t unit)
{
    return unit >= 0x20 ? unit != 0xFFFE && unit != 0xFFFF : unit == u'\t' || unit == u'\n' || unit == u'\r';
}

} // namespace

QString X(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : core::ReplaceLoneSurrogates(text)) {
        // Apostrophes are not escaped, so attribute values holding this text must stand in double
        // quotes.
        if (c == u'"') {
            escaped += QStringLiteral("&quot;");
        } else if (c == u'&') {
            escaped += QStringLiteral("&amp;");
        } else if (c == u'<') {
            escaped += QStringLiteral("&lt;");
        } else if (c == u'>') {
            escaped += QStringLiteral("&gt;");
        } else if (KeptInXml(c.unicode())) {
            escaped += c;
        }
    }
    return escaped;
}

bool IsRtl(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x0590 && u <= 0x08FF) || (u >= 0xFB1D && u <= 0xFEFC);
    });
}

std::int32_t Twips(double points)
{
    return RoundSaturated<std::int32_t>(points * 20);
}

std::int64_t Emu(double points)
{
    return RoundSaturated<std::int64_t>(points * 12700);
}

QString Relationship(const QString &id, const QString &type, const QString &target)
{
    // The values go in unescaped, so they must already be fit for an attribute.
    return QStringLiteral("<Relationship Id=\"%1\" Type=\"%2\" Target=\"%3\"/>").arg(id, type, target);
}

QString RelationshipType(const QString &name)
{
    return QString::fromUtf16(OfficeRelationshipsNamespace) + QLatin1Char('/') + name;
}

QString Relationships(const QString &items)
{
    return QStringLiteral("<Relationships xmlns=\"%1\">").arg(QString::fromUtf16(RelationshipsNamespace)) + items
        + QStringLiteral("</Relationships>");
}

QByteArray XmlDeclaration()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
}

void Entry(core::filesystem::ZipArchiveWriter &archive, const QString &name, const QString &text)
{
    archive.AddDeflated(name, XmlDeclaration() + text.toUtf8());
}

} // namespace quorin::pdfengine::conversion::PdfExport
