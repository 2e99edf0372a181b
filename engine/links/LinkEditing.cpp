#include "engine/links/LinkEditing_p.h"

#include "engine/PdfException.h"
#include "engine/marks/MarkAnnotations.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumHandles.h"

#include <QUrl>

namespace quorin::pdfengine::links {

using native::Pdfium;

namespace {

constexpr double minimumLinkSide = 2; // points; anything smaller cannot be clicked

PdfException Refused(const char *message)
{
    return PdfException(PdfError::Unknown, QString::fromLatin1(message));
}

// The address in its normalised absolute form (lower-case scheme and host, percent-encoded, "/" for an
// empty web path), or nothing when it is not an absolute http, https or mailto address.
std::optional<QByteArray> LinkAddress(const QString &text)
{
    QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme();
    if (scheme == QStringLiteral("mailto")) {
        return url.toEncoded();
    }
    if ((scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) || url.host().isEmpty()) {
        return std::nullopt;
    }
    if (url.path().isEmpty()) {
        url.setPath(QStringLiteral("/"));
    }
    return url.toEncoded();
}

} // namespace

void AddLink(native::FPDF_PAGE page, const PdfContentEdit &edit)
{
    const std::optional<QByteArray> address = LinkAddress(edit.Uri);
    if (!address) {
        throw Refused("Enter a web address starting with https:// (or a mailto: address).");
    }
    const std::vector<double> &box = edit.Box;
    if (box.size() != 4 || !(box[2] - box[0] >= minimumLinkSide) || !(box[3] - box[1] >= minimumLinkSide)) {
        throw Refused("Draw the area of the link first.");
    }
    const auto &pdfium = Pdfium::Functions();
    const native::AnnotationHandle link(pdfium.FPDFPage_CreateAnnot(page, Pdfium::AnnotLink));
    const native::FS_RECTF rect{.left = static_cast<float>(box[0]),
                                .top = static_cast<float>(box[3]),
                                .right = static_cast<float>(box[2]),
                                .bottom = static_cast<float>(box[1])};
    if (!link || pdfium.FPDFAnnot_SetRect(link.get(), &rect) == 0
        || pdfium.FPDFAnnot_SetURI(link.get(), address->constData()) == 0) {
        throw Refused("The link could not be added.");
    }
    pdfium.FPDFAnnot_SetBorder(link.get(), 0, 0, 0);
    // PDFium writes a new annotation into the page's list as a direct dictionary, where readers expect an
    // object of its own; drawing the page with its annotations once makes PDFium store each of them so.
    marks::BuildAppearances(page);
}

void DeleteLink(native::FPDF_PAGE page, int index)
{
    const auto &pdfium = Pdfium::Functions();
    bool isLink = false;
    if (index >= 0 && index < pdfium.FPDFPage_GetAnnotCount(page)) {
        const native::AnnotationHandle annotation(pdfium.FPDFPage_GetAnnot(page, index));
        isLink = annotation && pdfium.FPDFAnnot_GetSubtype(annotation.get()) == Pdfium::AnnotLink;
    }
    if (!isLink) {
        throw Refused("That link is no longer on the page.");
    }
    if (pdfium.FPDFPage_RemoveAnnot(page, index) == 0) {
        throw Refused("The link could not be removed.");
    }
}

} // namespace quorin::pdfengine::links
