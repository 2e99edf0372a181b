/*
 * Assembles the application for its shell: the product's identity, its five pages with the signals
 * that join them, their QML views, the job handler, the commands and the start of the document
 * worker. CreatePages does most of the wiring. It sets m_reader, which OpenReaderWindowsIn and
 * CreateCommands depend on, and shares one worker pool, m_client, among the reader, the organizer
 * and the compare page. OnStarting and OnFirstFrame split the start of that pool between them,
 * depending on whether files were given at start-up. A starter set through SetWorkerStarter
 * replaces the default for the pool and for batch jobs alike.
 */
#include "app/PdfModule.h"

#include "app/Batch/BatchPageViewModel.h"
#include "app/Batch/PdfBatchJob.h"
#include "app/Compare/ComparePageViewModel.h"
#include "app/Export/ExportController.h"
#include "app/Organizer/OrganizerPageViewModel.h"
#include "app/PdfCommands.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Reader/ReaderWindows.h"
#include "app/StartupArguments.h"
#include "app/Tabs/TabsController.h"
#include "app/Welcome/WelcomePageViewModel.h"
#include "engine/worker/PdfWorkerPool.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "platform/core/Errors.h"
#include "platform/core/settings/AppSettings.h"
#include "platform/localization/StringTable.h"
#include "platform/storage/SettingsService.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/SafetyNet.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/shell/PageViewModel.h"
#include "ui/shell/ShellCommand.h"
#include "ui/shell/ShellViewModel.h"
#include "ui/shell/ViewRegistry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace lumivelle {

namespace {

using quorin::pdfengine::worker::PdfWorkerStarter;

// The executable's file name, for a process that cannot tell its own path.
constexpr const char *fallbackExecutable = "vellix";
// The worker program's file name, beside the executable.
constexpr const char *workerProgram = "vellix-worker";

// Ties a view model's type to its QML file. ViewModel is a reference, so an entry must name a meta
// object that outlives the table, as the static ones below do.
struct PageView {
    const QMetaObject &ViewModel;
    const char *View;
};

// The product's page views, in registration order; the other pages join as their views are built.
const PageView pageViews[] = {
    {WelcomePageViewModel::staticMetaObject, "qrc:/Lumivelle/Welcome/WelcomePageView.qml"},
    {ReaderPageViewModel::staticMetaObject, "qrc:/Lumivelle/Reader/ReaderPageView.qml"},
    {organizer::OrganizerPageViewModel::staticMetaObject, "qrc:/Lumivelle/Organizer/OrganizerPageView.qml"},
    {batch::BatchPageViewModel::staticMetaObject, "qrc:/Lumivelle/Batch/BatchPageView.qml"},
    {compare::ComparePageViewModel::staticMetaObject, "qrc:/Lumivelle/Compare/ComparePageView.qml"},
};

// Matches by inheritance, so an object of a class derived from a listed view model gets its base's
// view. The first match wins: were one listed type derived from another, the derived one would
// have to come first. The result points into the static table and is never to be deleted.
const PageView *ViewOf(const QMetaObject &viewModel)
{
    const auto *found = std::find_if(std::begin(pageViews), std::end(pageViews),
        [&viewModel](const PageView &view) { return viewModel.inherits(&view.ViewModel); });
    return found == std::end(pageViews) ? nullptr : found;
}

// A starter a test put in place of the default one.
std::optional<PdfWorkerStarter> &ChosenStarter()
{
    // A function-local static is built at the first call, so it does not depend on the order in
    // which other globals are initialized. Callers get a reference and can replace the value for
    // the whole process.
    static std::optional<PdfWorkerStarter> starter;
    return starter;
}

PdfWorkerStarter StarterFor(const quorin::core::settings::AppSettings &settings)
{
    if (ChosenStarter()) {
        return *ChosenStarter();
    }
    // The limit is read from the normalized settings and turned from megabytes into bytes. The
    // qint64 keeps the product in 64 bits: 2048 MB gives 2,147,483,648, one more than a 32-bit int
    // can hold.
    const qint64 megabytes = settings.Normalize().WorkerMemoryLimitMegabytes;
    return PdfModule::DefaultWorkerStarter(megabytes * 1024 * 1024);
}

// The reader's document handed to the organizer: the working copy's path, shown under name.
QCoro::Task<> HandOverAsync(organizer::OrganizerPageViewModel *organizer, QString path, QString name)
{
    (void)co_await organizer->AddFilesAsync({path}, true, QStringList {name});
}

// Opens paths in the reader unless it has gone.
QCoro::Task<> OpenInReaderAsync(QPointer<ReaderPageViewModel> reader, QStringList paths)
{
    // The parameters are taken by value, so the coroutine owns its copies for as long as it runs.
    // The reader is checked once, before the files are opened.
    if (reader) {
        (void)co_await reader->TabsFeature()->OpenFilesAsync(std::move(paths));
    }
}

} // namespace

