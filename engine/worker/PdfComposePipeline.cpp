#include "engine/worker/PdfComposePipeline.h"

#include "engine/PdfDocument.h"
#include "engine/forms/design/PdfFormEditor.h"
#include "engine/worker/PdfWorkerPending.h"
#include "engine/writing/PdfOrphanFields.h"
#include "engine/writing/PdfRedactionTraces.h"
#include "engine/writing/PdfSanitizer.h"

#include <QBuffer>

#include <algorithm>

namespace quorin::pdfengine::worker {

namespace {

// The in-place copy of a single source, or nothing when the plan needs a new
// document. A copy is changed in place only when our own reader finds the file
// sound: PDFium can crash deleting pages of a file whose cross-reference table
// it had to rebuild, and it keeps a looping page tree as it is; a new document
// is built from the pages instead.
std::unique_ptr<PdfDocument> InPlaceCopy(
    const std::vector<const PdfDocument *> &sources, const std::vector<PdfPagePlan> &plan)
{
    if (sources.size() != 1 || sources.front() == nullptr) {
        return nullptr;
    }
    std::unique_ptr<PdfDocument> copy = sources.front()->Reopen();
    if (copy && (!copy->HasSoundPageTree() || !copy->TryApplyPlanInPlace(plan))) {
        copy.reset();
    }
    return copy;
}

QByteArray SaveToMemory(const PdfDocument &document, bool incremental)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    document.Save(buffer, false, incremental);
    buffer.close();
    return bytes;
}

template<typename Predicate>
std::vector<PdfPageEdit> Select(const std::vector<PdfPageEdit> &edits, Predicate keep)
{
    std::vector<PdfPageEdit> selected;
    std::copy_if(edits.begin(), edits.end(), std::back_inserter(selected), keep);
    return selected;
}

// The pages the redaction edits of the list visit (the hidden-content edit names none).
std::vector<int> RedactedPages(const std::vector<PdfPageEdit> &edits)
{
    std::vector<int> pages;
    for (const PdfPageEdit &edit : edits) {
        if (IsRedaction(edit)) {
            const std::vector<int> visited = Pages(edit);
            pages.insert(pages.end(), visited.begin(), visited.end());
        }
    }
    return pages;
}

template<typename Edit>
bool Has(const std::vector<PdfPageEdit> &edits)
{
    return std::any_of(
        edits.begin(), edits.end(), [](const PdfPageEdit &e) { return std::holds_alternative<Edit>(e); });
}

// What follows a redaction on the saved bytes, so that nothing of the removed content survives elsewhere in
// the file: the hidden content when asked, the traces outside the pages, the form's fields whose widgets
// were removed, and every object nothing refers to any more (the old revisions among them).
QByteArray FinishRedaction(
    QByteArray bytes, const std::vector<PdfPageEdit> &edits, const std::optional<QString> &password)
{
    if (Has<PdfRemoveHiddenEdit>(edits)) {
        bytes = writing::PdfSanitizer::RemoveHidden(bytes, password);
    }
    bytes = writing::PdfRedactionTraces::Remove(bytes, RedactedPages(edits), password);
    bytes = writing::PdfOrphanFields::Remove(bytes, password);
    return PdfWorkerPending::RemoveUnused(bytes, password);
}

} // namespace

PdfComposeResult ComposePdf(const std::vector<const PdfDocument *> &sources, const std::vector<PdfPagePlan> &plan,
    const std::vector<PdfPageEdit> &edits)
{
    std::unique_ptr<PdfDocument> target = InPlaceCopy(sources, plan);
    const bool inPlace = target != nullptr;
    if (!inPlace) {
        target = PdfDocument::Compose(sources, plan);
    }

    const std::vector<PdfPageEdit> pageEdits = Select(edits, [](const PdfPageEdit &e) { return !IsFormEdit(e); });
    const std::vector<PdfPageEdit> formEdits = Select(edits, [](const PdfPageEdit &e) { return IsFormEdit(e); });
    target->Apply(pageEdits);

    const bool redaction = std::any_of(edits.begin(), edits.end(), [](const PdfPageEdit &e) { return IsRedaction(e); });
    const bool incremental = !redaction && inPlace && target->SignatureCount() > 0;
    // A copy changed in place is saved with its security, so every later step opens it as the user did.
    const std::optional<QString> password = inPlace ? target->OpenPassword() : std::nullopt;
    PdfComposeResult result{.PageCount = target->PageCount(), .Bytes = SaveToMemory(*target, incremental)};
    target.reset();

    if (!formEdits.empty()) {
        result.Bytes = PdfFormEditor::Apply(result.Bytes, formEdits);
    }
    if (redaction) {
        result.Bytes = FinishRedaction(result.Bytes, edits, password);
    } else if (Has<PdfFlattenEdit>(edits)) {
        // Flattening turned the widgets into page content; their fields would still make the file a form.
        result.Bytes = writing::PdfOrphanFields::Remove(result.Bytes, password);
    }
    return result;
}

} // namespace quorin::pdfengine::worker
