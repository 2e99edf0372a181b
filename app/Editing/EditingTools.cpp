// The page-tools panel: its scope texts, its apply action and the page menus that open it.

#include "app/Editing/EditingController.h"

#include "app/Reader/DocumentContext.h"
#include "app/Reader/PageEdit/PageEditOptions.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/PdfPageRange.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"

#include <QFileInfo>

#include <numeric>

namespace lumivelle::editing {

namespace {

using quorin::localization::Localizer;
using reader::PdfTabViewModel;

} // namespace

// Wires the shared options object m_edit to this controller: the scope choice is shown, the apply
// command runs ApplyEditAsync, and the selection text gets its first value.
void EditingController::InitPageTools()
{
    m_edit->SetShowScopeChoice(true);
    // The command is a child of m_edit, while its lambda holds this controller. The stop token is
    // not passed on, and the bool is dropped because ApplyEditAsync has reported a bad range or
    // edit itself.
    m_edit->SetApplyCommand(new quorin::ui::AsyncRelayCommand(
        [this](std::stop_token) -> QCoro::Task<> { (void)co_await ApplyEditAsync(); }, m_edit));
    UpdateSelectedPagesText();
}

void EditingController::UpdateSelectedPagesText()
{
    // The count shown is at least 1: an empty selection reads as 1, three selected pages as 3.
    const qint64 count = std::max<qint64>(1, static_cast<qint64>(m_selectedPages.size()));
    m_edit->SetSelectedPagesText(Localizer::Current().Format(QStringLiteral("pdf.edit.scope.selectedPages"), {count}));
}

// Gives false when no tab is selected, the range cannot be read or the options yield a problem;
// otherwise the result is that of ChangeAsync.
QCoro::Task<bool> EditingController::ApplyEditAsync()
{
    PdfTabViewModel *tab = m_document.SelectedTab();
    if (tab == nullptr) {
        co_return false;
    }
    const int pageCount = tab->PageCount();
    std::vector<int> pages;
    // Scope 1 takes the pages from TargetPages and scope 2 the typed range; any other index means
    // the whole document.
    if (m_edit->ScopeIndex() == 1) {
        pages = TargetPages(*tab);
    } else if (m_edit->ScopeIndex() == 2) {
        if (!quorin::pdfengine::PdfPageRange::TryParse(m_edit->RangeText(), pageCount, pages)) {
            const Localizer &texts = Localizer::Current();
            ReportWarning(texts.Get(QStringLiteral("pdf.edit.failed")),
                texts.Format(QStringLiteral("pdf.edit.rangeInvalid"), {pageCount}));
            co_return false;
        }
    } else {
        pages.resize(static_cast<std::size_t>(pageCount));
        // Page indexes start at zero, so a document of 3 pages gives 0, 1, 2.
        std::iota(pages.begin(), pages.end(), 0);
    }
    const QString fileName = QFileInfo(tab->Path()).fileName();
    std::vector<PageTarget> targets;
    for (const int page : pages) {
        targets.push_back({page, tab->Pages().at(static_cast<std::size_t>(page))->Size(), fileName});
    }
    PageEdits built = m_edit->BuildEdits(targets);
    // std::get throws when the variant holds another type, so the problem case has to leave before
    // the edits are taken out.
    if (const auto *problem = std::get_if<EditProblem>(&built)) {
        ReportWarning(problem->Title, problem->Message);
        co_return false;
    }
    co_return co_await ChangeAsync(tab, reader::PagePlans::Identity(pageCount),
        std::move(std::get<std::vector<quorin::pdfengine::PdfPageEdit>>(built)));
}

void EditingController::ChooseTool(int index)
{
    m_edit->SetToolIndex(index);
}

void EditingController::OpenEditTool(const QString &parameter)
{
    bool ok = false;
    const int value = parameter.toInt(&ok);
    // toInt clears ok for empty or non-numeric text, so such a parameter opens nothing.
    if (!m_document.SelectedTab() || !ok) {
        return;
    }
    const int tool = std::clamp(value, 0, PageEditOptions::ToolCount - 1);
    // Scope 1 makes a following apply work on the pages of TargetPages.
    m_edit->SetScopeIndex(1);
    m_edit->SetToolIndex(tool);
    m_services.ShowEditRibbon();
    // The signal carries the clamped index, not the raw parameter: -1 arrives as 0.
    Q_EMIT EditToolRequested(tool);
}

} // namespace lumivelle::editing
