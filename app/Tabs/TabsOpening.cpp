// Opening files as tabs: the picker, drops, recent entries, passwords, Office files.

#include "app/Tabs/TabsController.h"

#include "app/Editing/EditingController.h"
#include "app/Reader/DocumentContext.h"
#include "app/Reader/OpenFailure.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/TabListModel.h"
#include "app/Signatures/SignaturesController.h"
#include "app/Tabs/TabLookup.h"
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
#include "ui/Pages/DefaultAppViewModel.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/FirstScreen.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/ShellViewModel.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace lumivelle::tabs {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfError;
using quorin::pdfengine::PdfException;
using quorin::pdfengine::worker::IRemotePdfDocument;
using quorin::pdfengine::worker::PdfWorkerException;
using quorin::ui::commands::WhileAlive;
using quorin::ui::shell::NotificationSeverity;
using reader::PdfTabViewModel;

// An Office file becomes an A4 document.
constexpr double a4Width = 595.28;
constexpr double a4Height = 841.89;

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

// What an open came to: the document, none (a cancelled password prompt) or the worker's failure.
struct OpenOutcome {
    std::shared_ptr<IRemotePdfDocument> Document;
    std::exception_ptr Failure;
};

QCoro::Task<OpenOutcome> OutcomeOf(QCoro::Task<std::shared_ptr<IRemotePdfDocument>> open)
{
    try {
        co_return OpenOutcome {co_await std::move(open), nullptr};
    } catch (const PdfException &) {
        co_return OpenOutcome {nullptr, std::current_exception()};
    } catch (const PdfWorkerException &) {
        co_return OpenOutcome {nullptr, std::current_exception()};
    }
}

// What writing a new document came to: nothing on success, else a failure the user can read.
struct WriteOutcome {
    std::exception_ptr Failure;
};

