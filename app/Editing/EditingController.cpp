// The editing feature's commands, its page selection and the state its commands read.

#include "app/Editing/EditingController.h"

#include "app/Reader/DocumentContext.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/PageEdit/PageEditOptions.h"
#include "app/Reader/PageOperations/SplitChoice.h"
#include "app/Reader/PdfTabViewModel.h"
#include "platform/localization/Localizer.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace lumivelle::editing {

namespace {

using quorin::localization::Localizer;
using quorin::ui::commands::Async;
using quorin::ui::commands::AsyncWithParameter;
using quorin::ui::commands::Plain;
using quorin::ui::commands::WithParameter;
using quorin::ui::shell::NotificationSeverity;
using reader::PdfTabViewModel;

// A command runs an operation for its effect; whether it changed anything is for its other callers.
QCoro::Task<> Drop(QCoro::Task<bool> task)
{
    (void)co_await std::move(task);
}

// The page tools, in the order of the page-edit options' tool index, each also a command of its own that
// opens its panel, so that the palette offers it.
struct PageToolCommand {
    const char *Name;
    const char *Id;
    const char *TitleKey;
};
// A position in this table is the tool index handed to OpenEditTool, so moving a row makes its
// command open another tool's panel.
constexpr PageToolCommand pageTools[] = {
    {"cropPagesCommand", "pdf.cropPages", "pdf.cmd.cropPages"},
    {"resizePagesCommand", "pdf.resizePages", "pdf.cmd.resizePages"},
    {"pageNumbersCommand", "pdf.pageNumbers", "pdf.cmd.pageNumbers"},
    {"headerFooterCommand", "pdf.headerFooter", "pdf.cmd.headerFooter"},
    {"watermarkCommand", "pdf.watermark", "pdf.cmd.watermark"},
};

} // namespace

// The two option objects are created as children of this controller, so Qt deletes them with it
// and the raw pointers need no cleanup. They exist before the commands are declared and before the
// busy signal is connected, since that handler writes to m_edit.
EditingController::EditingController(reader::DocumentContext &document, EditingServices services, QObject *parent)
    : FeatureController(this, parent)
    , m_document(document)
    , m_services(std::move(services))
    , m_edit(new PageEditOptions(this))
    , m_split(new reader::SplitChoice(this))
{
    DeclareCommands();
    InitPageTools();
    connect(&m_document, &reader::DocumentContext::IsBusyChanged, this, [this] {
        // The panel keeps its own busy flag, and the idle conditions of the commands read the
        // document's. Both are refreshed here, or buttons would stay in their old state when a
        // change starts or ends.
        m_edit->SetIsBusy(m_document.IsBusy());
        RaiseCanExecute();
    });
}

