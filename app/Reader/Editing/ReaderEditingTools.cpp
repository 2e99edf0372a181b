// The page-tools panel of the reader: its scope texts, its apply action and the page menus that open it.

#include "app/Reader/PageEdit/PageEditOptions.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "engine/PdfPageRange.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"

#include <QFileInfo>

#include <numeric>

namespace lumivelle {

namespace {

using quorin::localization::Localizer;
using reader::PdfTabViewModel;

// The ribbon's Edit tab.
constexpr int editRibbonTab = 5;

} // namespace

void ReaderPageViewModel::InitEditing()
{
    m_edit->SetShowScopeChoice(true);
    // The lambda holds a plain pointer to the page, so the command must not run once the page is
    // gone.
    m_edit->SetApplyCommand(new quorin::ui::AsyncRelayCommand(
        [this](std::stop_token) -> QCoro::Task<> { (void)co_await ApplyEditAsync(); }, m_edit));
    UpdateSelectedPagesText();
}

void ReaderPageViewModel::UpdateSelectedPagesText()
{
    // With nothing selected the text still speaks of one page; three selected pages give 3.
    const qint64 count = std::max<qint64>(1, static_cast<qint64>(m_selectedPages.size()));
    m_edit->SetSelectedPagesText(Localizer::Current().Format(QStringLiteral("pdf.edit.scope.selectedPages"), {count}));
}

// Turns the chosen scope into a list of zero-based pages, has the edits built for them and hands
// these to ChangeAsync. The identity plan keeps the number and order of the pages.
QCoro::Task<bool> ReaderPageViewModel::ApplyEditAsync()
{
    PdfTabViewModel *tab = SelectedDocument();
    if (tab == nullptr) {
        co_return false;
    }
    const int pageCount = tab->PageCount();
    std::vector<int> pages;
    // Scope 1 takes the target pages and scope 2 the typed range; any other value means the whole
    // document.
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
        // Fills in the page indexes from zero: a document of 4 pages gives 0, 1, 2, 3.
        std::iota(pages.begin(), pages.end(), 0);
    }
    const QString fileName = QFileInfo(tab->Path()).fileName();
    std::vector<editing::PageTarget> targets;
    for (const int page : pages) {
        targets.push_back({page, tab->Pages().at(static_cast<std::size_t>(page))->Size(), fileName});
    }
    editing::PageEdits built = m_edit->BuildEdits(targets);
    // The result holds either a problem or the edits. The problem has to be ruled out first,
    // because std::get below throws if the edits are not there.
    if (const auto *problem = std::get_if<editing::EditProblem>(&built)) {
        ReportWarning(problem->Title, problem->Message);
        co_return false;
    }
    // Nothing is awaited before this call, so the plain tab pointer is still the one checked
    // above.
    co_return co_await ChangeAsync(tab, reader::PagePlans::Identity(pageCount),
        std::move(std::get<std::vector<quorin::pdfengine::PdfPageEdit>>(built)));
}

void ReaderPageViewModel::ChooseTool(int index)
{
    m_edit->SetToolIndex(index);
}

void ReaderPageViewModel::OpenEditTool(const QString &parameter)
{
    bool ok = false;
    const int value = parameter.toInt(&ok);
    if (!SelectedDocument() || !ok) {
        return;
    }
    // A number out of range opens the nearest tool: "-3" the first, "99" the last. Text that is
    // not a number has already been turned away.
    const int tool = std::clamp(value, 0, editing::PageEditOptions::ToolCount - 1);
    m_edit->SetScopeIndex(1);
    m_edit->SetToolIndex(tool);
    SetRibbonTab(editRibbonTab);
    SetRibbonCollapsed(false);
    // Sent last, when scope, tool and ribbon are already set, and with the clamped index rather
    // than the one asked for.
    Q_EMIT EditToolRequested(tool);
}

quorin::ui::RelayCommand *ReaderPageViewModel::OpenEditToolCommand() const
{
    return CommandAs<quorin::ui::RelayCommand>("openEditToolCommand");
}

} // namespace lumivelle
