#pragma once

#include "engine/PdfPagePlan.h"
#include "engine/edits/PdfPageEdit.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace quorin::pdfengine::worker {
class IRemotePdfDocument;
}

namespace lumivelle::reader {

class EditHistory;
class PdfTabViewModel;

// How a feature changes the document of a tab: every change is composed into a new working copy, verified,
// put on the tab's history and shown in a new tab at the old one's place, so that it can be undone; the
// opened file is never written. One change runs at a time (DocumentContext::IsBusy). The editing feature
// implements it; the other features reach it through their DocumentContext.
class IEditPipeline
{
public:
    using DocumentList = std::vector<std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument>>;

    virtual ~IEditPipeline() = default;

    // Composes plan (source 0 is the tab's document, 1, 2, … the extra documents) with the edits into a new
    // working copy and shows it in place of tab at goToPage (else the current page, clamped), selecting the
    // pages select names when given. False, with nothing changed, while busy or after a reported failure.
    // The extra documents are closed in every case.
    [[nodiscard]] virtual QCoro::Task<bool> ChangeAsync(PdfTabViewModel *tab,
        std::vector<quorin::pdfengine::PdfPagePlan> plan, std::vector<quorin::pdfengine::PdfPageEdit> edits = {},
        DocumentList extra = {}, std::optional<int> goToPage = std::nullopt,
        std::optional<std::vector<int>> select = std::nullopt, bool keepScroll = false)
        = 0;
    // Puts a new tab over document in old's place (same path; history, else old's) at page, then closes
    // old. False, closing document, when old is no longer open: the change was dropped.
    [[nodiscard]] virtual QCoro::Task<bool> ReplaceAsync(PdfTabViewModel *old,
        std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> document, int page,
        std::shared_ptr<EditHistory> history, bool keepScroll)
        = 0;
    // Makes edits of the selected tab's marks (and of items saved like marks) one change, then selects the
    // mark with selectId on page pageIndex of the new tab. False, with the selection cleared, when no tab
    // is selected or the change was refused (busy) or failed (reported).
    [[nodiscard]] virtual QCoro::Task<bool> SaveMarksAsync(
        std::vector<quorin::pdfengine::PdfPageEdit> edits, int pageIndex, std::optional<QString> selectId)
        = 0;
    // Announces that a tab's undo, redo and modified state may have changed, after a feature put a change
    // on or took one off its history.
    virtual void RaiseEditState() = 0;

protected:
    IEditPipeline() = default;
    IEditPipeline(const IEditPipeline &) = default;
    IEditPipeline &operator=(const IEditPipeline &) = default;
};

} // namespace lumivelle::reader
