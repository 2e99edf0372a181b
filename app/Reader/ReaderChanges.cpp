// The reader's side of document changes: the busy state of the changes its own features run, the guard
// of output files, and the editing feature built with what it takes from the reader.

#include "app/Content/ContentController.h"
#include "app/Editing/EditingController.h"
#include "app/Forms/FormsController.h"
#include "app/Panels/PanelsController.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/OpenFailure.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Redaction/RedactionController.h"
#include "app/Tabs/TabsController.h"
#include "app/Versions/PdfVersionHistory.h"
#include "app/Versions/VersionsController.h"
#include "platform/core/filesystem/PathGuard.h"
#include "platform/localization/Localizer.h"

namespace lumivelle {

namespace {

using quorin::localization::Localizer;
using reader::PdfTabViewModel;

// The ribbon's Edit tab.
constexpr int editRibbonTab = 5;

} // namespace

// Gives the editing feature its access to the reader as callbacks. They capture this and read
// members such as m_tabs, m_versions and m_redaction when called, not now, so those members need
// to exist only by the first call, and the reader must outlive the services.
editing::EditingController *ReaderPageViewModel::CreateEditing()
{
    editing::EditingServices services {
        .OpenSources = [this](QStringList files) { return m_tabs->OpenSourcesAsync(std::move(files)); },
        .IsTakenByOpenTab = [this](const QString &path) { return IsTakenByOpenTab(path); },
        .Snapshot =
            [this](const QString &userFile, const QString &content, bool saved) {
                // The saved flag only chooses the reason kept with the snapshot; both cases are
                // queued the same way.
                m_versions->QueueSnapshot(
                    userFile, content, saved ? versions::PdfHistoryReason::Saved : versions::PdfHistoryReason::Change);
            },
        .RecordSaved = [this](const QString &path) { m_tabs->RecordOpened(path); },
        .Replacing
        = [this](const PdfTabViewModel &old, const PdfTabViewModel &tab) { m_redaction->HandOnRests(old, tab); },
        .SaveSession = [this] { m_tabs->SaveSession(); },
        .ShowEditRibbon =
            [this] {
                m_panels->SetRibbonTab(editRibbonTab);
                m_panels->SetRibbonCollapsed(false);
            },
        .SaveMarks =
            [this](std::vector<quorin::pdfengine::PdfPageEdit> edits, int pageIndex, std::optional<QString> selectId) {
                return SaveMarksAsync(std::move(edits), pageIndex, std::move(selectId));
            },
        .Describe = [](const std::exception &error) { return reader::OpenFailure::Describe(error); },
        .PictureFilters = content::ContentController::PictureFilters(),
    };
    auto *editing = new editing::EditingController(*m_shared, std::move(services), this);
    connect(editing, &editing::EditingController::SelectedPagesChanged, this, &ReaderPageViewModel::TargetTextChanged);
    // Reads m_forms when the signal fires, so the forms feature may be created after this
    // connection is made.
    connect(editing, &editing::EditingController::EditStateChanged, this, [this] { m_forms->RaiseFormState(); });
    return editing;
}

// The busy state.

void ReaderPageViewModel::SetIsBusy(bool value)
{
    if (!value) {
        m_change.reset();
    } else if (!m_change) {
        m_change = m_shared->TryBeginChange(BusyText());
    }
}

void ReaderPageViewModel::OnBusyChanged()
{
    Q_EMIT IsBusyChanged();
}

void ReaderPageViewModel::SetBusyText(const QString &value)
{
    m_shared->SetBusyText(value);
}

// Output targets.

bool ReaderPageViewModel::IsTakenByOpenTab(const QString &path) const
{
    // Every window's reader hangs under the main one: look at all of them.
    const QObject *root = this;
    // MoveToNewReader makes each new reader a child of the one it came from, so a window opened
    // from a second window sits two levels down. The climb ends at the first reader whose parent
    // is not a reader.
    while (qobject_cast<const ReaderPageViewModel *>(root->parent()) != nullptr) {
        root = root->parent();
    }
    QList<const ReaderPageViewModel *> readers = root->findChildren<const ReaderPageViewModel *>();
    // findChildren searches all levels below the root but leaves out the root itself, so it is
    // added by hand.
    readers.prepend(static_cast<const ReaderPageViewModel *>(root));
    for (const ReaderPageViewModel *reader : readers) {
        for (const PdfTabViewModel *tab : reader->Tabs()) {
            // A tab occupies more than the file the user opened: its working file and the versions
            // in its history count too. Writing output over one of them would replace content the
            // tab still refers to.
            QStringList taken = tab->History().Versions();
            taken << tab->Path() << tab->WorkingPath();
            const bool same = std::any_of(taken.cbegin(), taken.cend(),
                [&path](const QString &file) { return quorin::core::filesystem::PathGuard::IsSameFile(file, path); });
            if (same) {
                return true;
            }
        }
    }
    return false;
}

// To be asked before an output file is written. On false the user has already been warned, so the
// caller only has to stop.
bool ReaderPageViewModel::AcceptOutput(const QString &path) const
{
    if (!IsTakenByOpenTab(path)) {
        return true;
    }
    const Localizer &texts = Localizer::Current();
    ReportWarning(texts.Get(QStringLiteral("pdf.org.sameFile.title")), texts.Get(QStringLiteral("pdf.org.sameFile")));
    return false;
}

void ReaderPageViewModel::ReportError(const QString &title, const QString &message) const
{
    m_shared->Notify(quorin::ui::shell::NotificationSeverity::Error, title, message);
}

// Goes to m_shared and leaves the reader's own members alone, which lets const methods such as
// AcceptOutput report.
void ReaderPageViewModel::ReportWarning(const QString &title, const QString &message) const
{
    m_shared->Notify(quorin::ui::shell::NotificationSeverity::Warning, title, message);
}

} // namespace lumivelle
