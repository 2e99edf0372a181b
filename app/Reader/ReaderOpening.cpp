// Opening files as tabs: the picker, drops, recent entries, passwords, Office files.

#include "app/Editing/EditingController.h"
#include "app/Reader/OpenFailure.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Reader/TabListModel.h"
#include "app/Reader/TabLookup.h"
#include "app/Versions/PdfVersionHistory.h"
#include "app/Versions/VersionsController.h"
#include "engine/PdfException.h"
#include "engine/conversion/OfficeReader.h"
#include "engine/creation/PdfCreateRequest.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/core/Errors.h"
#include "platform/core/filesystem/AtomicFileWriter.h"
#include "platform/core/filesystem/OutputPathResolver.h"
#include "platform/core/filesystem/PathGuard.h"
#include "platform/core/filesystem/TempFileManager.h"
#include "platform/core/filesystem/WorkFolder.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/Pages/DefaultAppViewModel.h"
#include "ui/hosting/FirstScreen.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/ShellViewModel.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUuid>

#include <algorithm>

namespace lumivelle {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfError;
using quorin::pdfengine::PdfException;
using quorin::pdfengine::worker::IRemotePdfDocument;
using quorin::pdfengine::worker::PdfWorkerException;
using quorin::ui::shell::NotificationSeverity;
using reader::PdfTabViewModel;

// An Office file becomes an A4 document.
constexpr double a4Width = 595.28;
// Both sizes are in points, 72 to the inch: 210 mm / 25.4 × 72 = 595.28 and 297 mm / 25.4 × 72 =
// 841.89.
constexpr double a4Height = 841.89;

const QString fileKind = QString::fromLatin1(quorin::storage::RecentItemsStore::FileKind);

std::vector<quorin::ui::services::FileFilter> OpenFilters()
{
    return {{QStringLiteral("PDF"), {QStringLiteral("*.pdf")}},
        {QStringLiteral("Word, Excel, PowerPoint"),
            {QStringLiteral("*.docx"), QStringLiteral("*.xlsx"), QStringLiteral("*.pptx")}}};
}

bool IsPdfName(const QString &path)
{
    return path.size() >= 4 && path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

bool IsPasswordRequired(const std::exception &error)
{
    const auto *pdf = dynamic_cast<const PdfException *>(&error);
    return pdf != nullptr && pdf->Error() == PdfError::PasswordRequired;
}

QString FileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

QString ReaderPageViewModel::Describe(const std::exception &error)
{
    return reader::OpenFailure::Describe(error);
}

QCoro::Task<> ReaderPageViewModel::OpenAsync()
{
    // The page can go away while the dialog is open. This pointer then turns null, so it is
    // checked after the wait before any member is used.
    QPointer self(this);
    const QString title = Localizer::Current().Get(QStringLiteral("pdf.open.title"));
    const QStringList paths = co_await Context().Dialogs().OpenFilesAsync(title, true, OpenFilters());
    if (!self || paths.isEmpty()) {
        co_return;
    }
    (void)co_await OpenFilesAsync(paths);
}

QCoro::Task<> ReaderPageViewModel::OpenRecentAsync(QVariant item)
{
    // The welcome page's and the view's recent rows are objects with a path; a plain path does as well.
    const QObject *object = item.value<QObject *>();
    // A variant without an object yields a null pointer, so a plain string path takes the second
    // branch. An object lacking the property gives an empty path and ends below.
    const QString path = object != nullptr ? object->property("path").toString() : item.toString();
    if (path.isEmpty()) {
        co_return;
    }
    (void)co_await OpenFilesAsync({path});
}

QCoro::Task<bool> ReaderPageViewModel::OpenFilesAsync(QStringList paths)
{
    QPointer self(this);
    bool opened = false;
    // The list is the coroutine's own copy, so the reference into it stays valid across the waits.
    // Files open one after another, and one that ends in a null tab does not stop the rest.
    for (const QString &path : paths) {
        PdfTabViewModel *tab = quorin::pdfengine::conversion::OfficeReader::IsSupported(path)
            ? co_await OpenOfficeAsync(path)
            : co_await OpenPathAsync(path, std::nullopt, true);
        if (!self) {
            co_return opened;
        }
        // One success is enough: with three files of which only the second opens, this goes false,
        // true, true, and the page is shown once after the loop.
        opened = opened || tab != nullptr;
    }
    if (opened) {
        ShowThisPage();
    }
    co_return opened;
}

QCoro::Task<bool> ReaderPageViewModel::HandleFilesDroppedAsync(QStringList paths)
{
    QStringList kept;
    std::copy_if(paths.cbegin(), paths.cend(), std::back_inserter(kept), [](const QString &path) {
        return IsPdfName(path) || quorin::pdfengine::conversion::OfficeReader::IsSupported(path);
    });
    co_return co_await OpenFilesAsync(kept);
}

QCoro::Task<PdfTabViewModel *> ReaderPageViewModel::OpenPathAsync(
    QString path, std::optional<int> page, bool interactive)
{
    // Only the tabs open when the open starts count: a file is never opened twice by one request.
    if (PdfTabViewModel *open = reader::TabLookup::FindSameFile(Tabs(), path)) {
        // A file that already has a tab is only selected: no worker request, no new entry in the
        // recent list, and the page argument is not applied.
        SetSelectedDocument(open);
        co_return open;
    }
    QPointer self(this);
    std::shared_ptr<IRemotePdfDocument> document;
    try {
        document = co_await OpenWithPasswordsAsync(path, interactive);
    } catch (const PdfException &error) {
        // When nobody can be asked (interactive is false), a file that needs a password is passed
        // over silently, while other failures are still reported. In an interactive open, running
        // out of password attempts is reported too.
        if (self && (interactive || !IsPasswordRequired(error))) {
            ReportOpenFailure(path, error);
        }
        co_return nullptr;
    } catch (const PdfWorkerException &error) {
        if (self) {
            ReportOpenFailure(path, error);
        }
        co_return nullptr;
    }
    // A null document without an exception is the cancelled password prompt, which gets no notice.
    if (!self || !document) {
        co_return nullptr;
    }
    PdfTabViewModel *tab = AdoptDocument(std::move(document), page);
    // The recent list's write, the history's copy and the notices wait until a start's first page is on
    // screen.
    quorin::ui::hosting::FirstScreen::AfterShown(
        QStringLiteral("recording an opened file"), [self, path, interactive, opened = QPointer<PdfTabViewModel>(tab)] {
            // This may run after the coroutine has ended. Page and tab are checked separately,
            // because the tab may be closed while the page lives on; the file is then still
            // recorded, only its notices are left out.
            if (!self) {
                return;
            }
            if (!self->IsAppFile(path)) {
                self->RecordOpened(path);
                if (interactive && opened) {
                    self->NoticeOpened(*opened);
                }
            }
            // Queued for the app's own files too, unlike the recent entry and the notices above.
            self->m_versions->QueueSnapshot(path, path, versions::PdfHistoryReason::Opened);
        });
    co_return tab;
}

// Tries first without a password, then once more after each prompt. With a limit of 3 there would
// be at most three prompts and four attempts, and the fourth refusal is rethrown to OpenPathAsync.
// An empty pointer means that the user cancelled or the page is gone.
QCoro::Task<std::shared_ptr<IRemotePdfDocument>> ReaderPageViewModel::OpenWithPasswordsAsync(
    QString path, bool interactive)
{
    QPointer self(this);
    std::optional<QString> password;
    for (int prompts = 0;; ++prompts) {
        try {
            co_return co_await m_shared->Client()->OpenAsync(path, password);
        } catch (const PdfException &error) {
            // Whatever is not rethrown here leads to another prompt. The prompt stands after the
            // handler because a coroutine may not wait inside a catch block.
            if (!interactive || !IsPasswordRequired(error) || prompts >= MaxPasswordPrompts || !self) {
                throw;
            }
        }
        const Localizer &texts = Localizer::Current();
        const QString message
            = texts.Format(prompts == 0 ? QStringLiteral("pdf.password.message") : QStringLiteral("pdf.password.wrong"),
                {FileNameOf(path)});
        // An empty entry is a password too; only a cancelled prompt ends the open, silently.
        password = co_await Context().Dialogs().PromptPasswordAsync(
            texts.Get(QStringLiteral("pdf.password.title")), message);
        if (!self || !password) {
            co_return std::shared_ptr<IRemotePdfDocument>();
        }
    }
}

PdfTabViewModel *ReaderPageViewModel::AdoptDocument(
    std::shared_ptr<IRemotePdfDocument> document, std::optional<int> page)
{
    PdfTabViewModel *tab = m_editing->CreateTab(std::move(document), std::nullopt, nullptr);
    // The tab joins the list before it can be selected, so that whoever reacts to the selection
    // finds it among the open tabs.
    AddTab(tab);
    // While a start opens its files and the stored workspace, the first tab shown keeps the screen: the
    // others open behind it, and the restore selects the stored tab at its end.
    if (m_isSecondary || m_sessionLoaded || SelectedDocument() == nullptr) {
        SetSelectedDocument(tab);
    }
    // No page, or page 1, leaves the tab where it starts; only a later page needs the jump.
    if (page && *page > 1) {
        tab->GoToPage(*page);
    }
    return tab;
}

void ReaderPageViewModel::NoticeOpened(const PdfTabViewModel &tab)
{
    // The offer only asks; the user's answer in its notice decides.
    Context().DefaultApp().SuggestAfterOpening();
    const int signatures = tab.Info().SignatureCount;
    if (signatures <= 0 || Context().Shell() == nullptr) {
        return;
    }
    const Localizer &texts = Localizer::Current();
    Context().Shell()->Notify(NotificationSeverity::Info,
        texts.Format(QStringLiteral("pdf.sigs.opened.title"), {signatures}),
        texts.Get(QStringLiteral("pdf.sigs.opened")),
        {quorin::ui::shell::NotificationAction{
            .Text = texts.Get(QStringLiteral("pdf.sigs.check")), .Command = ShowSignaturesCommand()}});
}

void ReaderPageViewModel::RecordOpened(const QString &path)
{
    // The signal follows the store's update, so a view that reads the list again on it finds the
    // new entry.
    Context().RecentItems().Touch(fileKind, path, FileNameOf(path), RecentRetain);
    Q_EMIT RecentFilesChanged();
}

void ReaderPageViewModel::ShowThisPage() const
{
    // A secondary reader is already its window's only page; a page without a view stays hidden.
    if (!m_isSecondary && ShowInNavigation() && Context().Shell() != nullptr) {
        Context().Shell()->Navigate(Id());
    }
}

bool ReaderPageViewModel::IsAppFile(const QString &path) const
{
    return m_shared->IsAppFile(path);
}

bool ReaderPageViewModel::IsOtherRunsFile(const QString &path) const
{
    // Both parts are needed: the first keeps to work files, the second leaves out those under this
    // run's own work folder, so a file of the current run gives false.
    return m_shared->IsWorkFile(path)
        && !quorin::core::filesystem::PathGuard::IsInside(Context().WorkFolder().Path(), path);
}

void ReaderPageViewModel::ReportOpenFailure(const QString &path, const std::exception &error) const
{
    ReportError(Localizer::Current().Format(QStringLiteral("pdf.error.open"), {FileNameOf(path)}), Describe(error));
}

void ReaderPageViewModel::ReportError(const QString &title, const QString &message) const
{
    if (Context().Shell() != nullptr) {
        Context().Shell()->Notify(NotificationSeverity::Error, title, message);
    }
}

void ReaderPageViewModel::ReportWarning(const QString &title, const QString &message) const
{
    if (Context().Shell() != nullptr) {
        Context().Shell()->Notify(NotificationSeverity::Warning, title, message);
    }
}

QCoro::Task<PdfTabViewModel *> ReaderPageViewModel::OpenOfficeAsync(QString path)
{
    QPointer self(this);
    // Drops the last suffix only: "report.v2.docx" becomes the document "report.v2".
    const QString name = QFileInfo(path).completeBaseName();
    quorin::pdfengine::creation::OfficePdfRequest request {path, a4Width, a4Height};
    PdfTabViewModel *tab = co_await CreateDocumentAsync(request, name);
    if (!self || tab == nullptr) {
        co_return nullptr;
    }
    const Localizer &texts = Localizer::Current();
    if (Context().Shell() != nullptr) {
        Context().Shell()->Notify(NotificationSeverity::Info,
            texts.Format(QStringLiteral("pdf.office.opened"), {FileNameOf(path)}),
            texts.Get(QStringLiteral("pdf.office.opened.note")));
    }
    co_return tab;
}

// Writes a new PDF through the worker, opens it as a tab and marks that tab as new. Null stands
// for a failure already reported, a page that is gone, or an open that gave no tab; exceptions of
// unexpected kinds pass through to the caller.
QCoro::Task<PdfTabViewModel *> ReaderPageViewModel::CreateDocumentAsync(
    quorin::pdfengine::creation::PdfCreateRequest request, QString name)
{
    QPointer self(this);
    // Trimmed first, so a name of blanks only counts as none and gets the localized untitled name.
    // A real name is sanitized before it becomes part of a path.
    const QString stem = name.trimmed().isEmpty()
        ? Localizer::Current().Get(QStringLiteral("pdf.create.untitled"))
        : quorin::core::filesystem::OutputPathResolver::SanitizeFileName(name.trimmed());
    // A folder of its own, so that the document keeps its name beside other new documents; in the work
    // folder, so that a crash does not lose it.
    const QString folder = QDir(Context().WorkFolder().Path()).filePath(QUuid::createUuid().toString(QUuid::Id128));
    const QString path = QDir(folder).filePath(stem + QStringLiteral(".pdf"));
    SetBusyText(Localizer::Current().Get(QStringLiteral("pdf.create.working")));
    SetIsBusy(true);
    // Clears the busy state on every way out, a rethrown exception included. The page may be gone
    // by then, hence the check.
    const auto idle = qScopeGuard([self] {
        if (self) {
            self->SetIsBusy(false);
        }
    });
    try {
        if (!QDir().mkpath(folder)) {
            throw quorin::core::IOException(QStringLiteral("The folder for the new document could not be made."));
        }
        // The callback takes the client and the request by value and does not touch the page,
        // which may be destroyed while the worker writes.
        co_await quorin::core::filesystem::AtomicFileWriter::WriteAsync(path,
            [client = m_shared->Client(), request](QIODevice &output, std::stop_token stop) -> QCoro::Task<> {
                (void)co_await client->CreateAsync(request, &output, stop);
            },
            false, {});
    } catch (const quorin::core::Exception &error) {
        // The atomic writer removed its temporary file; the folder made for the document goes too.
        QDir().rmdir(folder);
        // The worker's and the file system's failures are the user's to read; our own bugs are not.
        const bool expected = dynamic_cast<const PdfException *>(&error) != nullptr
            || dynamic_cast<const quorin::core::IOException *>(&error) != nullptr
            || dynamic_cast<const quorin::core::UnauthorizedAccessException *>(&error) != nullptr;
        // By now the folder has been removed if it was empty; rmdir leaves a folder with content
        // alone. An unexpected exception goes on to the caller without a notice.
        if (!expected) {
            throw;
        }
        if (self) {
            ReportError(Localizer::Current().Get(QStringLiteral("pdf.create.failed")), error.Message());
        }
        co_return nullptr;
    }
    if (!self) {
        co_return nullptr;
    }
    // Cleared ahead of the guard, so that the page is not marked busy while the new file opens.
    // The guard's later call just sets false a second time.
    SetIsBusy(false);
    PdfTabViewModel *tab = co_await OpenPathAsync(path, std::nullopt, true);
    if (!self || tab == nullptr) {
        co_return nullptr;
    }
    // A new document has no file of the user's yet: it counts as modified until saved elsewhere.
    tab->SetIsNew(true);
    ShowThisPage();
    // Selecting the tab came before SetIsNew, so anything raised by the selection still saw a tab
    // that was not new. The edit state is raised again now that the flag is set.
    m_editing->RaiseEditState();
    co_return tab;
}

} // namespace lumivelle
