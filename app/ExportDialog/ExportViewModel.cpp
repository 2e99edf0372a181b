/*
 * Backs the export dialog: it offers the formats as cards, keeps exactly one chosen through their
 * change signals, and works out which pages to export. The scope and the range text together
 * decide whether there is a problem, and a problem disables the export command. Both commands end
 * by asking for the dialog to close; the caller then reads the accepted flag, the chosen format
 * and the pages.
 */
#include "app/ExportDialog/ExportViewModel.h"

#include "app/ExportDialog/ExportChoice.h"
#include "engine/PdfPageRange.h"
#include "platform/localization/Localizer.h"
#include "ui/RelayCommand.h"

namespace lumivelle::conversion {

namespace {

using quorin::pdfengine::conversion::PdfExportFormat;

// Plain char pointers let the table be constexpr; the constructor turns them into QStrings.
struct ChoiceRow {
    PdfExportFormat Format;
    const char *Extension;
    const char *Icon;
    const char *Fidelity;
};

// In the order of the cards.
constexpr ChoiceRow choiceRows[] = {
    {PdfExportFormat::WordText, ".docx", "Icon.FileDocument", "editable"},
    {PdfExportFormat::WordPictures, ".docx", "Icon.Image", "exact"},
    {PdfExportFormat::PowerPointPictures, ".pptx", "Icon.Present", "exact"},
    {PdfExportFormat::Excel, ".xlsx", "Icon.Table", "experimental"},
    {PdfExportFormat::Html, ".html", "Icon.Code", "editable"},
    {PdfExportFormat::Markdown, ".md", "Icon.TextBox", "editable"},
    {PdfExportFormat::Text, ".txt", "Icon.TextBox", "text"},
    {PdfExportFormat::Json, ".json", "Icon.Code", "text"},
};

} // namespace

// currentPage counts from one, as Pages() shows by subtracting one.
ExportViewModel::ExportViewModel(int pageCount, int currentPage, PdfExportFormat initial, QObject *parent)
    : QObject(parent)
    , m_choices(new quorin::ui::ObjectListModel<ExportChoice>(this))
    , m_pageCount(pageCount)
    , m_currentPage(currentPage)
    , m_exportCommand(new quorin::ui::RelayCommand([this] { Export(); }, [this] { return !HasProblem(); }, this))
    , m_cancelCommand(new quorin::ui::RelayCommand([this] { Cancel(); }, this))
{
    for (const ChoiceRow &row : choiceRows) {
        auto choice = std::make_unique<ExportChoice>(row.Format, QString::fromLatin1(row.Extension),
            QString::fromLatin1(row.Icon), QString::fromLatin1(row.Fidelity));
        // Selected before the signal is connected, so the initial choice does not set off
        // OnChoiceSelected.
        choice->SetIsSelected(row.Format == initial);
        // The raw pointer is taken before the move because the list owns the choice afterwards;
        // the slot needs it to know which card changed.
        ExportChoice *added = choice.get();
        connect(added, &ExportChoice::IsSelectedChanged, this, [this, added] { OnChoiceSelected(added); });
        m_choices->Append(std::move(choice));
    }
}

ExportViewModel::~ExportViewModel() = default;

ExportChoice *ExportViewModel::Selected() const
{
    for (int row = 0; row < m_choices->Count(); ++row) {
        if (m_choices->At(row)->IsSelected()) {
            return m_choices->At(row);
        }
    }
    // With no card selected, for instance after the chosen one was cleared, the first card,
    // WordText, stands in, so callers need no null check.
    return m_choices->At(0);
}

void ExportViewModel::OnChoiceSelected(ExportChoice *choice)
{
    // Clearing a card raises the same signal, so that call must stop here. Going from WordText to
    // Excel, Excel's call clears WordText, whose own call returns at once, and SelectedChanged is
    // sent once.
    if (!choice->IsSelected()) {
        return;
    }
    for (int row = 0; row < m_choices->Count(); ++row) {
        if (m_choices->At(row) != choice) {
            m_choices->At(row)->SetIsSelected(false);
        }
    }
    Q_EMIT SelectedChanged();
}

void ExportViewModel::SetScopeIndex(int value)
{
    if (m_scopeIndex == value) {
        return;
    }
    m_scopeIndex = value;
    Q_EMIT ScopeIndexChanged();
    // The problem depends on the scope as well as on the text, so both setters announce it and
    // have the command's state read again.
    Q_EMIT ProblemChanged();
    m_exportCommand->RaiseCanExecuteChanged();
}

void ExportViewModel::SetRangeText(const QString &value)
{
    if (m_rangeText == value) {
        return;
    }
    m_rangeText = value;
    Q_EMIT RangeTextChanged();
    Q_EMIT ProblemChanged();
    m_exportCommand->RaiseCanExecuteChanged();
}

QString ExportViewModel::Problem() const
{
    std::vector<int> pages;
    // Outside the range scope the text is not parsed at all, so a bad range left in the box does
    // no harm there.
    if (!IsRange() || quorin::pdfengine::PdfPageRange::TryParse(m_rangeText, m_pageCount, pages)) {
        return {};
    }
    return quorin::localization::Localizer::Current().Format(QStringLiteral("pdf.edit.rangeInvalid"), {m_pageCount});
}

std::vector<int> ExportViewModel::Pages() const
{
    if (m_scopeIndex == 1) {
        // The exporter counts pages from zero: current page 5 gives {4}.
        return {m_currentPage - 1};
    }
    std::vector<int> pages;
    if (IsRange() && quorin::pdfengine::PdfPageRange::TryParse(m_rangeText, m_pageCount, pages)) {
        return pages;
    }
    // An empty list means all pages to ExportToAsync. A range that cannot be read ends here too,
    // which is why the export command has to stay disabled while there is a problem.
    return {};
}

void ExportViewModel::Export()
{
    // Set before the signal, so that whatever closes the dialog already finds the choice accepted.
    m_accepted = true;
    Q_EMIT closeRequested();
}

// Leaves the accepted flag untouched, which is how the caller tells a cancel from an export.
void ExportViewModel::Cancel()
{
    Q_EMIT closeRequested();
}

} // namespace lumivelle::conversion
