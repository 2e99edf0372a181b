// PdfDocument::GetLinks: the Link annotations of a page and where they lead.

#include "engine/PdfDocument.h"

#include "engine/PdfDocument_p.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumStrings.h"

#include <algorithm>
#include <mutex>

namespace quorin::pdfengine {

using native::Pdfium;

namespace {

constexpr unsigned long actionUri = 3; // PDFACTION_URI
// The size compared with this limit includes the terminating NUL; a longer address is treated as
// if there were none.
constexpr unsigned long maxUriBytes = 65535;

// Calls PDFium twice, first with a null buffer to learn the length and then, through
// ReadByteString, to fetch the bytes.
QString UriOf(native::FPDF_DOCUMENT document, native::FPDF_ACTION action)
{
    const auto &pdfium = Pdfium::Functions();
    const unsigned long size = pdfium.FPDFAction_GetURIPath(document, action, nullptr, 0);
    // The length counts the terminating NUL, so 1 means an empty address. That, 0 and an oversized
    // length all give an empty string.
    if (size < 2 || size > maxUriBytes) {
        return {};
    }
    return QString::fromUtf8(native::ReadByteString([&](char *buffer, unsigned long length) {
        return pdfium.FPDFAction_GetURIPath(document, action, buffer, length);
    }));
}

// Fills in the address or the target page of a link annotation.
void ReadTarget(native::FPDF_DOCUMENT document, native::FPDF_ANNOTATION annotation, PdfLinkInfo &info)
{
    const auto &pdfium = Pdfium::Functions();
    const native::FPDF_LINK link = pdfium.FPDFAnnot_GetLink(annotation);
    if (link == nullptr) {
        return;
    }
    const native::FPDF_ACTION action = pdfium.FPDFLink_GetAction(link);
    // A URI action takes precedence over a destination and ends the search, so TargetPage keeps
    // its default of -1 even when the address turns out empty.
    if (action != nullptr && pdfium.FPDFAction_GetType(action) == actionUri) {
        info.Uri = UriOf(document, action);
        return;
    }
    native::FPDF_DEST destination = pdfium.FPDFLink_GetDest(document, link);
    // A link can name its destination directly or through an action; the action is asked only when
    // the link has no destination of its own.
    if (destination == nullptr && action != nullptr) {
        destination = pdfium.FPDFAction_GetDest(document, action);
    }
    info.TargetPage = destination != nullptr ? pdfium.FPDFDest_GetDestPageIndex(document, destination) : -1;
}

} // namespace

// Walks the whole annotation list under the PDFium lock, skipping whatever is not a readable link.
// AnnotIndex is therefore the position among all annotations, not among the links: links at
// positions 0 and 3 are returned with 0 and 3.
std::vector<PdfLinkInfo> PdfDocument::GetLinks(int pageIndex) const
{
    const std::scoped_lock lock(Pdfium::Sync());
    const auto &pdfium = Pdfium::Functions();
    const native::PageHandle page = m_impl->LoadPage(pageIndex);
    std::vector<PdfLinkInfo> links;
    const int count = pdfium.FPDFPage_GetAnnotCount(page.get());
    for (int index = 0; index < count; ++index) {
        const native::AnnotationHandle annotation(pdfium.FPDFPage_GetAnnot(page.get(), index));
        native::FS_RECTF rect{};
        if (!annotation || pdfium.FPDFAnnot_GetSubtype(annotation.get()) != Pdfium::AnnotLink
            || pdfium.FPDFAnnot_GetRect(annotation.get(), &rect) == 0) {
            continue;
        }
        // A file may store the corners in either order, so the edges are sorted: left 200 and
        // right 100 become Left 100 and Right 200.
        PdfLinkInfo info{.AnnotIndex = index,
                         .Left = std::min(rect.left, rect.right),
                         .Bottom = std::min(rect.bottom, rect.top),
                         .Right = std::max(rect.left, rect.right),
                         .Top = std::max(rect.bottom, rect.top)};
        ReadTarget(m_impl->Handle(), annotation.get(), info);
        links.push_back(std::move(info));
    }
    return links;
}

} // namespace quorin::pdfengine
