/*
 * Applies field-design edits to a PDF held in memory, one incremental revision per edit. The bytes
 * written for one edit are opened again as the input of the next, so later edits see earlier
 * results.
 */
#include "engine/forms/design/PdfFormEditor.h"

#include "engine/forms/design/FormRevision_p.h"
#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfUpdate.h"
#include "platform/core/Errors.h"
#include "platform/core/Overloaded.h"

namespace quorin::pdfengine {

namespace {

// Applies one edit to bytes and returns the bytes with one more revision.
QByteArray ApplyOne(const QByteArray &pdf, const PdfPageEdit &edit)
{
    const writing::PdfFile file(pdf);
    writing::PdfUpdate update(file);
    formdesign::FormRevision revision(file, update);
    std::visit(core::Overloaded {
                   [&](const writing::PdfFieldCreateEdit &e) { revision.Create(e.Spec); },
                   [&](const writing::PdfFieldUpdateEdit &e) { revision.Change(e); },
                   [&](const writing::PdfFieldDeleteEdit &e) { revision.Delete(e.Page, e.WidgetIndex); },
                   [](const auto &) {
                       // Any other kind of page edit ends the whole call with an exception.
                       throw core::ArgumentException(
                           QStringLiteral("Only field-design edits can be applied to the form."),
                           QStringLiteral("edits"));
                   },
               },
               edit);
    return update.Write();
}

} // namespace

// Widget indexes count in the document as the earlier edits left it: after deleting index 0, the
// former 1 is 0. An empty list returns the input.
QByteArray PdfFormEditor::Apply(const QByteArray &pdf, const std::vector<PdfPageEdit> &edits)
{
    QByteArray current = pdf;
    for (const PdfPageEdit &edit : edits) {
        current = ApplyOne(current, edit);
    }
    return current;
}

} // namespace quorin::pdfengine
