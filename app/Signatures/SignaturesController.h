#pragma once

#include "app/Reader/DialogPresenter.h"
#include "engine/marks/PdfMark.h"
#include "ui/commands/FeatureController.h"

#include <QObject>
#include <QVariant>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <functional>

namespace lumivelle::marks {
class MarksController;
}
namespace lumivelle::reader {
class DocumentContext;
class PdfPageViewModel;
class SignatureDesk;
} // namespace lumivelle::reader
namespace lumivelle::signing {
struct HandSignature;
}

namespace lumivelle::signatures {

// Hand signatures and stamps, and the signature list: the saved signatures and their editor, the ready-made
// and picture stamps, placing either with one click of the Signature tool as a mark of the selected tab,
// and the check of the selected tab's signatures, listed in a dialog. UI thread only.
class SignaturesController : public quorin::ui::commands::FeatureController
{
    Q_OBJECT
    Q_PROPERTY(QVariantList savedSignatures READ SavedSignaturesList NOTIFY SavedSignaturesChanged)
    Q_PROPERTY(bool hasSavedSignatures READ HasSavedSignatures NOTIFY SavedSignaturesChanged)
    Q_PROPERTY(QVariantList stamps READ StampsList CONSTANT)

public:
    using DialogPresenter = reader::DialogPresenter;

    SignaturesController(reader::DocumentContext &document, marks::MarksController &marks,
        DialogPresenter presentDialog, QObject *parent);

    // The saved signatures, newest first, as QML lists them; empty until loadSignatures ran.
    [[nodiscard]] QVariantList SavedSignaturesList() const;
    [[nodiscard]] bool HasSavedSignatures() const;
    // The six ready-made stamps in menu order.
    [[nodiscard]] static QVariantList StampsList();
    // The saved signatures, the editor and what is pending; made on first use.
    [[nodiscard]] reader::SignatureDesk &Signatures();
    // Reads the saved signatures from their store, the first time only (the signature menu calls it as it
    // opens).
    Q_INVOKABLE void loadSignatures();
    // Shows the editor; a result is saved when the user asked for it, then made pending.
    [[nodiscard]] QCoro::Task<> CreateSignatureAsync();
    // The command parameter is a HandSignature; anything else does nothing.
    void UseSignature(const QVariant &signature);
    // Removes a saved signature and writes the rest; one that is not saved changes nothing.
    [[nodiscard]] QCoro::Task<> ForgetSignatureAsync(QVariant signature);
    // The command parameter is a StampChoice: its word becomes the pending stamp.
    void UseStamp(const QVariant &choice);
    // Asks for a picture and makes it the pending stamp; a file that is not a usable picture is refused
    // with a warning and changes nothing.
    [[nodiscard]] QCoro::Task<> ChooseStampPictureAsync();
    // The Signature tool with the signature, or the stamp, pending; a hint says to click on the page.
    void BeginPlacing(const signing::HandSignature &signature);
    void BeginPlacingStamp(const quorin::pdfengine::PdfMark &stamp);
    // A click with the Signature tool at (x, y) in page DIP: places the pending stamp, else the pending
    // signature, as a mark of the selected tab and selects it. False when nothing is pending, the view is
    // turned, a drawing has no stroke, or adding the mark failed (reported there).
    [[nodiscard]] QCoro::Task<bool> PlaceSignatureAsync(reader::PdfPageViewModel *page, double x, double y);
    [[nodiscard]] QCoro::Task<bool> PlaceStampAsync(reader::PdfPageViewModel *page, double x, double y);

    // Checks the signatures of the selected tab's working copy on a pool thread, offline, and lists them
    // in a dialog, or says there are none. Nothing without a selected tab; a file that cannot be read or
    // checked is reported as an error.
    [[nodiscard]] QCoro::Task<> ShowSignaturesAsync();

Q_SIGNALS:
    void SavedSignaturesChanged();
    // A signature or a stamp is about to wait for its click: whatever else waited for one lets go.
    void PlacingBegins();

private:
    void DeclareCommands();

    reader::DocumentContext &m_document;
    marks::MarksController &m_marks;
    DialogPresenter m_presentDialog;
    reader::SignatureDesk *m_signatureDesk = nullptr; // child of this controller, made on first use
};

} // namespace lumivelle::signatures