// The cast leaves the new-document command null if the export feature's command is not an
// AsyncRelayCommand.
WelcomeReader ForWelcome(const ReaderPageViewModel &reader)
{
    return {reader.TabsFeature(), reader.Documents(),
        qobject_cast<quorin::ui::AsyncRelayCommand *>(reader.Exporting()->Command("newDocumentCommand")),
        QString::fromLatin1(ReaderPageViewModel::PageId)};
}

PdfModule::PdfModule()
    : m_product(MakeProduct())
{ }

PdfModule::~PdfModule() = default;

// Runs in the constructor's initializer list, so it must work from constants alone and read no
// member of the module.
quorin::core::ProductInfo PdfModule::MakeProduct()
{
    quorin::core::ProductInfo product;
    product.Id = QString::fromLatin1(ProductId);
    product.DisplayName = QStringLiteral("Vellix");
    product.Version = quorin::core::Version {VELLIX_VERSION_MAJOR, VELLIX_VERSION_MINOR, VELLIX_VERSION_PATCH, 0};
    product.AccentColor = QStringLiteral("#D63B3B");
    product.IconResourceKey = QStringLiteral("Icon.FileDocument");
    product.TaglineKey = QStringLiteral("pdf.windowTagline");
    product.DefaultFileType = QStringLiteral(".pdf");
    product.AppName = QStringLiteral("vellix");
    return product;
}

QString PdfModule::StringsAssembly() const
{
    return quorin::localization::StringResourceFolder(QStringLiteral("vellix_app"));
}

PdfWorkerStarter PdfModule::DefaultWorkerStarter(qint64 memoryLimit)
{
    const QStringList arguments {quorin::pdfengine::worker::PdfWorkerMemoryLimit::Argument(memoryLimit)};
    const QString folder = QCoreApplication::applicationDirPath();
    // With an empty folder this path would be "/vellix-worker", a file at the root of the file
    // system, hence the test for an empty folder before the file counts as found.
    const QFileInfo worker(folder + QLatin1Char('/') + QString::fromLatin1(workerProgram));
    if (!folder.isEmpty() && worker.isFile() && worker.isExecutable()) {
        return quorin::pdfengine::worker::PdfWorkerStarters::Process(worker.filePath(), arguments);
    }
    // Without a separate worker program, the application's own executable is started as the worker
    // with the same memory argument.
    const QString executable = QCoreApplication::applicationFilePath();
    return quorin::pdfengine::worker::PdfWorkerStarters::Process(
        executable.isEmpty() ? QString::fromLatin1(fallbackExecutable) : executable, arguments);
}

std::vector<std::shared_ptr<quorin::jobs::IJobHandler>> PdfModule::JobHandlers() const
{
    // Batch jobs get a starter rather than the shared pool, so their workers are separate from
    // those that serve the open pages.
    return {std::make_shared<batch::PdfBatchJob>(WorkerStarter())};
}

PdfWorkerStarter PdfModule::WorkerStarter()
{
    // No settings are at hand here, so without a chosen starter the limit is
    // DefaultWorkerStarter's default argument; StarterFor is the one that takes it from the
    // settings.
    return ChosenStarter() ? *ChosenStarter() : DefaultWorkerStarter();
}

void PdfModule::SetWorkerStarter(PdfWorkerStarter starter)
{
    // Reaches workers started through starters fetched from now on. Client keeps the pool it has
    // already made, so a replacement meant for the pages must be set before the first call of
    // Client.
    ChosenStarter() = std::move(starter);
}

bool PdfModule::HasView(const quorin::ui::shell::PageViewModel &page)
{
    return ViewOf(*page.metaObject()) != nullptr;
}

void PdfModule::OpenReaderWindowsIn(QQmlEngine &engine)
{
    // Does nothing until CreatePages has set m_reader, so the pages must come first. The extra
    // windows load the same QML file as the reader's page.
    const PageView *view = ViewOf(ReaderPageViewModel::staticMetaObject);
    if (!m_reader || view == nullptr) {
        return;
    }
    m_readerWindows = std::make_unique<ReaderWindows>(engine, QUrl(QString::fromLatin1(view->View)));
    m_readerWindows->Watch(*m_reader);
}

