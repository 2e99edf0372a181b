/*
 * Opens a PDF from memory, lets a callback change one page, and collects the bytes that PDFium
 * hands to Append in a QByteArray. One lock is held from loading to saving; the handles are
 * declared after it and so close before it is released.
 */
#include "tests/engine/marks/NativePage.h"

#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumHandles.h"

#include <gtest/gtest.h>

#include <mutex>

namespace vellix::testing {

using namespace quorin::pdfengine::native;

namespace {

struct Sink {
    FPDF_FILEWRITE Base; // first, so PDFium's pointer is a pointer to the whole record
    QByteArray *Bytes;
};

int Append(FPDF_FILEWRITE *self, const void *data, unsigned long size)
{
    reinterpret_cast<Sink *>(self)->Bytes->append(static_cast<const char *>(data), static_cast<qsizetype>(size));
    // A zero here would tell PDFium that the write failed.
    return 1;
}

} // namespace

QByteArray EditPage(const QByteArray &pdf, int pageIndex,
                    const std::function<void(FPDF_DOCUMENT, FPDF_PAGE)> &action)
{
    Pdfium::EnsureInitialized();
    const std::scoped_lock lock(Pdfium::Sync());
    const auto &pdfium = Pdfium::Functions();
    const DocumentHandle document(pdfium.FPDF_LoadMemDocument64(pdf.constData(), static_cast<std::size_t>(pdf.size()), nullptr));
    EXPECT_TRUE(document);
    // EXPECT_TRUE records a failure but does not leave the function, so a null handle needs its
    // own return.
    if (!document) {
        return {};
    }
    {
        // The inner block closes the page before the document is saved.
        const PageHandle page(pdfium.FPDF_LoadPage(document.get(), pageIndex));
        EXPECT_TRUE(page);
        if (!page) {
            return {};
        }
        action(document.get(), page.get());
    }
    QByteArray saved;
    Sink sink{{1, &Append}, &saved};
    EXPECT_NE(pdfium.FPDF_SaveAsCopy(document.get(), &sink.Base, 0), 0);
    return saved;
}

} // namespace vellix::testing
