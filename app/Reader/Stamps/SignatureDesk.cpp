#include "app/Reader/Stamps/SignatureDesk.h"

#include "app/HandSignatures/SignatureDialogWindow.h"
#include "app/HandSignatures/SignatureStore.h"
#include "platform/core/Errors.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/DialogService.h"

#include <QDir>
#include <QQmlEngine>

namespace lumivelle::reader {

namespace {

// Looked up when the editor opens: the dialog service is bound to the main window only once it exists.
QQmlEngine &EngineOf(quorin::ui::services::IDialogService &dialogs)
{
    const auto *desktop = dynamic_cast<const quorin::ui::services::DialogService *>(&dialogs);
    QQmlEngine *engine = desktop == nullptr ? nullptr : qmlEngine(desktop->MainWindow());
    if (engine == nullptr) {
        throw quorin::core::InvalidOperationException(
            QStringLiteral("The signature editor needs the main window's QML engine."));
    }
    return *engine;
}

} // namespace

SignatureDesk::SignatureDesk(quorin::ui::hosting::QuorinContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_presenter([&context](signing::SignatureViewModel *model) -> QCoro::Task<> {
        quorin::ui::services::IDialogService &dialogs = context.Dialogs();
        co_await signing::SignatureDialogWindow::ShowAsync(EngineOf(dialogs), dialogs, model);
    })
{ }

SignatureDesk::~SignatureDesk() = default;

void SignatureDesk::Load()
{
    if (m_loaded) {
        return;
    }
    m_loaded = true;
    m_store = std::make_unique<signing::SignatureStore>(QDir(m_context.Paths().Data()).filePath(QStringLiteral("pdf")),
        m_context.CreateLogger(QStringLiteral("SignatureStore")));
    m_saved = m_store->Load();
    Q_EMIT SavedChanged();
}

QCoro::Task<> SignatureDesk::RememberAsync(signing::HandSignature signature)
{
    Load();
    m_saved.insert(m_saved.begin(), std::move(signature));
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
