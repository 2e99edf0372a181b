// PdfDocument::Apply: the dispatch of page-edit records and the page visiting loop they share.

#include "engine/PdfDocument.h"

#include "platform/core/Overloaded.h"

#include "engine/PdfDocument_p.h"
#include "engine/PdfException.h"
#include "engine/content/ContentEditing_p.h"
#include "engine/edits/PageEditing_p.h"
#include "engine/forms/FormFields.h"
#include "engine/marks/MarkAnnotations.h"
#include "engine/redaction/Redaction_p.h"
#include "engine/stamps/Stamps_p.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "platform/core/Errors.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

namespace quorin::pdfengine {

using native::Pdfium;

namespace {

using core::Overloaded;

} // namespace

namespace edits {

void ForPages(native::FPDF_DOCUMENT document, const std::vector<int> &pages,
              const std::function<void(const EditedPage &)> &action)
{
    const std::scoped_lock lock(Pdfium::Sync());
    const auto &pdfium = Pdfium::Functions();
    const int count = pdfium.FPDF_GetPageCount(document);
    std::unordered_set<int> visited;
    for (const int index : pages) {
        if (!visited.insert(index).second) {
            continue;
        }
        if (index < 0 || index >= count) {
            throw PdfException::PageNotFound(index);
        }
        const native::PageHandle page(pdfium.FPDF_LoadPage(document, index));
        if (!page) {
            throw PageLoadError();
        }
        action(EditedPage{.Document = document, .Page = page.get(), .Index = index});
    }
}

void RegenerateContent(native::FPDF_PAGE page, const QString &failureMessage)
{
    const auto &pdfium = Pdfium::Functions();
    // PDFium writes anew only the streams whose objects it counts as changed, and then drops the resources
    // that the objects do not name, among them the graphics state it wrote at the start of a stream it
    // keeps: that stream would name a state the page no longer has. An identity transform counts every
    // object as changed, so the whole content is written against one set of resources.
    for (int index = pdfium.FPDFPage_CountObjects(page) - 1; index >= 0; --index) {
        if (const native::FPDF_PAGEOBJECT object = pdfium.FPDFPage_GetObject(page, index)) {
            pdfium.FPDFPageObj_Transform(object, 1, 0, 0, 1, 0, 0);
        }
    }
    if (pdfium.FPDFPage_GenerateContent(page) == 0) {
        throw PdfException(PdfError::Unknown, failureMessage);
    }
}

} // namespace edits

void PdfDocument::Apply(const std::vector<PdfPageEdit> &edits)
{
    // Building the appearances of a page's marks draws every mark on it: it is done once per page after a
    // run of mark edits, before any other edit, instead of after each mark (a thousand marks on a page
    // would cost a million drawings).
    std::vector<int> pagesWithNewMarks;
    const auto buildAppearances = [&] {
        edits::ForPages(m_impl->Handle(), std::exchange(pagesWithNewMarks, {}),
            [](const edits::EditedPage &page) { marks::BuildAppearances(page.Page); });
    };
    try {
        for (const PdfPageEdit &edit : edits) {
            if (!std::holds_alternative<PdfMarkEdit>(edit)) {
                buildAppearances();
            }
            ApplyOne(edit, pagesWithNewMarks);
        }
        buildAppearances();
    } catch (...) {
        // The marks written before the failure keep their appearances, as the document keeps them.
        try {
            buildAppearances();
        } catch (const std::exception &) {
            // The first failure is the one to report.
        }
        throw;
    }
}

void PdfDocument::ApplyOne(const PdfPageEdit &edit, std::vector<int> &pagesWithNewMarks)
{
    using edits::EditedPage;
    // Once per edit, not per list, so that other requests can run between the edits of a long list.
    const std::scoped_lock lock(Pdfium::Sync());
    const native::FPDF_DOCUMENT document = m_impl->Handle();
    m_impl->EditedInMemory = true;
    if (IsRedaction(edit) || std::holds_alternative<PdfContentEdit>(edit)) {
        m_impl->PicturesRepainted = true; // either may repaint or replace a picture
    }
    const auto forPages = [&](const std::function<void(const EditedPage &)> &action) {
        edits::ForPages(document, Pages(edit), action);
    };
    const auto unknown = [&](const auto &) {
        throw core::ArgumentException(QStringLiteral("Unknown edit %1.").arg(EditName(edit)), QStringLiteral("edits"));
    };
    std::visit(
        Overloaded {
            [&](const PdfCropEdit &crop) { forPages([&](const EditedPage &page) { edits::Crop(page, crop); }); },
            [&](const PdfResizeEdit &resize) {
                forPages([&](const EditedPage &page) { edits::Resize(page, resize); });
            },
            [&](const PdfContentEdit &content) {
                forPages([&](const EditedPage &page) { content::ApplyContent(page, content); });
            },
            [&](const PdfTextLayerEdit &layer) {
                forPages([&](const EditedPage &page) { edits::AddTextLayer(page, layer.Layer); });
            },
            [](const PdfRemoveHiddenEdit &) {
                // The worker runs the hidden-content sanitiser on the saved file instead.
            },
            [&](const PdfTextStampEdit &stamp) {
                const int total = Pdfium::Functions().FPDF_GetPageCount(document);
                int number = stamp.StartNumber; // grows by one per page visited
                forPages([&](const EditedPage &page) {
                    stamps::Stamp(page, stamp, stamps::Resolve(stamp, number++, total));
                });
            },
            [&](const PdfAddTextEdit &add) { forPages([&](const EditedPage &page) { stamps::AddText(page, add); }); },
            [&](const PdfMarkEdit &mark) {
                forPages([&](const EditedPage &page) {
                    marks::UpsertMark(page.Document, page.Page, *mark.Mark);
                    pagesWithNewMarks.push_back(page.Index);
                });
            },
            [&](const PdfMarkDeleteEdit &remove) {
                forPages([&](const EditedPage &page) { marks::DeleteMark(page.Page, remove); });
            },
            [&](const PdfMarkPlaceEdit &place) {
                forPages([&](const EditedPage &page) { marks::PlaceMark(page.Page, place); });
            },
            [&](const PdfFieldValueEdit &fill) {
                m_impl->FieldsFilled = true;
                if (fill.Text) {
                    m_impl->TypedWidgets.emplace_back(fill.Page, fill.AnnotIndex);
                }
                forPages([&](const EditedPage &page) { forms::FillField(m_impl->FormHandle(), page.Page, fill); });
            },
            [&](const PdfFlattenEdit &) {
                forPages([&](const EditedPage &page) { forms::FlattenPage(m_impl->FormHandle(), page.Page); });
            },
            [&](const PdfRedactEdit &redact) {
                forPages([&](const EditedPage &page) { redaction::Redact(page, redact.Areas, redact.Fill); });
            },
            [&](const PdfApplyRedactionsEdit &apply) {
                forPages([&](const EditedPage &page) {
                    m_impl->RedactedTexts.unite(redaction::ApplyRedactionMarks(page, apply.Fill));
                });
            },
            // The field-design kinds run afterwards on the engine's own writer; here they are a
            // caller's mistake.
            [&](const writing::PdfFieldCreateEdit &e) { unknown(e); },
            [&](const writing::PdfFieldUpdateEdit &e) { unknown(e); },
            [&](const writing::PdfFieldDeleteEdit &e) { unknown(e); },
        },
        edit);
}

} // namespace quorin::pdfengine
