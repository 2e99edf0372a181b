// Reading a page's content objects and deciding how their text can be changed.

#include "engine/content/ContentEditing_p.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumHandles.h"

#include <algorithm>

namespace quorin::pdfengine::content {

using native::Pdfium;

namespace {

// Compared with the length PDFium reports, which counts the closing NUL, so the longest accepted
// name has 1023 bytes.
constexpr std::size_t maxFontNameBytes = 1024;
// In bytes, two for each UTF-16 unit and with the two-byte NUL counted, so at most 499,999 units
// of text.
constexpr unsigned long maxObjectTextBytes = 1000000;
constexpr qsizetype subsetPrefixLength = 7; // six upper-case letters and '+'

QString KindName(int type)
{
    switch (type) {
    case Pdfium::ObjectText:
        return QStringLiteral("text");
    case Pdfium::ObjectPath:
        return QStringLiteral("path");
    case Pdfium::ObjectImage:
        return QStringLiteral("image");
    case Pdfium::ObjectShading:
        return QStringLiteral("shading");
    case Pdfium::ObjectForm:
        return QStringLiteral("form");
    default:
        return QStringLiteral("other");
    }
}

bool HasSubsetPrefix(const QString &name)
{
    // At least one character must follow the prefix: the bare name "ABCDEF+" has 7 characters and
    // is kept whole, so FontName never strips a name down to nothing.
    if (name.size() < subsetPrefixLength + 1 || name.at(subsetPrefixLength - 1) != u'+') {
        return false;
    }
    return std::all_of(name.begin(), name.begin() + subsetPrefixLength - 1,
                       [](QChar c) { return c >= u'A' && c <= u'Z'; });
}

// The font facts of a text object; an object without a font has an empty, non-embedded one.
struct ObjectFont {
    QString Name;
    bool Embedded = false;
};

ObjectFont FontOf(native::FPDF_PAGEOBJECT object)
{
    const auto &pdfium = Pdfium::Functions();
    const native::FPDF_FONT font = pdfium.FPDFTextObj_GetFont(object);
    if (font == nullptr) {
        return {};
    }
    // PDFium answers -1 when it cannot tell; comparing with 1 counts that as not embedded.
    return ObjectFont{FontName(font), pdfium.FPDFFont_GetIsEmbedded(font) == 1};
}

PdfContentObject Describe(native::FPDF_PAGEOBJECT object, native::FPDF_TEXTPAGE textPage, int index,
                          int type, const native::FS_RECTF &bounds)
{
    PdfContentObject item{.Index = index,
                          .Kind = KindName(type),
                          .Left = bounds.left,
                          .Bottom = bounds.bottom,
                          .Right = bounds.right,
                          .Top = bounds.top};
    if (type != Pdfium::ObjectText) {
        return item;
    }
    const auto &pdfium = Pdfium::Functions();
    item.Text = ObjectText(object, textPage);
    float size = 0;
    item.FontSize = pdfium.FPDFTextObj_GetFontSize(object, &size) != 0 ? size : 0;
    const ObjectFont font = FontOf(object);
    item.FontName = font.Name;
    item.FontEmbedded = font.Embedded;
    return item;
}

} // namespace

QString FontName(native::FPDF_FONT font)
{
    const auto &pdfium = Pdfium::Functions();
    // Without a buffer PDFium only returns the size needed, NUL included. For "ABCDEF+Helvetica"
    // that is 17; the second call fills 17 bytes, truncation leaves 16 and removing the prefix
    // leaves "Helvetica". A length below 2 means there is no name to read.
    const std::size_t length = pdfium.FPDFFont_GetBaseFontName(font, nullptr, 0);
    if (length < 2 || length > maxFontNameBytes) {
        return {};
    }
    QByteArray bytes(static_cast<qsizetype>(length), Qt::Uninitialized);
    const std::size_t written = pdfium.FPDFFont_GetBaseFontName(font, bytes.data(), length);
    // The bytes start uninitialised, so an answer outside 1 to length empties them instead of
    // letting unwritten memory through as a name.
    bytes.truncate(written >= 1 && written <= length ? static_cast<qsizetype>(written - 1) : 0);
    const QString name = QString::fromUtf8(bytes);
    return HasSubsetPrefix(name) ? name.mid(subsetPrefixLength) : name;
}

QString ObjectText(native::FPDF_PAGEOBJECT object, native::FPDF_TEXTPAGE textPage)
{
    if (textPage == nullptr) {
        return {};
    }
    const auto &pdfium = Pdfium::Functions();
    // The size is in bytes with a two-byte NUL. "Hi" reports 6, gets a string of 3 units and is
    // cut to (6 - 2) / 2 = 2. A size of 2 is the NUL alone, hence the lower bound of 3.
    const unsigned long size = pdfium.FPDFTextObj_GetText(object, textPage, nullptr, 0);
    if (size < 3 || size > maxObjectTextBytes) {
        return {};
    }
    QString text(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    // PDFium writes straight into the string's storage, which works because QChar and FPDF_WCHAR
    // are both 16 bits wide.
    auto *buffer = reinterpret_cast<native::FPDF_WCHAR *>(text.data());
    const unsigned long written =
        pdfium.FPDFTextObj_GetText(object, textPage, buffer, static_cast<unsigned long>(text.size()) * 2);
    text.truncate(written >= 2 && written <= size ? static_cast<qsizetype>((written - 2) / 2) : 0);
    return text;
}

std::vector<PdfContentObject> ListObjects(native::FPDF_PAGE page, native::FPDF_TEXTPAGE textPage, int limit)
{
    const auto &pdfium = Pdfium::Functions();
    // A zero or negative count or limit gives an empty list.
    const int count = std::min(pdfium.FPDFPage_CountObjects(page), limit);
    std::vector<PdfContentObject> objects;
    for (int index = 0; index < count; ++index) {
        const native::FPDF_PAGEOBJECT object = pdfium.FPDFPage_GetObject(page, index);
        native::FS_RECTF bounds{};
        if (object == nullptr
            || pdfium.FPDFPageObj_GetBounds(object, &bounds.left, &bounds.bottom, &bounds.right, &bounds.top) == 0) {
            continue;
        }
        // Passes on the page index, not the position in the list: if object 1 cannot be measured,
        // the list holds indexes 0 and 2, which still fit PDFium's numbering.
        objects.push_back(Describe(object, textPage, index, pdfium.FPDFPageObj_GetType(object), bounds));
    }
    return objects;
}

void AddLetters(LetterSet &letters, const QString &text)
{
    for (const QChar unit : text) {
        letters.insert(unit.unicode());
    }
}

PdfTextEditMode ModeFor(const LetterSet &letters, bool fontEmbedded, const QString &text)
{
    // White space needs no letter in the font. With letters H and i, the text "Hi hi" lacks h: an
    // embedded font fails here and the text falls to StandardFont, while a font that is not
    // embedded passes, as h is below 0x100. Empty text is always in place.
    const bool inPlace = std::all_of(text.begin(), text.end(), [&](QChar unit) {
        return unit.isSpace() || letters.contains(unit.unicode()) || (!fontEmbedded && unit.unicode() < 0x100);
    });
    if (inPlace) {
        return PdfTextEditMode::InPlace;
    }
    const bool latin1 = std::all_of(text.begin(), text.end(), [](QChar unit) { return unit.unicode() < 0x100; });
    return latin1 ? PdfTextEditMode::StandardFont : PdfTextEditMode::Unsupported;
}

PdfTextEditMode ModeOnPage(native::FPDF_PAGE page, native::FPDF_PAGEOBJECT object, const QString &text)
{
    const auto &pdfium = Pdfium::Functions();
    const ObjectFont target = FontOf(object);
    // One text page serves the whole loop and is released on return. If it cannot be loaded,
    // ObjectText gives nothing and the letter set stays empty, so an embedded font then allows
    // only white space in place.
    const native::TextPageHandle textPage(pdfium.FPDFText_LoadPage(page));
    LetterSet letters;
    const int count = pdfium.FPDFPage_CountObjects(page);
    for (int index = 0; index < count; ++index) {
        const native::FPDF_PAGEOBJECT other = pdfium.FPDFPage_GetObject(page, index);
        if (other == nullptr || pdfium.FPDFPageObj_GetType(other) != Pdfium::ObjectText
            || FontOf(other).Name != target.Name) {
            continue;
        }
        AddLetters(letters, ObjectText(other, textPage.get()));
    }
    return ModeFor(letters, target.Embedded, text);
}

} // namespace quorin::pdfengine::content
