/*
 * Lets the user create or choose a signature or a stamp and put it on a page with a click.
 * Choosing switches to the Signature tool and leaves the item pending in the signature desk, which
 * the page creates on first use. A click then goes to PlaceSignatureAsync, which serves a pending
 * certificate first, then a stamp, then a signature. Once the mark is built the tool returns to
 * Select, and leaving the Signature tool also drops what was pending.
 */
#include "app/Marks/MarksController.h"
#include "app/Reader/ReaderPageViewModel.h"

#include "app/HandSignatures/HandSignature.h"
#include "app/HandSignatures/SignatureViewModel.h"
#include "app/Reader/Marks/MarkAuthoring.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/StampChoice.h"
#include "app/Reader/Stamps/SignatureDesk.h"
#include "app/Reader/Stamps/SignaturePlacement.h"
#include "app/Reader/Stamps/StampPicture.h"
#include "platform/core/RunOnPool.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/SafetyNet.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/ShellViewModel.h"

#include <QPointer>
#include <QScopeGuard>

namespace lumivelle {

namespace {

using quorin::localization::Text;
using quorin::pdfengine::PdfMark;
using reader::SignatureDesk;
using signing::HandSignature;

void ShowPlacingHint(const ReaderPageViewModel &reader, const char *titleKey, const char *messageKey)
{
    if (reader.Context().Shell() != nullptr) {
        reader.Context().Shell()->Notify(
            quorin::ui::shell::NotificationSeverity::Info, Text(titleKey), Text(messageKey));
    }
}

// Maps page DIP of the page as its tab shows it into PDF space.
reader::SignaturePlacement::ToPdfPoint PdfMapper(reader::PdfPageViewModel *page)
{
    // Both are held weakly because the mapper may outlive them; x and y then come back unchanged.
    // page itself must not be null here, which callers ensure by first getting a click from
    // PlacingClickAsync.
    return [tab = QPointer(&page->Owner()), page = QPointer(page)](double x, double y) {
        return tab && page ? tab->ToPdf(*page, x, y) : quorin::pdfengine::PdfPoint {x, y};
    };
}

// The click of a placement once the page's geometry is known; none when the page is not one of the
// selected tab's or went away meanwhile.
QCoro::Task<std::optional<reader::SignaturePlacement::Click>> PlacingClickAsync(
    ReaderPageViewModel *reader, reader::PdfPageViewModel *page, double x, double y)
{
    const QPointer<reader::PdfTabViewModel> tab = reader->SelectedDocument();
    if (!tab || page == nullptr || &page->Owner() != tab) {
        co_return std::nullopt;
    }
    const QPointer<reader::PdfPageViewModel> alive(page);
    co_await tab->EnsureGeometryAsync(page);
    if (!tab || !alive) {
        co_return std::nullopt;
    }
    // The scale is in DIPs per PDF point, with 96 DIPs and 72 points to the inch: a zoom of 1.5
    // gives 1.5 * 96 / 72 = 2.
    co_return reader::SignaturePlacement::Click {page->Index(), x, y, tab->Zoom() * 96 / 72,
        reader::MarkAuthoring::UserName(), page->Width(), page->Height()};
}

} // namespace

QVariantList ReaderPageViewModel::SavedSignaturesList() const
{
    QVariantList list;
    // Reading the list does not create the desk, so it is empty until something has called
    // Signatures().
    if (m_signatureDesk != nullptr) {
        for (const HandSignature &signature : m_signatureDesk->Saved()) {
            list.push_back(QVariant::fromValue(signature));
        }
    }
    return list;
}

bool ReaderPageViewModel::HasSavedSignatures() const
{
    return m_signatureDesk != nullptr && !m_signatureDesk->Saved().empty();
}

QVariantList ReaderPageViewModel::StampsList()
{
    QVariantList list;
    for (const reader::StampChoice &choice : reader::StampChoice::ReadyMade()) {
        list.push_back(QVariant::fromValue(choice));
    }
    return list;
}

SignatureDesk &ReaderPageViewModel::Signatures()
{
    // Creating the desk and connecting it happen together and once, so each signal has a single
    // connection. The desk is a child of the page and goes with it.
    if (m_signatureDesk == nullptr) {
        m_signatureDesk = new SignatureDesk(Context(), this);
        connect(m_signatureDesk, &SignatureDesk::SavedChanged, this, &ReaderPageViewModel::SavedSignaturesChanged);
        // Whatever waits to be placed goes when the user picks another tool (Escape picks Select).
        connect(this, &ReaderPageViewModel::ToolChanged, m_signatureDesk, [this] {
            // Changing to the Signature tool must keep the pending item, as that is the tool that
            // places it.
            if (m_marks->Tool() != reader::MarkTool::Signature) {
                m_signatureDesk->DropPending();
            }
        });
    }
    return *m_signatureDesk;
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::CreateSignatureCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("createSignatureCommand");
}

quorin::ui::RelayCommand *ReaderPageViewModel::UseSignatureCommand() const
{
    return CommandAs<quorin::ui::RelayCommand>("useSignatureCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::ForgetSignatureCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("forgetSignatureCommand");
}

quorin::ui::RelayCommand *ReaderPageViewModel::UseStampCommand() const
{
    return CommandAs<quorin::ui::RelayCommand>("useStampCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::ChooseStampPictureCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("chooseStampPictureCommand");
}

void ReaderPageViewModel::loadSignatures()
{
    Signatures().Load();
}

QCoro::Task<> ReaderPageViewModel::CreateSignatureAsync()
{
    QPointer self(this);
    // A child of the page, deleted after the window that shows it, so the window never sees it go.
    auto *model = new signing::SignatureViewModel(Context().Dialogs(), this);
    // Runs on every way out, exceptions included. The pointer is weak because a page that goes
    // away takes the model, its child, with it.
    const auto drop = qScopeGuard([model = QPointer(model)] {
        if (model) {
            model->deleteLater();
        }
    });
    co_await Signatures().Presenter()(model);
    // self has to be tested first: without the page the model is gone too and must not be touched.
    if (!self || !model->Result()) {
        co_return;
    }
    const HandSignature result = *model->Result();
    // Placing does not wait for the file: a failed write is reported and the signature can still go on
    // the page.
    BeginPlacing(result);
    if (model->Remember()) {
        co_await Signatures().RememberAsync(result);
    }
}

void ReaderPageViewModel::UseSignature(const QVariant &signature)
{
    // A variant holding another type is ignored, as value() would otherwise give a default
    // signature to place.
    if (signature.metaType() == QMetaType::fromType<HandSignature>()) {
        BeginPlacing(signature.value<HandSignature>());
    }
}

QCoro::Task<> ReaderPageViewModel::ForgetSignatureAsync(QVariant signature)
{
    if (signature.metaType() == QMetaType::fromType<HandSignature>()) {
        (void)co_await Signatures().ForgetAsync(signature.value<HandSignature>().Id);
    }
}

void ReaderPageViewModel::UseStamp(const QVariant &choice)
{
    if (choice.metaType() == QMetaType::fromType<reader::StampChoice>()) {
        BeginPlacingStamp(reader::SignaturePlacement::ReadyMadeStamp(choice.value<reader::StampChoice>()));
    }
}

QCoro::Task<> ReaderPageViewModel::ChooseStampPictureAsync()
{
    QPointer self(this);
    const QStringList files = co_await Context().Dialogs().OpenFilesAsync(
        Text("pdf.stamp.picture.choose"), false, signing::SignatureViewModel::ImageFilter());
    if (!self || files.isEmpty()) {
        co_return;
    }
    // The file is read through RunOnPool with a copy of the path, and the page may be gone by the
    // time the picture arrives.
    const std::optional<reader::StampPicture> picture
        = co_await quorin::core::RunOnPool([path = files.front()] { return reader::StampPicture::Read(path); });
    if (!self) {
        co_return;
    }
    if (!picture) {
        ReportWarning(Text("pdf.stamp.picture"), Text("pdf.stamp.picture.invalid"));
        co_return;
    }
    BeginPlacingStamp(reader::SignaturePlacement::PictureStamp(*picture));
}

void ReaderPageViewModel::BeginPlacing(const HandSignature &signature)
{
    // PlaceSignatureAsync serves a waiting certificate before anything else, so one left over
    // would take the click meant for this signature.
    ReleasePendingCertificate();
    m_marks->SetTool(reader::MarkTool::Signature);
    Signatures().SetPendingSignature(signature);
    ShowPlacingHint(*this, "pdf.sign.place.title", "pdf.sign.place");
}

void ReaderPageViewModel::BeginPlacingStamp(const PdfMark &stamp)
{
    ReleasePendingCertificate();
    // Choosing anew while the tool is on drops what was pending and announces the tool again.
    if (m_marks->Tool() == reader::MarkTool::Signature) {
        m_marks->SetTool(reader::MarkTool::Select);
    }
    m_marks->SetTool(reader::MarkTool::Signature);
    // Set only after the tool changes: the step through Select drops whatever is pending, and a
    // stamp set before it would be lost.
    Signatures().SetPendingStamp(stamp);
    ShowPlacingHint(*this, "pdf.stamp.place.title", "pdf.stamp.place");
}

// Places whatever is pending at the clicked point and gives true only if a mark was added. If no
// click or no mark comes about, a signature is left pending with the tool still on, so the user
// can click again.
QCoro::Task<bool> ReaderPageViewModel::PlaceSignatureAsync(reader::PdfPageViewModel *page, double x, double y)
{
    // A certificate waiting for its click goes first, whatever else is pending.
    if (HasPendingCertificate()) {
        co_return co_await PlaceCertificateSignatureAsync(page, x, y);
    }
    SignatureDesk &desk = Signatures();
    if (desk.PendingStamp()) {
        co_return co_await PlaceStampAsync(page, x, y);
    }
    if (!desk.PendingSignature() || !m_marks->ViewIsUpright()) {
        co_return false;
    }
    // Copied before the wait, during which the pending signature can be dropped or replaced.
    const HandSignature signature = *desk.PendingSignature();
    QPointer self(this);
    const std::optional<reader::SignaturePlacement::Click> click = co_await PlacingClickAsync(this, page, x, y);
    if (!self || !click) {
        co_return false;
    }
    const std::optional<PdfMark> mark = reader::SignaturePlacement::ForSignature(signature, *click, PdfMapper(page));
    if (!mark) {
        co_return false;
    }
    // Switching back drops the pending signature, so one choice places one mark. The mark is
    // complete by now and does not depend on it.
    m_marks->SetTool(reader::MarkTool::Select);
    co_return co_await m_marks->AddMarkAsync(*mark);
}

void ReaderPageViewModel::PlaceSignatureAt(reader::PdfPageViewModel *page, double x, double y)
{
    // Wraps the Task<bool> in a Task<> that StartAndReport can take. The task is a parameter and
    // not a capture, because the temporary lambda is gone after this statement while the
    // coroutine's frame keeps its parameters.
    quorin::ui::StartAndReport([](QCoro::Task<bool> placing) -> QCoro::Task<> { (void)co_await std::move(placing); }(
                                                                 PlaceSignatureAsync(page, x, y)),
        QStringLiteral("placing a signature or a stamp"));
}

QCoro::Task<bool> ReaderPageViewModel::PlaceStampAsync(reader::PdfPageViewModel *page, double x, double y)
{
    SignatureDesk &desk = Signatures();
    if (!desk.PendingStamp() || !m_marks->ViewIsUpright()) {
        co_return false;
    }
    // A copy for the same reason as with a signature: the desk may change during the wait, and the
    // switch to Select below empties it.
    const PdfMark stamp = *desk.PendingStamp();
    QPointer self(this);
    const std::optional<reader::SignaturePlacement::Click> click = co_await PlacingClickAsync(this, page, x, y);
    if (!self || !click) {
        co_return false;
    }
    // ForStamp gives a mark in every case, so unlike a signature there is no empty result to turn
    // away.
    const PdfMark mark = reader::SignaturePlacement::ForStamp(stamp, *click, PdfMapper(page));
    m_marks->SetTool(reader::MarkTool::Select);
    co_return co_await m_marks->AddMarkAsync(mark);
}

} // namespace lumivelle
