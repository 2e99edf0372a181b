// Added text: lines in one of the standard fonts, placed from the top-left corner of the page as shown.

#include "engine/stamps/Stamps_p.h"

#include "engine/PdfException.h"
#include "engine/edits/PdfEditGeometry.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumHandles.h"
#include "engine/native/PdfiumStrings.h"
#include "platform/core/Errors.h"

#include <QStringList>

namespace quorin::pdfengine::stamps {

using native::Pdfium;

namespace {

// In points; the limit itself is still accepted.
constexpr double MaxFontSize = 500;

// Line breaks as line feeds, trailing ones dropped; leading ones stay and make empty first lines.
QString Normalized(const QString &text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (result.endsWith(QLatin1Char('\n'))) {
        result.chop(1);
    }
    return result;
}

// Here x and y give the start of the baseline on the page as shown, measured from its lower-left
// corner with y growing upwards; toPage maps that to the page's own space.
void PlaceLine(const edits::EditedPage &page, const PdfAddTextEdit &add, const QString &line, double x, double y,
               const PdfMatrix &toPage)
{
    const auto &pdfium = Pdfium::Functions();
    const native::Utf8Argument font(add.FontName());
    native::OwnedPageObject object(
        pdfium.FPDFPageObj_NewTextObj(page.Document, font.Get(), static_cast<float>(add.FontSize)));
    // When setting the text fails, the object still belongs to its handle and is freed by the
    // throw.
    if (!object || pdfium.FPDFText_SetText(object.get(), native::WideArgument(line)) == 0) {
        throw PdfException(PdfError::Unknown, QStringLiteral("The text could not be added."));
    }
    pdfium.FPDFPageObj_SetFillColor(object.get(), (add.Color >> 16) & 0xFF, (add.Color >> 8) & 0xFF, add.Color & 0xFF,
                                    255);
    // The order matters: the line is first moved to its place as displayed, and only then turned
    // and shifted with the page. Swapped, the offset would be applied along the unrotated page
    // axes.
    pdfium.FPDFPageObj_Transform(object.get(), 1, 0, 0, 1, x, y);
    pdfium.FPDFPageObj_Transform(object.get(), toPage.A, toPage.B, toPage.C, toPage.D, toPage.E, toPage.F);
    pdfium.FPDFPage_InsertObject(page.Page, object.release()); // the page owns it now
}

} // namespace

void AddText(const edits::EditedPage &page, const PdfAddTextEdit &add)
{
    const QString text = Normalized(add.Text);
    if (text.trimmed().isEmpty()) {
        return;
    }
    // Line feeds are only separators and never reach a text object, so they are hidden from the
    // check as spaces.
    if (!PdfEditGeometry::IsStampable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')))) {
        throw PdfException(PdfError::Unknown, QStringLiteral("Added text supports Latin text only for now."));
    }
    // Written as a negation so that NaN, for which each comparison is false, is rejected too.
    if (!(add.FontSize > 0) || add.FontSize > MaxFontSize) {
        throw core::ArgumentOutOfRangeException(QStringLiteral("add"),
                                                QStringLiteral("The font size must be between 0 and 500 points."));
    }
    const PdfRect box = edits::VisibleBox(page.Page);
    const int turns = edits::QuarterTurns(page.Page);
    const double height = PdfEditGeometry::DisplaySize(box, turns).Height;
    const PdfMatrix toPage = PdfEditGeometry::DisplayToPage(box, turns);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) {
            continue; // keeps its place
        }
        // add.Y runs down from the top while the baseline counts up from the bottom. With a height
        // of 800, Y of 100 and size 10, the third line (i = 2) lies at 800 - (100 + (2 *
        // LineHeight + Ascent) * 10).
        const double baseline = height
            - (add.Y + (static_cast<double>(i) * PdfAddTextEdit::LineHeight + PdfAddTextEdit::Ascent) * add.FontSize);
        PlaceLine(page, add, lines[i], add.X, baseline, toPage);
    }
    // Done once after the loop, so the content is not rebuilt for each line.
    edits::RegenerateContent(page.Page, QStringLiteral("The text could not be added."));
}

} // namespace quorin::pdfengine::stamps
