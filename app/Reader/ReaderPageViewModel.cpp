#include "app/Reader/ReaderPageViewModel.h"

#include "app/StartupArguments.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/filesystem/PathGuard.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/SafetyNet.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace lumivelle {

namespace {

using quorin::core::filesystem::PathGuard::FullPath;
using quorin::core::filesystem::PathGuard::IsSameFile;

const QString fileKind = QString::fromLatin1(quorin::storage::RecentItemsStore::FileKind);

// The paths in order, each file once: "Report.pdf" and "report.pdf" are two files on this system.
QStringList DistinctFiles(const QStringList &paths)
{
    QStringList distinct;
    for (const QString &path : paths) {
        const bool seen = std::any_of(
            distinct.cbegin(), distinct.cend(), [&path](const QString &earlier) { return IsSameFile(earlier, path); });
        if (!seen) {
            distinct.append(path);
        }
    }
    return distinct;
}

bool IsPdfName(const QString &path)
{
    return path.size() >= 4 && path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

} // namespace

ReaderPageViewModel::ReaderPageViewModel(quorin::ui::hosting::QuorinContext &context,
    std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client, bool isSecondary, QObject *parent)
    : PageViewModel(
        QString::fromLatin1(PageId), QStringLiteral("page.reader"), QStringLiteral("Icon.FileDocument"), parent)
    , m_context(context)
    , m_client(std::move(client))
    , m_isSecondary(isSecondary)
    , m_openCommand(new quorin::ui::AsyncRelayCommand([this](std::stop_token) { return OpenAsync(); }, this))
{
    if (!m_isSecondary) {
        // Posted, so that it runs once the pages exist and the shell is built.
        QMetaObject::invokeMethod(
            this,
            [this] {
                quorin::ui::StartAndReport(OpenLaunchFilesAsync(), QStringLiteral("opening the files of the launch"));
            },
            Qt::QueuedConnection);
    }
}

ReaderPageViewModel::~ReaderPageViewModel() = default;

std::vector<quorin::storage::RecentItem> ReaderPageViewModel::RecentFiles() const
{
    return m_context.RecentItems().List(fileKind);
}

QCoro::Task<> ReaderPageViewModel::OpenAsync()
{
    QPointer self(this);
    const QString title = quorin::localization::Localizer::Current().Get(QStringLiteral("pdf.open.title"));
    const std::vector<quorin::ui::services::FileFilter> filters {{QStringLiteral("PDF"), {QStringLiteral("*.pdf")}}};
    const QStringList paths = co_await m_context.Dialogs().OpenFilesAsync(title, true, filters);
    if (!self || paths.isEmpty()) {
        co_return;
    }
    (void)co_await OpenFilesAsync(paths);
}

QCoro::Task<> ReaderPageViewModel::OpenLaunchFilesAsync()
{
    QPointer self(this);
    (void)co_await OpenFilesAsync(StartupArguments::Files());
    if (!self) {
        co_return;
    }
    m_context.SubscribeOpenFiles(this, [this](const QStringList &paths) {
        auto open = [](QPointer<ReaderPageViewModel> reader, QStringList files) -> QCoro::Task<> {
            if (reader) {
                (void)co_await reader->OpenFilesAsync(std::move(files));
            }
        };
        quorin::ui::StartAndReport(open(this, paths), QStringLiteral("opening the files of a later launch"));
    });
}

QCoro::Task<bool> ReaderPageViewModel::OpenFilesAsync(QStringList paths)
{
    QPointer self(this);
    bool opened = false;
    for (const QString &path : DistinctFiles(paths)) {
        co_await OpenOneAsync(path);
        if (!self) {
            co_return opened;
        }
        opened = true;
    }
    co_return opened;
}

QCoro::Task<> ReaderPageViewModel::OpenOneAsync(QString path)
{
    QPointer self(this);
    // The document closes again when this handle goes: there is no tab to keep it yet.
    const std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> document = co_await m_client->OpenAsync(path);
    if (!self) {
        co_return;
    }
    // Recorded under the full path, so that a relative command-line path and the picker's path of the
    // same file share one entry.
    const QString fullPath = FullPath(path);
    m_context.RecentItems().Touch(fileKind, fullPath, QFileInfo(fullPath).fileName(), RecentRetain);
    Q_EMIT RecentFilesChanged();
}

QCoro::Task<bool> ReaderPageViewModel::HandleFilesDroppedAsync(QStringList paths)
{
    QStringList pdfs;
    std::copy_if(paths.cbegin(), paths.cend(), std::back_inserter(pdfs), IsPdfName);
    if (pdfs.isEmpty()) {
        co_return false;
    }
    co_return co_await OpenFilesAsync(pdfs);
}

} // namespace lumivelle