// Each row gives the command's name, id, title key, shortcut, second shortcut, condition and
// handler. A null id and title, as for saveTabAsCommand, leave a command that can be run by name
// only, and an empty condition puts no test on it here.
void EditingController::DeclareCommands()
{
    // Undo and redo do not use this condition: theirs looks at the history alone, and StepAsync
    // itself returns without a step while the document is busy.
    auto idle = [this] { return !m_document.IsBusy(); };
    std::vector<quorin::ui::commands::CommandDeclaration> declarations {
        {"undoEditCommand", "pdf.undo", "pdf.cmd.undo", "Ctrl+Z", nullptr, [this] { return CanUndo(); },
            Async([this] { return StepAsync(true); })},
        {"redoEditCommand", "pdf.redo", "pdf.cmd.redo", "Ctrl+Y", "Ctrl+Shift+Z", [this] { return CanRedo(); },
            Async([this] { return StepAsync(false); })},
        {"saveAsCommand", "pdf.saveAs", "pdf.cmd.saveAs", "Ctrl+S", nullptr, idle,
            Async([this] { return Drop(SaveAsAsync(m_document.SelectedTab())); })},
        {"saveTabAsCommand", nullptr, nullptr, nullptr, nullptr, idle, AsyncWithParameter([this](QVariant tab) {
             // A parameter that holds no object, or one of another type, arrives as a null tab.
             return SaveTabAsAsync(qobject_cast<PdfTabViewModel *>(tab.value<QObject *>()));
         })},
        {"extractPagesCommand", "pdf.extractPages", "pdf.cmd.extractPages", nullptr, nullptr, idle,
            Async([this] { return ExtractPagesAsync(); })},
        {"splitCommand", "pdf.split", "pdf.cmd.split", nullptr, nullptr, idle, Async([this] { return SplitAsync(); })},
        {"rotatePagesRightCommand", "pdf.rotatePagesRight", "pdf.cmd.rotatePagesRight", nullptr, nullptr, {},
            Async([this] { return Drop(RotatePagesAsync(1)); })},
        {"rotatePagesLeftCommand", "pdf.rotatePagesLeft", "pdf.cmd.rotatePagesLeft", nullptr, nullptr, {},
            Async([this] { return Drop(RotatePagesAsync(-1)); })},
        {"deletePagesCommand", "pdf.deletePages", "pdf.cmd.deletePages", nullptr, nullptr, {},
            Async([this] { return Drop(DeletePagesAsync()); })},
        {"duplicatePagesCommand", "pdf.duplicatePages", "pdf.cmd.duplicatePages", nullptr, nullptr, {},
            Async([this] { return Drop(DuplicatePagesAsync()); })},
        {"movePagesUpCommand", "pdf.movePagesUp", "pdf.cmd.movePagesUp", nullptr, nullptr, {},
            Async([this] { return Drop(MovePagesAsync(-1)); })},
        {"movePagesDownCommand", "pdf.movePagesDown", "pdf.cmd.movePagesDown", nullptr, nullptr, {},
            Async([this] { return Drop(MovePagesAsync(1)); })},
        {"reversePagesCommand", "pdf.reversePages", "pdf.cmd.reversePages", nullptr, nullptr, {},
            Async([this] { return Drop(ReversePagesAsync()); })},
        {"insertBlankPageCommand", "pdf.insertBlankPage", "pdf.cmd.insertBlankPage", nullptr, nullptr, {},
            Async([this] { return Drop(InsertBlankPageAsync()); })},
        {"insertFromFileCommand", "pdf.insertFromFile", "pdf.cmd.insertFromFile", nullptr, nullptr, {},
            Async([this] { return InsertFromFileAsync(); })},
        {"combineFilesCommand", "pdf.combineFiles", "pdf.cmd.combineFiles", nullptr, nullptr, {},
            Async([this] { return CombineFilesAsync(); })},
        {"insertImagesCommand", "pdf.insertImages", "pdf.cmd.insertImages", nullptr, nullptr, {},
            Async([this] { return InsertImagesAsync(); })},
        {"replacePagesCommand", "pdf.replacePages", "pdf.cmd.replacePages", nullptr, nullptr, {},
            Async([this] { return ReplacePagesAsync(); })},
        {"interleaveCommand", "pdf.interleave", "pdf.cmd.interleave", nullptr, nullptr, {},
            Async([this] { return InterleaveAsync(); })},
        {"selectAllPagesCommand", "pdf.selectAllPages", "pdf.cmd.selectAllPages", nullptr, nullptr, {},
            Plain([this] { SelectAllPages(); })},
        {"openEditToolCommand", nullptr, nullptr, nullptr, nullptr, {},
            WithParameter([this](const QVariant &tool) { OpenEditTool(tool.toString()); })},
    };
    // Catches a tool added on one side only. It compares the counts, not the order.
    static_assert(std::size(pageTools) == PageEditOptions::ToolCount);
    for (std::size_t index = 0; index < std::size(pageTools); ++index) {
        const PageToolCommand &tool = pageTools[index];
        // The index is captured by value because the loop variable is gone when the command runs.
        // The third row, index 2, calls OpenEditTool("2"), the same text form that
        // openEditToolCommand takes.
        declarations.push_back({tool.Name, tool.Id, tool.TitleKey, nullptr, nullptr, {},
            Plain([this, index] { OpenEditTool(QString::number(index)); })});
    }
    Declare(std::move(declarations));
}

// The page selection.

QList<int> EditingController::SelectedPagesList() const
{
    return {m_selectedPages.cbegin(), m_selectedPages.cend()};
}

