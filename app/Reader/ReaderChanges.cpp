// The reader's side of document changes: the busy state of the changes its own features run, the guard
// of output files, the extra sources of a change, and the editing feature built with what it takes from
// the reader.

#include "app/Content/ContentController.h"
#include "app/Editing/EditingController.h"
#include "app/Forms/FormsController.h"
#include "app/Panels/PanelsController.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Redaction/RedactionController.h"
#include "app/Versions/PdfVersionHistory.h"
#include "app/Versions/VersionsController.h"
#include "engine/PdfException.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/core/filesystem/PathGuard.h"
#include "platform/localization/Localizer.h"

namespace lumivelle {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfException;
using quorin::pdfengine::worker::IRemotePdfDocument;
using quorin::pdfengine::worker::PdfWorkerException;
using reader::Enabling;
using reader::PdfTabViewModel;
using DocumentList = std::vector<std::shared_ptr<IRemotePdfDocument>>;

// The ribbon's Edit tab.
constexpr int editRibbonTab = 5;

} // namespace

editing::EditingController *ReaderPageViewModel::CreateEditing()
{
    editing::EditingServices services {
        .OpenSources = [this](QStringList files) { return OpenSourcesAsync(std::move(files)); },
        .IsTakenByOpenTab = [this](const QString &path) { return IsTakenByOpenTab(path); },
        .Snapshot =
            [this](const QString &userFile, const QString &content, bool saved) {
                m_versions->QueueSnapshot(
                    userFile, content, saved ? versions::PdfHistoryReason::Saved : versions::PdfHistoryReason::Change);
            },
        .RecordSaved = [this](const QString &path) { RecordOpened(path); },
        .Replacing
        = [this](const PdfTabViewModel &old, const PdfTabViewModel &tab) { m_redaction->HandOnRests(old, tab); },
        .SaveSession = [this] { SaveSession(); },
        .ShowEditRibbon =
            [this] {
                m_panels->SetRibbonTab(editRibbonTab);
                m_panels->SetRibbonCollapsed(false);
            },
        .SaveMarks =
            [this](std::vector<quorin::pdfengine::PdfPageEdit> edits, int pageIndex, std::optional<QString> selectId) {
                return SaveMarksAsync(std::move(edits), pageIndex, std::move(selectId));
            },
        .Describe = [](const std::exception &error) { return Describe(error); },
        .PictureFilters = content::ContentController::PictureFilters(),
    };
    auto *editing = new editing::EditingController(*m_shared, std::move(services), this);
    connect(editing, &editing::EditingController::SelectedPagesChanged, this, &ReaderPageViewModel::TargetTextChanged);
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
    RaiseCanExecute(Enabling::CanOpenInNewWindow);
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
    while (qobject_cast<const ReaderPageViewModel *>(root->parent()) != nullptr) {
        root = root->parent();
    }
    QList<const ReaderPageViewModel *> readers = root->findChildren<const ReaderPageViewModel *>();
    readers.prepend(static_cast<const ReaderPageViewModel *>(root));
    for (const ReaderPageViewModel *reader : readers) {
        for (const PdfTabViewModel *tab : reader->Tabs()) {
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

bool ReaderPageViewModel::AcceptOutput(const QString &path) const
{
    if (!IsTakenByOpenTab(path)) {
        return true;
    }
    const Localizer &texts = Localizer::Current();
    ReportWarning(texts.Get(QStringLiteral("pdf.org.sameFile.title")), texts.Get(QStringLiteral("pdf.org.sameFile")));
    return false;
}

QCoro::Task<std::optional<DocumentList>> ReaderPageViewModel::OpenSourcesAsync(QStringList files)
{
    QPointer self(this);
    DocumentList opened;
    for (const QString &file : files) {
        std::shared_ptr<IRemotePdfDocument> document;
        std::exception_ptr failure;
        try {
            document = co_await OpenWithPasswordsAsync(file, true);
        } catch (const PdfException &) {
            failure = std::current_exception();
        } catch (const PdfWorkerException &) {
            failure = std::current_exception();
        }
        const bool isOpen = document != nullptr;
        if (isOpen) {
            opened.push_back(std::move(document));
        }
        if (isOpen && self) {
            continue;
        }
        // A cancelled password prompt ends quietly; a failure is told. Either way nothing stays open.
        co_await IRemotePdfDocument::DisposeAllAsync(std::move(opened));
        if (failure && self) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception &error) {
                ReportOpenFailure(file, error);
            }
        }
        co_return std::nullopt;
    }
    co_return opened;
}

} // namespace lumivelle