std::vector<std::unique_ptr<quorin::ui::shell::PageViewModel>> PdfModule::CreatePages(
    quorin::ui::hosting::QuorinContext &context)
{
    // The reader comes first because the welcome page and the organizer are built from it. This
    // call of Client also makes sure that m_client is set before the organizer and the compare
    // page receive it.
    auto reader = std::make_unique<ReaderPageViewModel>(context, Client(context.Settings().Current()), false);
    auto welcome = std::make_unique<WelcomePageViewModel>(context, ForWelcome(*reader));
    m_reader = reader.get();

    // The callback holds a guarded pointer, so paths sent after the reader is destroyed are
    // dropped.
    auto organizer = std::make_unique<organizer::OrganizerPageViewModel>(context, m_client,
        [reader = QPointer(reader.get())](QStringList paths) { return OpenInReaderAsync(reader, std::move(paths)); });
    // The welcome page's organize task runs the organizer's add-files command.
    welcome->SetOrganizer(organizer.get());
    // The reader's "organize current document" hands its working copy over under the tab's file name; the
    // organizer shows itself once the pages are in.
    QObject::connect(reader->TabsFeature(), &tabs::TabsController::OrganizeRequested, organizer.get(),
        [page = organizer.get()](const QString &path, const QString &name) {
            // The organizer is the connection's context object, so the connection ends with it and
            // the captured page is alive whenever this runs.
            quorin::ui::StartAndReport(
                HandOverAsync(page, path, name), QStringLiteral("organizing the current document"));
        });
    auto compare = std::make_unique<compare::ComparePageViewModel>(context, m_client);
    // The reader's "compare with" makes its document the original and shows the compare page.
    QObject::connect(reader->Exporting(), &exporting::ExportController::CompareRequested, compare.get(),
        [&context, page = compare.get()](const QString &path) {
            // The path is set before navigating, so the page already has its document when it
            // appears. Without a shell the path is still kept.
            page->SetOriginalPath(path);
            if (context.Shell() != nullptr) {
                context.Shell()->Navigate(QString::fromLatin1(compare::ComparePageViewModel::PageId));
            }
        });

    // Moving the unique_ptrs leaves the pages where they are in memory, so m_reader and the
    // pointers captured above stay valid. The vector now owns the pages.
    std::vector<std::unique_ptr<quorin::ui::shell::PageViewModel>> pages;
    pages.push_back(std::move(welcome));
    pages.push_back(std::move(reader));
    pages.push_back(std::move(organizer));
    pages.push_back(std::make_unique<batch::BatchPageViewModel>(context));
    pages.push_back(std::move(compare));
    for (const auto &page : pages) {
        page->SetNavigationGroupKey(QString::fromLatin1(NavigationGroupKey));
        // PdfCommands also reads this flag on the reader and does not navigate to it while the
        // flag is false.
        page->SetShowInNavigation(HasView(*page));
    }
    return pages;
}

const std::shared_ptr<quorin::pdfengine::worker::PdfWorkerPool> &PdfModule::Client(
    const quorin::core::settings::AppSettings &settings)
{
    // A viewing worker per document and one for long work, each under the settings' memory limit.
    if (!m_client) {
        // Made once, from the settings of the first call; later calls return the same pool even if
        // their memory limit differs.
        m_client = quorin::pdfengine::worker::PdfWorkerPool::Create(StarterFor(settings));
    }
    return m_client;
}

bool PdfModule::FirstScreenAwaitsContent() const
{
    return !StartupArguments::Files().isEmpty();
}

QString PdfModule::StartPageId() const
{
    return FirstScreenAwaitsContent() ? QString::fromLatin1(ReaderPageViewModel::PageId) : QString();
}

void PdfModule::OnStarting(const quorin::core::settings::AppSettings &stored)
{
    // The worker's own start (loading the PDF library) then overlaps the window's.
    if (FirstScreenAwaitsContent()) {
        // Client makes the pool here if there is none yet, and CreatePages then uses the same one.
        quorin::ui::StartAndReport(Client(stored)->StartAsync(), QStringLiteral("starting the document worker"));
    }
}

void PdfModule::OnFirstFrame()
{
    // The opposite case to OnStarting: without start-up files the worker waits until the first
    // frame is out. m_client is null if no page creation has asked for the pool.
    if (m_client && !FirstScreenAwaitsContent()) {
        quorin::ui::StartAndReport(m_client->StartAsync(), QStringLiteral("starting the document worker"));
    }
}

void PdfModule::RegisterViews(quorin::ui::shell::ViewRegistry &views)
{
    for (const PageView &view : pageViews) {
        views.Register(view.ViewModel, QUrl(QString::fromLatin1(view.View)));
    }
}

std::vector<std::unique_ptr<quorin::ui::shell::ShellCommand>> PdfModule::CreateCommands(
    quorin::ui::hosting::QuorinContext &context)
{
    // PdfCommands::Create needs context.Shell() to exist and leaves out its own rows whose page
    // the shell does not hold, so the pages should be in the shell by now, not merely created.
    if (!m_reader) {
        throw quorin::core::InvalidOperationException(QStringLiteral("Pages must be created before commands."));
    }
    return PdfCommands::Create(context, *m_reader);
}

} // namespace lumivelle
