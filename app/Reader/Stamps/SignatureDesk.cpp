/*
 * Keeps the saved signatures in memory as the working copy and the store behind them. Each change
 * goes into m_saved first, is announced with SavedChanged, and is then written out as a whole
 * list. Load must have run before a write, because it also creates the store. The pending
 * signature and pending stamp are held apart from that list and are not written.
 */
#include "app/Reader/Stamps/SignatureDesk.h"

#include "app/HandSignatures/SignatureDialogWindow.h"
#include "app/HandSignatures/SignatureStore.h"
#include "app/ToolDialogs/ToolDialogWindow.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"

#include <QDir>

namespace lumivelle::reader {

SignatureDesk::SignatureDesk(quorin::ui::hosting::QuorinContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_presenter([&context](signing::SignatureViewModel *model) -> QCoro::Task<> {
        // Taken into the coroutine's own frame before the first suspension, so nothing later reads
        // the lambda's capture.
        quorin::ui::services::IDialogService &dialogs = context.Dialogs();
        co_await signing::SignatureDialogWindow::ShowAsync(
            tooldialogs::ToolDialogWindow::MainWindowEngine(dialogs), dialogs, model);
    })
{ }

SignatureDesk::~SignatureDesk() = default;

void SignatureDesk::Load()
{
    if (m_loaded) {
        return;
    }
    // Set before the signal goes out, so a slot that calls Load again returns at once.
    m_loaded = true;
    m_store = std::make_unique<signing::SignatureStore>(QDir(m_context.Paths().Data()).filePath(QStringLiteral("pdf")),
        m_context.CreateLogger(QStringLiteral("SignatureStore")));
    m_saved = m_store->Load();
    Q_EMIT SavedChanged();
}

QCoro::Task<> SignatureDesk::RememberAsync(signing::HandSignature signature)
{
    // Without this, the write below would replace the stored signatures with the new one alone,
    // through a store not yet made.
    Load();
    m_saved.insert(m_saved.begin(), std::move(signature));
    // The new signature went to the front, so cutting the tail drops the oldest.
    if (m_saved.size() > std::size_t(signing::SignatureStore::Max)) {
        m_saved.resize(signing::SignatureStore::Max);
    }
    Q_EMIT SavedChanged();
    co_await WriteAsync();
}

QCoro::Task<bool> SignatureDesk::ForgetAsync(QString id)
{
    const auto found = std::find_if(
        m_saved.begin(), m_saved.end(), [&id](const signing::HandSignature &saved) { return saved.Id == id; });
    // Before Load the list is empty, so this return also keeps WriteAsync from a null store.
    if (found == m_saved.end()) {
        co_return false;
    }
    m_saved.erase(found);
    Q_EMIT SavedChanged();
    co_await WriteAsync();
    co_return true;
}

QCoro::Task<> SignatureDesk::WriteAsync()
{
    co_await m_store->SaveAsync(m_saved);
}

void SignatureDesk::SetPendingSignature(signing::HandSignature signature)
{
    m_pendingStamp.reset();
    m_pendingSignature = std::move(signature);
}

void SignatureDesk::SetPendingStamp(quorin::pdfengine::PdfMark stamp)
{
    m_pendingSignature.reset();
    m_pendingStamp = std::move(stamp);
}

void SignatureDesk::DropPending()
{
    m_pendingSignature.reset();
    m_pendingStamp.reset();
}

} // namespace lumivelle::reader
