/*
 * Sets up the organizer's view model and keeps what the view shows in step with the cards and
 * sources. A change of the card list reaches Refresh through the list's Changed signal; code that
 * only changes selection or turns has no such signal and must call Refresh itself when derived
 * values depend on it. Summary, warning and edit scope are computed anew on each read, so
 * Refreshed only tells QML to read them again. The busy flag gates the card operations, and the
 * setters signal only when a value really changes.
 */
#include "app/Organizer/OrganizerPageViewModel.h"

#include "app/Organizer/OrganizerCommands.h"
#include "app/Reader/PageEdit/PageEditOptions.h"
#include "app/Reader/PageOperations/SplitChoice.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/localization/Localizer.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/shell/ShellViewModel.h"

#include <QFile>

#include <algorithm>

namespace lumivelle::organizer {

namespace {

using quorin::localization::Localizer;

} // namespace

// The child objects are parented to this object, which deletes them. The commands are created last
// and receive a view model whose list, edit options and split choice already exist.
OrganizerPageViewModel::OrganizerPageViewModel(quorin::ui::hosting::QuorinContext &context,
    std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> worker, OpenInReader openInReader, QObject *parent)
    : PageViewModel(QString::fromLatin1(PageId), QStringLiteral("page.organize"), QStringLiteral("Icon.Apps"), parent)
    , m_context(context)
    , m_worker(std::move(worker))
    , m_openInReader(std::move(openInReader))
    , m_pages(new OrganizerPageList(this))
    , m_edit(new editing::PageEditOptions(this))
    , m_split(new reader::SplitChoice(this))
    , m_commands(new OrganizerCommands(*this))
{
    // Refresh raises the commands, so the connection and the first call below need m_commands to
    // be set.
    connect(m_pages, &OrganizerPageList::Changed, this, &OrganizerPageViewModel::Refresh);
    m_edit->SetApplyCommand(m_commands->Command("applyEditCommand"));
    Refresh();
}

OrganizerPageViewModel::~OrganizerPageViewModel() = default;

// Data and derived values.

std::vector<PagePointer> OrganizerPageViewModel::Selected() const
{
    // The pointers are copied in row order, so the result stays usable while the caller changes
    // the list or the selection.
    std::vector<PagePointer> selected;
    std::copy_if(m_pages->begin(), m_pages->end(), std::back_inserter(selected),
        [](const PagePointer &card) { return card->IsSelected(); });
    return selected;
}

std::vector<PagePointer> OrganizerPageViewModel::SelectedOrAll() const
{
    std::vector<PagePointer> selected = Selected();
    return selected.empty() ? m_pages->Items() : selected;
}

int OrganizerPageViewModel::InsertionIndex() const
{
    const auto &items = m_pages->Items();
    const auto last
        = std::find_if(items.rbegin(), items.rend(), [](const PagePointer &card) { return card->IsSelected(); });
    // The distance from a reverse iterator to rend is the row plus one: with rows 1 and 3 of five
    // selected it is 4, the gap after row 3. It is 0 only for an empty row.
    return last == items.rend() ? m_pages->Count() : static_cast<int>(items.rend() - last);
}

void OrganizerPageViewModel::Refresh()
{
    int position = 1;
    // Positions are renumbered before Refreshed goes out, so its listeners already see the new
    // numbers.
    for (const PagePointer &card : *m_pages) {
        card->SetPosition(position++);
    }
    Q_EMIT Refreshed();
    m_edit->SetScopeText(EditScope());
    RaiseCommands();
}

void OrganizerPageViewModel::TryDelete(const QString &path)
{
    // QFile reports failures instead of throwing; a file that stays is swept from the temp folder later.
    QFile::remove(path);
}

int OrganizerPageViewModel::SelectedCount() const
{
    return static_cast<int>(
        std::count_if(m_pages->begin(), m_pages->end(), [](const PagePointer &card) { return card->IsSelected(); }));
}

// Leaves out intermediate sources, so the file count in the summary does not grow with them.
std::vector<SourcePointer> OrganizerPageViewModel::Originals() const
{
    std::vector<SourcePointer> originals;
    std::copy_if(m_sources.begin(), m_sources.end(), std::back_inserter(originals),
        [](const SourcePointer &source) { return !source->IsIntermediate; });
    return originals;
}

QString OrganizerPageViewModel::Summary() const
{
    if (m_pages->IsEmpty()) {
        return {};
    }
    const Localizer &texts = Localizer::Current();
    // The text takes three arguments in this order: the page count phrase, the file count phrase
    // and the bare number of selected cards.
    return texts.Format(QStringLiteral("pdf.org.summary"),
        {texts.Plural(QStringLiteral("pdf.org.pages"), m_pages->Count()),
            texts.Plural(QStringLiteral("pdf.org.files"), static_cast<qint64>(Originals().size())), SelectedCount()});
}

QString OrganizerPageViewModel::SignatureWarning() const
{
    QStringList names;
    // Looks at the sources and not at the cards; one without an open document is skipped. An empty
    // result is what HasSignatureWarning takes as no warning.
    for (const SourcePointer &source : m_sources) {
        if (source->Document && source->Document->Info().SignatureCount > 0) {
            names.append(source->Name);
        }
    }
    if (names.isEmpty()) {
        return {};
    }
    return Localizer::Current().Format(QStringLiteral("pdf.org.signed"), {names.join(QStringLiteral(", "))});
}

QString OrganizerPageViewModel::EditScope() const
{
    // Follows the same rule as SelectedOrAll: the selected cards, or the whole row when none is
    // selected.
    const int selected = SelectedCount();
    return selected > 0 ? Localizer::Current().Format(QStringLiteral("pdf.edit.scope.selected"), {selected})
                        : Localizer::Current().Format(QStringLiteral("pdf.edit.scope.all"), {m_pages->Count()});
}

// State.

void OrganizerPageViewModel::SetIsBusy(bool value)
{
    // The flag is stored before anything is signalled, because CanSave, CanUndo and CanRedo read
    // it when the view and the commands ask again.
    if (m_isBusy != value) {
        m_isBusy = value;
        m_edit->SetIsBusy(value);
        Q_EMIT Refreshed(); // CanSave
        Q_EMIT IsBusyChanged();
        RaiseCommands();
    }
}

void OrganizerPageViewModel::SetBusyText(const QString &value)
{
    if (m_busyText != value) {
        m_busyText = value;
        Q_EMIT BusyTextChanged();
    }
}

void OrganizerPageViewModel::RaiseCommands()
{
    m_commands->RaiseCanExecute();
}

void OrganizerPageViewModel::SetInterleaveReverse(bool value)
{
    if (m_interleaveReverse != value) {
        m_interleaveReverse = value;
        Q_EMIT InterleaveReverseChanged();
    }
}

void OrganizerPageViewModel::SetRibbonTab(int value)
{
    if (m_ribbonTab != value) {
        m_ribbonTab = value;
        // The new tab is already stored, so a listener to the collapse signal reads the right one.
        SetRibbonCollapsed(false);
        Q_EMIT RibbonTabChanged();
    }
}

void OrganizerPageViewModel::SetRibbonCollapsed(bool value)
{
    if (m_ribbonCollapsed != value) {
        m_ribbonCollapsed = value;
        Q_EMIT RibbonCollapsedChanged();
    }
}

void OrganizerPageViewModel::SetRenderScaling(double value)
{
    if (m_renderScaling != value) {
        m_renderScaling = value;
        Q_EMIT RenderScalingChanged();
    }
}

// No card changes with the language, so positions stay. Texts read through properties only need
// the signal, while the scope text was handed to the edit options as a string and has to be set
// again.
void OrganizerPageViewModel::OnLanguageChanged()
{
    Q_EMIT Refreshed();
    m_edit->SetScopeText(EditScope());
    m_edit->RaiseTexts();
}

// The paths are taken by value because the coroutine can outlive the caller's list. Only the
// ending is tested, without regard to case: "A.PDF" passes, "a.pdf.txt" is dropped silently.
QCoro::Task<bool> OrganizerPageViewModel::HandleFilesDroppedAsync(QStringList paths)
{
    QStringList pdfs;
    for (const QString &path : paths) {
        if (path.size() >= 4 && path.right(4).compare(QStringLiteral(".pdf"), Qt::CaseInsensitive) == 0) {
            pdfs.append(path);
        }
    }
    co_return co_await AddFilesAsync(pdfs, true);
}

void OrganizerPageViewModel::Report(
    quorin::ui::shell::NotificationSeverity severity, const QString &title, const QString &message) const
{
    // Without a shell there is nowhere to show the notice, and it is dropped.
    if (m_context.Shell() != nullptr) {
        m_context.Shell()->Notify(severity, title, message);
    }
}

// Commands.

quorin::ui::commands::FeatureController *OrganizerPageViewModel::Commands() const
{
    // The conversion to the base class needs the full OrganizerCommands type, which the header
    // only declares.
    return m_commands;
}

} // namespace lumivelle::organizer