// The set drops duplicates and sorts, so {4, 1, 4} is stored as {1, 4}. Page numbers are not
// checked against a document here; TargetPages passes the page count along for that.
void EditingController::SetSelectedPages(const std::vector<int> &pages)
{
    const std::set<int> distinct(pages.cbegin(), pages.cend());
    std::vector<int> sorted(distinct.cbegin(), distinct.cend());
    // An equal selection ends here without a signal, so a view that writes back what it was just
    // told does not start another round.
    if (sorted == m_selectedPages) {
        return;
    }
    m_selectedPages = std::move(sorted);
    // Refreshed before the signal, so that a listener reading the text finds it in step with the
    // new selection.
    UpdateSelectedPagesText();
    Q_EMIT SelectedPagesChanged();
}

// The selectedPages property has no setter, so this is the way in for QML; it goes through the
// same sorting and comparison as calls from C++.
void EditingController::setSelectedPages(const QList<int> &pages)
{
    SetSelectedPages({pages.cbegin(), pages.cend()});
}

void EditingController::SelectPageForMenu(int index)
{
    // A page that is already selected keeps the whole selection: with {1, 2, 5}, a press on 2
    // leaves all three pages as the target, while a press on 7 makes it {7}.
    if (std::find(m_selectedPages.cbegin(), m_selectedPages.cend(), index) != m_selectedPages.cend()) {
        return;
    }
    // The braces make a list with index as its one element, not a vector of that length.
    SetSelectedPages({index});
    Q_EMIT SelectionRestoreRequested(SelectedPagesList());
}

std::vector<int> EditingController::TargetPages(const PdfTabViewModel &tab) const
{
    // The selection is not tied to a tab and can outlast the document it was made in, so the tab's
    // page count and current page go along with it.
    return reader::PagePlans::TargetPages(m_selectedPages, tab.PageCount(), tab.CurrentPage());
}

void EditingController::SelectAllPages()
{
    if (!m_document.SelectedTab()) {
        return;
    }
    // A document of three pages gives {0, 1, 2}.
    std::vector<int> all(static_cast<std::size_t>(m_document.SelectedTab()->PageCount()));
    std::iota(all.begin(), all.end(), 0);
    SetSelectedPages(all);
    // Sent even when SetSelectedPages found nothing new, so the thumbnails are brought in line in
    // that case too.
    Q_EMIT SelectionRestoreRequested(SelectedPagesList());
}

// False without a selected tab. The history is shared with the tab that replaces this one after a
// change, so the answer carries over the swap.
bool EditingController::CanUndo() const
{
    return m_document.SelectedTab() && m_document.SelectedTab()->History().CanUndo();
}

bool EditingController::CanRedo() const
{
    return m_document.SelectedTab() && m_document.SelectedTab()->History().CanRedo();
}

bool EditingController::IsModified() const
{
    return m_document.SelectedTab() && m_document.SelectedTab()->IsModified();
}

// The pipeline calls this after a tab swap, after an undo or redo attempt and after a failed
// change. The signal updates the bound properties, and the second call makes the commands ask
// their conditions again; either one alone would leave the other half stale.
void EditingController::RaiseEditState()
{
    Q_EMIT EditStateChanged();
    RaiseCanExecute();
}

void EditingController::RaiseTexts()
{
    m_edit->RaiseTexts();
    // Otherwise this text is rebuilt only when the selection changes, so it would stay in the old
    // language until then.
    UpdateSelectedPagesText();
}

// Output targets and notices.

bool EditingController::AcceptOutput(const QString &path) const
{
    // The user is told here, so a caller that gets false only has to stop.
    if (!m_services.IsTakenByOpenTab(path)) {
        return true;
    }
    const Localizer &texts = Localizer::Current();
    ReportWarning(texts.Get(QStringLiteral("pdf.org.sameFile.title")), texts.Get(QStringLiteral("pdf.org.sameFile")));
    return false;
}

// Tabs made by CreateTab report through this as well, by a callback that does nothing once the
// controller is gone.
void EditingController::ReportError(const QString &title, const QString &message) const
{
    m_document.Notify(NotificationSeverity::Error, title, message);
}

// For refusals such as a taken output path, where nothing was attempted; failed operations go
// through ReportError.
void EditingController::ReportWarning(const QString &title, const QString &message) const
{
    m_document.Notify(NotificationSeverity::Warning, title, message);
}

} // namespace lumivelle::editing