// Writes the new document at path, in a folder made for it; the failures the user can read come back, the
// folder then removed again, and our own bugs propagate.
QCoro::Task<WriteOutcome> WriteNewDocumentAsync(std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client,
    quorin::pdfengine::creation::PdfCreateRequest request, QString folder, QString path)
{
    try {
        if (!QDir().mkpath(folder)) {
            throw quorin::core::IOException(QStringLiteral("The folder for the new document could not be made."));
        }
        co_await quorin::core::filesystem::AtomicFileWriter::WriteAsync(path,
            [client, request](QIODevice &output, std::stop_token stop) -> QCoro::Task<> {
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
        if (!expected) {
            throw;
        }
        co_return WriteOutcome {std::current_exception()};
    }
    co_return WriteOutcome {};
}

} // namespace

QString TabsController::Describe(const std::exception &error)
{
    return reader::OpenFailure::Describe(error);
}

QCoro::Task<> TabsController::OpenAsync()
{
    const QString title = Localizer::Current().Get(QStringLiteral("pdf.open.title"));
    const QStringList paths
        = co_await WhileAlive(this, m_document.Services().Dialogs().OpenFilesAsync(title, true, OpenFilters()));
    if (paths.isEmpty()) {
        co_return;
    }
    (void)co_await OpenFilesAsync(paths);
}

QCoro::Task<> TabsController::OpenRecentAsync(QVariant item)
{
    // The welcome page's and the view's recent rows are objects with a path; a plain path does as well.
    const QObject *object = item.value<QObject *>();
    const QString path = object != nullptr ? object->property("path").toString() : item.toString();
    if (path.isEmpty()) {
        co_return;
    }
    (void)co_await OpenFilesAsync({path});
}

QCoro::Task<bool> TabsController::OpenFilesAsync(QStringList paths)
{
    bool opened = false;
    for (const QString &path : paths) {
        PdfTabViewModel *tab = co_await WhileAlive(this,
            quorin::pdfengine::conversion::OfficeReader::IsSupported(path) ? OpenOfficeAsync(path)
                                                                           : OpenPathAsync(path, std::nullopt, true));
        opened = opened || tab != nullptr;
    }
    if (opened) {
        m_services.ShowPage();
    }
    co_return opened;
}

QCoro::Task<bool> TabsController::HandleFilesDroppedAsync(QStringList paths)
{
    QStringList kept;
    std::copy_if(paths.cbegin(), paths.cend(), std::back_inserter(kept), [](const QString &path) {
        return IsPdfName(path) || quorin::pdfengine::conversion::OfficeReader::IsSupported(path);
    });
    co_return co_await OpenFilesAsync(kept);
}

QCoro::Task<PdfTabViewModel *> TabsController::OpenPathAsync(QString path, std::optional<int> page, bool interactive)
{
    // Only the tabs open when the open starts count: a file is never opened twice by one request.
    if (PdfTabViewModel *open = reader::TabLookup::FindSameFile(Tabs(), path)) {
        m_document.SelectTab(open);
        co_return open;
    }
    const OpenOutcome outcome = co_await WhileAlive(this, OutcomeOf(OpenWithPasswordsAsync(path, interactive)));
    if (outcome.Failure) {
        try {
            std::rethrow_exception(outcome.Failure);
        } catch (const PdfException &error) {
            if (interactive || !IsPasswordRequired(error)) {
                ReportOpenFailure(path, error);
            }
        } catch (const PdfWorkerException &error) {
            ReportOpenFailure(path, error);
        }
        co_return nullptr;
    }
    if (!outcome.Document) {
        co_return nullptr;
    }
    PdfTabViewModel *tab = AdoptDocument(outcome.Document, page);
    // The recent list's write, the history's copy and the notices wait until a start's first page is on
    // screen.
    quorin::ui::hosting::FirstScreen::AfterShown(QStringLiteral("recording an opened file"),
        [self = QPointer(this), path, interactive, opened = QPointer<PdfTabViewModel>(tab)] {
            if (!self) {
                return;
            }
            if (!self->m_document.IsAppFile(path)) {
                self->RecordOpened(path);
                if (interactive && opened) {
                    self->NoticeOpened(*opened);
                }
            }
            self->m_services.Versions.QueueSnapshot(path, path, versions::PdfHistoryReason::Opened);
        });
    co_return tab;
}

QCoro::Task<std::shared_ptr<IRemotePdfDocument>> TabsController::OpenWithPasswordsAsync(QString path, bool interactive)
{
    const std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client = m_document.Client();
    std::optional<QString> password;
    for (int prompts = 0;; ++prompts) {
        try {
            co_return co_await WhileAlive(this, client->OpenAsync(path, password));
        } catch (const PdfException &error) {
            if (!interactive || !IsPasswordRequired(error) || prompts >= MaxPasswordPrompts) {
                throw;
            }
        }
        const Localizer &texts = Localizer::Current();
        const QString message
            = texts.Format(prompts == 0 ? QStringLiteral("pdf.password.message") : QStringLiteral("pdf.password.wrong"),
                {FileNameOf(path)});
        // An empty entry is a password too; only a cancelled prompt ends the open, silently.
        password = co_await WhileAlive(this,
            m_document.Services().Dialogs().PromptPasswordAsync(
                texts.Get(QStringLiteral("pdf.password.title")), message));
        if (!password) {
            co_return std::shared_ptr<IRemotePdfDocument>();
        }
    }
}

QCoro::Task<std::optional<std::vector<std::shared_ptr<IRemotePdfDocument>>>> TabsController::OpenSourcesAsync(
    QStringList files)
{
    // Checked by hand, not through WhileAlive: what opened before the reader went is closed again.
    const QPointer<TabsController> self(this);
    std::vector<std::shared_ptr<IRemotePdfDocument>> opened;
    for (const QString &file : files) {
        std::shared_ptr<IRemotePdfDocument> document;
        std::exception_ptr failure;
        try {
            document = co_await OpenWithPasswordsAsync(file, true);
        } catch (const PdfException &) {
            failure = std::current_exception();
        } catch (const PdfWorkerException &) {
            failure = std::current_exception();
        } catch (const quorin::core::OperationCanceledException &) {
            // The reader went while the file opened.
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

PdfTabViewModel *TabsController::AdoptDocument(std::shared_ptr<IRemotePdfDocument> document, std::optional<int> page)
{
    PdfTabViewModel *tab = m_services.Editing.CreateTab(std::move(document), std::nullopt, nullptr);
    AddTab(tab);
    // While a start opens its files and the stored workspace, the first tab shown keeps the screen: the
    // others open behind it, and the restore selects the stored tab at its end.
    if (m_isSecondary || m_sessionLoaded || m_document.SelectedTab() == nullptr) {
        m_document.SelectTab(tab);
    }
    if (page && *page > 1) {
        tab->GoToPage(*page);
    }
    return tab;
}

void TabsController::NoticeOpened(const PdfTabViewModel &tab)
{
    quorin::ui::hosting::QuorinContext &context = m_document.Services();
    // The offer only asks; the user's answer in its notice decides.
    context.DefaultApp().SuggestAfterOpening();
    const int signatures = tab.Info().SignatureCount;
    if (signatures <= 0 || context.Shell() == nullptr) {
        return;
    }
    const Localizer &texts = Localizer::Current();
    context.Shell()->Notify(NotificationSeverity::Info,
        texts.Format(QStringLiteral("pdf.sigs.opened.title"), {signatures}),
        texts.Get(QStringLiteral("pdf.sigs.opened")),
        {quorin::ui::shell::NotificationAction {.Text = texts.Get(QStringLiteral("pdf.sigs.check")),
            .Command = m_services.Signatures.Command("showSignaturesCommand")}});
}

bool TabsController::IsOtherRunsFile(const QString &path) const
{
    return m_document.IsWorkFile(path)
        && !quorin::core::filesystem::PathGuard::IsInside(m_document.Services().WorkFolder().Path(), path);
}

void TabsController::ReportOpenFailure(const QString &path, const std::exception &error) const
{
    ReportError(Localizer::Current().Format(QStringLiteral("pdf.error.open"), {FileNameOf(path)}), Describe(error));
}

QCoro::Task<PdfTabViewModel *> TabsController::OpenOfficeAsync(QString path)
{
    const QString name = QFileInfo(path).completeBaseName();
    quorin::pdfengine::creation::OfficePdfRequest request {path, a4Width, a4Height};
    PdfTabViewModel *tab = co_await WhileAlive(this, CreateDocumentAsync(request, name));
    if (tab == nullptr) {
        co_return nullptr;
    }
    const Localizer &texts = Localizer::Current();
    m_document.Notify(NotificationSeverity::Info, texts.Format(QStringLiteral("pdf.office.opened"), {FileNameOf(path)}),
        texts.Get(QStringLiteral("pdf.office.opened.note")));
    co_return tab;
}

QCoro::Task<PdfTabViewModel *> TabsController::CreateDocumentAsync(
    quorin::pdfengine::creation::PdfCreateRequest request, QString name)
{
    const QString stem = name.trimmed().isEmpty()
        ? Localizer::Current().Get(QStringLiteral("pdf.create.untitled"))
        : quorin::core::filesystem::OutputPathResolver::SanitizeFileName(name.trimmed());
    // A folder of its own, so that the document keeps its name beside other new documents; in the work
    // folder, so that a crash does not lose it.
    const QString folder
        = QDir(m_document.Services().WorkFolder().Path()).filePath(QUuid::createUuid().toString(QUuid::Id128));
    const QString path = QDir(folder).filePath(stem + QStringLiteral(".pdf"));
    m_document.SetBusyText(Localizer::Current().Get(QStringLiteral("pdf.create.working")));
    std::optional<reader::DocumentContext::Change> change = m_document.TryBeginChange(m_document.BusyText());
    const WriteOutcome written
        = co_await WhileAlive(this, WriteNewDocumentAsync(m_document.Client(), std::move(request), folder, path));
    change.reset();
    if (written.Failure) {
        try {
            std::rethrow_exception(written.Failure);
        } catch (const quorin::core::Exception &error) {
            ReportError(Localizer::Current().Get(QStringLiteral("pdf.create.failed")), error.Message());
        }
        co_return nullptr;
    }
    PdfTabViewModel *tab = co_await WhileAlive(this, OpenPathAsync(path, std::nullopt, true));
    if (tab == nullptr) {
        co_return nullptr;
    }
    // A new document has no file of the user's yet: it counts as modified until saved elsewhere.
    tab->SetIsNew(true);
    m_services.ShowPage();
    m_services.Editing.RaiseEditState();
    co_return tab;
}

} // namespace lumivelle::tabs
