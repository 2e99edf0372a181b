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
        const bool removeHidden = std::any_of(edits.begin(), edits.end(),
            [](const PdfPageEdit &e) { return std::holds_alternative<PdfRemoveHiddenEdit>(e); });
        if (removeHidden) {
            result.Bytes = writing::PdfSanitizer::RemoveHidden(result.Bytes, password);
        }
        result.Bytes = writing::PdfRedactionTraces::Remove(result.Bytes, RedactedPages(edits), password);
        // The form still lists the widgets the redaction took off the pages, and their fields' values.
        result.Bytes = writing::PdfOrphanFields::Remove(result.Bytes, password);
        result.Bytes = PdfWorkerPending::RemoveUnused(result.Bytes, password);
    }
    return result;
}

} // namespace quorin::pdfengine::worker
