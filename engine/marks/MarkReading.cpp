// Reading, finding, removing and moving the annotations of a page as marks.

#include "engine/marks/MarkAnnotations.h"

#include "engine/PdfException.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumHandles.h"
#include "engine/native/PdfiumStrings.h"

#include <QCryptographicHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace quorin::pdfengine::marks {

using native::Pdfium;

namespace {

constexpr const char *NameKey = "NM";
constexpr double FingerprintTolerance = 0.01;

bool IsReadSubtype(int subtype)
{
    return subtype > 0 && subtype != Pdfium::AnnotLink && subtype != Pdfium::AnnotPopup
        && subtype != Pdfium::AnnotWidget;
}

PdfMarkKind ForeignKind(int subtype)
{
    switch (subtype) {
    case Pdfium::AnnotText:
        return PdfMarkKind::Note;
    case Pdfium::AnnotLine:
        return PdfMarkKind::Line;
    case Pdfium::AnnotSquare:
        return PdfMarkKind::Rectangle;
    case Pdfium::AnnotCircle:
        return PdfMarkKind::Ellipse;
    case Pdfium::AnnotHighlight:
        return PdfMarkKind::Highlight;
    case Pdfium::AnnotUnderline:
    case Pdfium::AnnotSquiggly:
        return PdfMarkKind::Underline;
    case Pdfium::AnnotStrikeOut:
        return PdfMarkKind::StrikeOut;
    case Pdfium::AnnotInk:
        return PdfMarkKind::Ink;
    default:
        return PdfMarkKind::Other;
    }
}

// PDFium withholds the colour once the annotation has an appearance: then the one stored in the file.
quint32 ForeignColor(native::FPDF_ANNOTATION annot, std::optional<quint32> stored)
{
    unsigned int r = 0;
    unsigned int g = 0;
    unsigned int b = 0;
    unsigned int a = 255;
    if (Pdfium::Functions().FPDFAnnot_GetColor(annot, Pdfium::ColorStroke, &r, &g, &b, &a) == 0) {
        return stored.value_or(0xFF808080);
    }
    return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}

void TakeRect(PdfMark &mark, const PdfRect &rect)
{
    mark.Left = rect.Left;
    mark.Bottom = rect.Bottom;
    mark.Right = rect.Right;
    mark.Top = rect.Top;
}

// An own mark comes back as recorded, with its place taken from the annotation, which may have been
// moved since it was written.
PdfMark OwnMark(native::FPDF_ANNOTATION annot, PdfMark mark, const PdfRect &rect, const QString &name,
                int pageIndex)
{
    mark.Page = pageIndex;
    if (!name.isEmpty()) {
        mark.Id = name;
    }
    mark.Foreign = false;
    switch (mark.Kind) {
    case PdfMarkKind::Highlight:
    case PdfMarkKind::Underline:
    case PdfMarkKind::StrikeOut:
        if (std::vector<double> quads = QuadPoints(annot); !quads.empty()) {
            mark.Quads = std::move(quads);
        }
        TakeRect(mark, rect);
        break;
    case PdfMarkKind::Ink:
    case PdfMarkKind::Line:
    case PdfMarkKind::Arrow:
        if (std::vector<std::vector<double>> strokes = InkStrokes(annot); !strokes.empty()) {
            if (mark.Kind != PdfMarkKind::Ink) {
                strokes.resize(1); // the arrow head is a second stroke of the annotation only
            }
            mark.Strokes = std::move(strokes);
        }
        TakeRect(mark, rect);
        break;
    default: {
        const double dx = rect.Left - mark.Left;
        const double dy = rect.Top - mark.Top;
        if (std::fabs(dx) > 0.5 || std::fabs(dy) > 0.5) {
            mark.Offset(dx, dy);
        }
        break;
    }
    }
    return mark;
}

struct Fingerprint {
    int Index = -1;
    int Subtype = 0;
    PdfRect Rect;
    QString Digest; // empty in an id written before digests were recorded: then not compared
};

// What tells two unnamed annotations of one subtype and rectangle apart: their text, author, subject,
// dates and flags, as eight hexadecimal digits. The colour is left out: PDFium withholds it once the
// annotation has an appearance, which an earlier edit of the same list may have generated.
QString Digest(native::FPDF_ANNOTATION annot)
{
    QString described;
    for (const char *key : {"Contents", "T", "Subj", "M", "CreationDate"}) {
        described += AnnotString(annot, key) + u'\n';
    }
    described += QString::number(Pdfium::Functions().FPDFAnnot_GetFlags(annot));
    return QString::fromLatin1(
        QCryptographicHash::hash(described.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
}

// "@index:subtype:left bottom right top:digest" (or without ":digest"); nothing for any other text.
std::optional<Fingerprint> ParsePositionalId(const QString &id)
{
    if (!id.startsWith(QLatin1Char('@'))) {
        return std::nullopt;
    }
    const QStringList parts = id.mid(1).split(QLatin1Char(':'));
    if (parts.size() != 3 && parts.size() != 4) {
        return std::nullopt;
    }
    const QStringList numbers = parts[2].split(QLatin1Char(' '));
    bool indexOk = false;
    bool subtypeOk = false;
    Fingerprint fingerprint{.Index = parts[0].toInt(&indexOk), .Subtype = parts[1].toInt(&subtypeOk)};
    if (!indexOk || !subtypeOk || fingerprint.Index < 0 || numbers.size() != 4) {
        return std::nullopt;
    }
    std::array<double, 4> values{};
    for (qsizetype i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = numbers[i].toDouble(&ok);
        if (!ok) {
            return std::nullopt;
        }
    }
    fingerprint.Rect = PdfRect{values[0], values[1], values[2], values[3]};
    fingerprint.Digest = parts.value(3);
    return fingerprint;
}

bool Near(double a, double b)
{
    return std::fabs(a - b) <= FingerprintTolerance;
}

// Whether the annotation at index is the unnamed one the fingerprint was taken from.
bool Matches(native::FPDF_PAGE page, int index, const Fingerprint &fingerprint)
{
    const auto &pdfium = Pdfium::Functions();
    const native::AnnotationHandle annot(pdfium.FPDFPage_GetAnnot(page, index));
    if (!annot || pdfium.FPDFAnnot_GetSubtype(annot.get()) != fingerprint.Subtype
        || !AnnotString(annot.get(), NameKey).isEmpty()) {
        return false;
    }
    const std::optional<PdfRect> rect = NormalizedRect(annot.get());
    return rect && Near(rect->Left, fingerprint.Rect.Left) && Near(rect->Bottom, fingerprint.Rect.Bottom)
        && Near(rect->Right, fingerprint.Rect.Right) && Near(rect->Top, fingerprint.Rect.Top)
        && (fingerprint.Digest.isEmpty() || Digest(annot.get()) == fingerprint.Digest);
}

int FindNamed(native::FPDF_PAGE page, const QString &id)
{
    const auto &pdfium = Pdfium::Functions();
    const int count = pdfium.FPDFPage_GetAnnotCount(page);
    for (int i = 0; i < count; ++i) {
        const native::AnnotationHandle annot(pdfium.FPDFPage_GetAnnot(page, i));
        if (annot && AnnotString(annot.get(), NameKey) == id) {
            return i;
        }
    }
    return -1;
}

// The annotation a positional id was read from: at its index when it is still there, else wherever an
// earlier edit of the list has shifted it. Removals shift annotations down and additions go to the end, so
// the search goes down from the index first: of two annotations alike in everything the id records, the
// one the id was read from is then found before its twin that sits lower.
int FindPositional(native::FPDF_PAGE page, const Fingerprint &fingerprint)
{
    const int count = Pdfium::Functions().FPDFPage_GetAnnotCount(page);
    for (int i = std::min(fingerprint.Index, count - 1); i >= 0; --i) {
        if (Matches(page, i, fingerprint)) {
            return i;
        }
    }
    for (int i = fingerprint.Index + 1; i < count; ++i) {
        if (Matches(page, i, fingerprint)) {
            return i;
        }
    }
    return -1;
}

int LinkedPopupIndex(native::FPDF_PAGE page, native::FPDF_ANNOTATION annot)
{
    const auto &pdfium = Pdfium::Functions();
    const native::AnnotationHandle popup(pdfium.FPDFAnnot_GetLinkedAnnot(annot, "Popup"));
    return popup ? pdfium.FPDFPage_GetAnnotIndex(page, popup.get()) : -1;
}

int FindOrFail(native::FPDF_PAGE page, const QString &id, const char *message)
{
    const int index = FindMark(page, id);
    if (index < 0) {
        throw PdfException(PdfError::Unknown, QString::fromUtf8(message));
    }
    return index;
}

} // namespace

std::optional<PdfRect> NormalizedRect(native::FPDF_ANNOTATION annot)
{
    native::FS_RECTF rect{};
    if (Pdfium::Functions().FPDFAnnot_GetRect(annot, &rect) == 0) {
        return std::nullopt;
    }
    return PdfRect{rect.left, rect.bottom, rect.right, rect.top}.Normalized();
}

QString AnnotString(native::FPDF_ANNOTATION annot, const char *key)
{
    const auto &pdfium = Pdfium::Functions();
    const unsigned long length = pdfium.FPDFAnnot_GetStringValue(annot, key, nullptr, 0);
    if (length < 3) {
        return {};
    }
    QString text(static_cast<qsizetype>(length / 2), Qt::Uninitialized);
    const unsigned long written = pdfium.FPDFAnnot_GetStringValue(
        annot, key, reinterpret_cast<native::FPDF_WCHAR *>(text.data()), static_cast<unsigned long>(text.size()) * 2);
    text.truncate(static_cast<qsizetype>(std::min(written, length) / 2));
    while (text.endsWith(QChar(u'\0'))) {
        text.chop(1);
    }
    return text;
}

void SetAnnotString(native::FPDF_ANNOTATION annot, const char *key, const QString &value)
{
    // QString's data is NUL-terminated, which is the terminator PDFium reads up to.
    Pdfium::Functions().FPDFAnnot_SetStringValue(annot, key, native::WideArgument(value));
}

std::vector<std::vector<double>> InkStrokes(native::FPDF_ANNOTATION annot)
{
    const auto &pdfium = Pdfium::Functions();
    std::vector<std::vector<double>> strokes;
    const unsigned long paths = pdfium.FPDFAnnot_GetInkListCount(annot);
    for (unsigned long i = 0; i < paths; ++i) {
        const unsigned long count = pdfium.FPDFAnnot_GetInkListPath(annot, i, nullptr, 0);
        if (count == 0) {
            continue;
        }
        std::vector<native::FS_POINTF> points(count);
        const unsigned long read = std::min(count, pdfium.FPDFAnnot_GetInkListPath(annot, i, points.data(), count));
        std::vector<double> stroke;
        stroke.reserve(read * 2);
        for (unsigned long p = 0; p < read; ++p) {
            stroke.push_back(points[p].x);
            stroke.push_back(points[p].y);
        }
        strokes.push_back(std::move(stroke));
    }
    return strokes;
}

std::vector<double> QuadPoints(native::FPDF_ANNOTATION annot)
{
    const auto &pdfium = Pdfium::Functions();
    std::vector<double> quads;
    const std::size_t count = pdfium.FPDFAnnot_CountAttachmentPoints(annot);
    for (std::size_t i = 0; i < count; ++i) {
        native::FS_QUADPOINTSF q{};
        if (pdfium.FPDFAnnot_GetAttachmentPoints(annot, i, &q) != 0) {
            quads.insert(quads.end(), {q.x1, q.y1, q.x2, q.y2, q.x3, q.y3, q.x4, q.y4});
        }
    }
    return quads;
}

QString PositionalId(native::FPDF_ANNOTATION annot, int index, int subtype, const PdfRect &rect)
{
    const auto number = [](double value) { return QString::number(value, 'g', 9); };
    return QStringLiteral("@%1:%2:%3 %4 %5 %6:%7")
        .arg(index)
        .arg(subtype)
        .arg(number(rect.Left), number(rect.Bottom), number(rect.Right), number(rect.Top), Digest(annot));
}

std::optional<PdfMark> ReadMark(
    native::FPDF_ANNOTATION annot, int index, int pageIndex, std::optional<quint32> storedColor)
{
    const auto &pdfium = Pdfium::Functions();
    const int subtype = pdfium.FPDFAnnot_GetSubtype(annot);
    if (!IsReadSubtype(subtype)) {
        return std::nullopt;
    }
    const std::optional<PdfRect> rect = NormalizedRect(annot);
    if (!rect) {
        return std::nullopt;
    }
    const QString name = AnnotString(annot, NameKey);
    if (const QString record = AnnotString(annot, PdfMark::MarkKey); !record.isEmpty()) {
        if (std::optional<PdfMark> own = PdfMark::FromJson(record)) {
            return OwnMark(annot, std::move(*own), *rect, name, pageIndex);
        }
    }
    PdfMark mark;
    mark.Id = name.isEmpty() ? PositionalId(annot, index, subtype, *rect) : name;
    mark.Page = pageIndex;
    mark.Kind = ForeignKind(subtype);
    TakeRect(mark, *rect);
    mark.Color = ForeignColor(annot, storedColor);
    mark.Text = AnnotString(annot, "Contents");
    mark.Author = AnnotString(annot, "T");
    mark.Foreign = true;
    return mark;
}

namespace {

// The stored colour of an annotation, when the stored entry in its place describes it: the stored list holds
// as many annotations as the page (checked by the caller) and this one has the same rectangle.
std::optional<quint32> StoredColor(native::FPDF_ANNOTATION annot, const StoredAnnotation &stored)
{
    constexpr double tolerance = 0.01;
    const std::optional<PdfRect> rect = NormalizedRect(annot);
    const auto near = [](double a, double b) { return std::fabs(a - b) <= tolerance; };
    if (!rect || !near(rect->Left, stored.Rect.Left) || !near(rect->Bottom, stored.Rect.Bottom)
        || !near(rect->Right, stored.Rect.Right) || !near(rect->Top, stored.Rect.Top)) {
        return std::nullopt;
    }
    return stored.Color;
}

} // namespace

std::vector<PdfMark> ReadMarks(native::FPDF_PAGE page, int pageIndex, const std::vector<StoredAnnotation> &stored)
{
    const auto &pdfium = Pdfium::Functions();
    std::vector<PdfMark> marks;
    const int count = pdfium.FPDFPage_GetAnnotCount(page);
    const bool storedFits = stored.size() == std::size_t(std::max(count, 0));
    for (int i = 0; i < count; ++i) {
        const native::AnnotationHandle annot(pdfium.FPDFPage_GetAnnot(page, i));
        if (!annot) {
            continue;
        }
        const std::optional<quint32> color
            = storedFits ? StoredColor(annot.get(), stored[std::size_t(i)]) : std::nullopt;
        if (std::optional<PdfMark> mark = ReadMark(annot.get(), i, pageIndex, color)) {
            marks.push_back(std::move(*mark));
        }
    }
    return marks;
}

int FindMark(native::FPDF_PAGE page, const QString &id)
{
    if (id.isEmpty()) {
        return -1;
    }
    // A mark of another program that an earlier edit moved carries its positional id as /NM.
    if (const int named = FindNamed(page, id); named >= 0 || !id.startsWith(QLatin1Char('@'))) {
        return named;
    }
    const std::optional<Fingerprint> fingerprint = ParsePositionalId(id);
    return fingerprint ? FindPositional(page, *fingerprint) : -1;
}

void RemoveAnnot(native::FPDF_PAGE page, int index)
{
    const auto &pdfium = Pdfium::Functions();
    int popup = -1;
    {
        const native::AnnotationHandle annot(pdfium.FPDFPage_GetAnnot(page, index));
        if (annot) {
            popup = LinkedPopupIndex(page, annot.get());
        }
    }
    // The larger index first, so that removing one does not shift the other.
    for (const int at : {std::max(index, popup), std::min(index, popup)}) {
        if (at >= 0) {
            pdfium.FPDFPage_RemoveAnnot(page, at);
        }
    }
}

void DeleteMark(native::FPDF_PAGE page, const PdfMarkDeleteEdit &edit)
{
    RemoveAnnot(page, FindOrFail(page, edit.Id, "The item to delete was not found on the page."));
}

void PlaceMark(native::FPDF_PAGE page, const PdfMarkPlaceEdit &edit)
{
    const int index = FindOrFail(page, edit.Id, "The item to move was not found on the page.");
    const auto &pdfium = Pdfium::Functions();
    const native::AnnotationHandle annot(pdfium.FPDFPage_GetAnnot(page, index));
    if (!annot) {
        throw PdfException(PdfError::Unknown, QStringLiteral("The item to move was not found on the page."));
    }
    const native::FS_RECTF rect{.left = static_cast<float>(edit.Left), .top = static_cast<float>(edit.Top),
                                .right = static_cast<float>(edit.Right), .bottom = static_cast<float>(edit.Bottom)};
    pdfium.FPDFAnnot_SetRect(annot.get(), &rect);
    // Its rectangle no longer matches the positional id, so the id goes with it as its name: a later edit
    // of the same list still finds it.
    if (edit.Id.startsWith(QLatin1Char('@'))) {
        SetAnnotString(annot.get(), NameKey, edit.Id);
    }
}

} // namespace quorin::pdfengine::marks
