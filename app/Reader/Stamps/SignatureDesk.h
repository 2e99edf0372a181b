#pragma once

#include "app/HandSignatures/HandSignature.h"
#include "engine/marks/PdfMark.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorin::ui::hosting {
class QuorinContext;
}
namespace lumivelle::signing {
class SignatureStore;
class SignatureViewModel;
} // namespace lumivelle::signing

namespace lumivelle::reader {

// What the reader knows of hand signatures and stamps: the saved signatures (read from their store once,
// then kept and written back whole after each change) and what the next click with the Signature tool
// places, a signature or a stamp, never both. A child of its reader; UI thread only.
class SignatureDesk : public QObject
{
    Q_OBJECT

public:
    // Shows the signature editor over its model and completes when it has closed.
    using DialogPresenter = std::function<QCoro::Task<>(signing::SignatureViewModel *model)>;

    // The store lives in <data>/pdf; the editor is shown through the context's dialog service with the QML
    // engine of the main window.
    SignatureDesk(quorin::ui::hosting::QuorinContext &context, QObject *parent);
    ~SignatureDesk() override;

    [[nodiscard]] const std::vector<signing::HandSignature> &Saved() const { return m_saved; }
    // Reads the store on the first call only; a missing or unreadable file gives no signatures.
    void Load();
    // Puts the signature first, keeping the newest Max, and writes the list.
    [[nodiscard]] QCoro::Task<> RememberAsync(signing::HandSignature signature);
    // Removes a saved signature (by its id) and writes the list; false when it was not in the list.
    [[nodiscard]] QCoro::Task<bool> ForgetAsync(QString id);

    [[nodiscard]] const DialogPresenter &Presenter() const { return m_presenter; }
    void SetPresenter(DialogPresenter presenter) { m_presenter = std::move(presenter); }

    [[nodiscard]] const std::optional<signing::HandSignature> &PendingSignature() const { return m_pendingSignature; }
    [[nodiscard]] const std::optional<quorin::pdfengine::PdfMark> &PendingStamp() const { return m_pendingStamp; }
    // Arming one drops the other.
    void SetPendingSignature(signing::HandSignature signature);
    void SetPendingStamp(quorin::pdfengine::PdfMark stamp);
    void DropPending();

Q_SIGNALS:
    void SavedChanged();

private:
    [[nodiscard]] QCoro::Task<> WriteAsync();

    quorin::ui::hosting::QuorinContext &m_context;
    std::unique_ptr<signing::SignatureStore> m_store; // made on first use
    std::vector<signing::HandSignature> m_saved;
    bool m_loaded = false;
    DialogPresenter m_presenter;
    std::optional<signing::HandSignature> m_pendingSignature;
    std::optional<quorin::pdfengine::PdfMark> m_pendingStamp;
};

} // namespace lumivelle::reader
