// The reader's hand signatures and stamps: the saved signatures and their editor, the stamps, and placing
// either with one click of the Signature tool.

#include "app/Signatures/SignaturesController.h"

#include "app/HandSignatures/HandSignature.h"
#include "app/HandSignatures/SignatureViewModel.h"
#include "app/Marks/MarksController.h"
#include "app/Reader/DocumentContext.h"
#include "app/Reader/Marks/MarkAuthoring.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/StampChoice.h"
#include "app/Reader/Stamps/SignatureDesk.h"
#include "app/Reader/Stamps/SignaturePlacement.h"
#include "app/Reader/Stamps/StampPicture.h"
#include "platform/core/RunOnPool.h"
#include "platform/localization/Localizer.h"
#include "ui/SafetyNet.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"

#include <QPointer>
#include <QScopeGuard>

namespace lumivelle::signatures {

namespace {

using quorin::localization::Text;
using quorin::pdfengine::PdfMark;
using quorin::ui::commands::Async;
using quorin::ui::commands::AsyncWithParameter;
using quorin::ui::commands::WhileAlive;
using quorin::ui::commands::WithParameter;
using reader::SignatureDesk;
using signing::HandSignature;

// Both arguments are text keys, looked up here at the moment the hint is shown, so callers pass
// keys and not finished text.
void ShowPlacingHint(const reader::DocumentContext &document, const char *titleKey, const char *messageKey)
{
    document.Notify(quorin::ui::shell::NotificationSeverity::Info, Text(titleKey), Text(messageKey));
}

// Maps page DIP of the page as its tab shows it into PDF space.
reader::SignaturePlacement::ToPdfPoint PdfMapper(reader::PdfPageViewModel *page)
{
    // The mapper holds guarded pointers because it may be called after the tab or the page has
    // gone; the point then comes back unconverted instead of reaching a deleted object.
    return [tab = QPointer(&page->Owner()), page = QPointer(page)](double x, double y) {
        return tab && page ? tab->ToPdf(*page, x, y) : quorin::pdfengine::PdfPoint {x, y};
    };
}

// The click of a placement once the page's geometry is known; none when the page is not one of the
// selected tab's or went away meanwhile.
QCoro::Task<std::optional<reader::SignaturePlacement::Click>> PlacingClickAsync(
    const reader::DocumentContext &document, reader::PdfPageViewModel *page, double x, double y)
{
    // Held as a guarded pointer because the tab can be closed while the geometry is awaited below.
    const QPointer<reader::PdfTabViewModel> tab = document.SelectedTab();
    // The page must belong to the tab selected now: a click that arrives after a switch of tabs
    // would otherwise put a mark on a document the user no longer sees.
    if (!tab || page == nullptr || &page->Owner() != tab) {
        co_return std::nullopt;
    }
    const QPointer<reader::PdfPageViewModel> alive(page);
    co_await tab->EnsureGeometryAsync(page);
    // Both are tested again after the wait, since everything read below comes from these two
    // objects.
    if (!tab || !alive) {
        co_return std::nullopt;
    }
    // Zoom times 96 / 72 is the number of DIP per PDF point: 1.333 at zoom 1, and 1.5 * 96 / 72 =
    // 2 at zoom 1.5. It is read after the wait, so it is the zoom at that moment.
    co_return reader::SignaturePlacement::Click {
        page->Index(), x, y, tab->Zoom() * 96 / 72, reader::MarkAuthoring::UserName(), page->Width(), page->Height()};
}

} // namespace

// Keeps references to the document context and the marks controller, so both must outlive this
// object. The desk stays null here; Signatures() makes it.
SignaturesController::SignaturesController(
    reader::DocumentContext &document, marks::MarksController &marks, DialogPresenter presentDialog, QObject *parent)
    : FeatureController(this, parent)
    , m_document(document)
    , m_marks(marks)
    , m_presentDialog(std::move(presentDialog))
{
    DeclareCommands();
}

void SignaturesController::DeclareCommands()
{
    // The three commands without text keys act on the item handed over as their parameter. The
    // synchronous handlers take it by reference, while the forgetting one takes it by value and
    // moves it into the coroutine, which may still run after the caller's variant is gone.
    Declare({
        {"createSignatureCommand", "pdf.createSignature", "pdf.cmd.createSignature", nullptr, nullptr, {},
            Async([this] { return CreateSignatureAsync(); })},
        {"useSignatureCommand", nullptr, nullptr, nullptr, nullptr, {},
            WithParameter([this](const QVariant &signature) { UseSignature(signature); })},
        {"forgetSignatureCommand", nullptr, nullptr, nullptr, nullptr, {},
            AsyncWithParameter([this](QVariant signature) { return ForgetSignatureAsync(std::move(signature)); })},
        {"useStampCommand", nullptr, nullptr, nullptr, nullptr, {},
            WithParameter([this](const QVariant &choice) { UseStamp(choice); })},
        {"chooseStampPictureCommand", "pdf.stampPicture", "pdf.cmd.stampPicture", nullptr, nullptr, {},
            Async([this] { return ChooseStampPictureAsync(); })},
        {"showSignaturesCommand", "pdf.signatures", "pdf.cmd.signatures", nullptr, nullptr, {},
            Async([this] { return ShowSignaturesAsync(); })},
    });
}

QVariantList SignaturesController::SavedSignaturesList() const
{
    // A null desk gives an empty list: this const getter does not create the desk, so reading the
    // property costs no store access.
    QVariantList list;
    if (m_signatureDesk != nullptr) {
        for (const HandSignature &signature : m_signatureDesk->Saved()) {
            list.push_back(QVariant::fromValue(signature));
        }
    }
    return list;
}

bool SignaturesController::HasSavedSignatures() const
{
    return m_signatureDesk != nullptr && !m_signatureDesk->Saved().empty();
}

QVariantList SignaturesController::StampsList()
{
    // Each choice is wrapped under its own type, the very type UseStamp tests for when the menu
    // hands one back.
    QVariantList list;
    for (const reader::StampChoice &choice : reader::StampChoice::ReadyMade()) {
        list.push_back(QVariant::fromValue(choice));
    }
    return list;
}

SignatureDesk &SignaturesController::Signatures()
{
    // The desk and its two connections are made together, exactly once; a second connect would
    // repeat every signal.
    if (m_signatureDesk == nullptr) {
        m_signatureDesk = new SignatureDesk(m_document.Services(), this);
        connect(m_signatureDesk, &SignatureDesk::SavedChanged, this, &SignaturesController::SavedSignaturesChanged);
        // Whatever waits to be placed goes when the user picks another tool (Escape picks Select).
        connect(&m_marks, &marks::MarksController::ToolChanged, m_signatureDesk, [this] {
            // The desk is the context of this connection, so the lambda ends with it. The change
            // to Signature itself must not drop anything, hence the test.
            if (m_marks.Tool() != reader::MarkTool::Signature) {
                m_signatureDesk->DropPending();
            }
        });
    }
    return *m_signatureDesk;
}

void SignaturesController::loadSignatures()
{
    // Going through Signatures() has the change signal connected before the load, so the
    // properties are read again once signatures arrive.
    Signatures().Load();
}

QCoro::Task<> SignaturesController::CreateSignatureAsync()
{
    // A child of this controller, deleted after the window that shows it, so the window never sees it go.
    auto *model = new signing::SignatureViewModel(m_document.Services().Dialogs(), this);
    // Runs on every way out, a cancel or an exception included. The pointer is guarded because the
    // controller, as parent, may already have deleted the model.
    const auto drop = qScopeGuard([model = QPointer(model)] {
        if (model) {
            model->deleteLater();
        }
    });
    // If the controller goes while the editor is open, WhileAlive ends the coroutine with an
    // exception, so the lines below can use members freely.
    co_await WhileAlive(this, Signatures().Presenter()(model));
    if (!model->Result()) {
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

void SignaturesController::UseSignature(const QVariant &signature)
{
    // An exact type test, because value() on a foreign variant could yield a default signature,
    // which would then be made pending.
    if (signature.metaType() == QMetaType::fromType<HandSignature>()) {
        BeginPlacing(signature.value<HandSignature>());
    }
}

QCoro::Task<> SignaturesController::ForgetSignatureAsync(QVariant signature)
{
    if (signature.metaType() == QMetaType::fromType<HandSignature>()) {
        (void)co_await Signatures().ForgetAsync(signature.value<HandSignature>().Id);
    }
}

void SignaturesController::UseStamp(const QVariant &choice)
{
    if (choice.metaType() == QMetaType::fromType<reader::StampChoice>()) {
        BeginPlacingStamp(reader::SignaturePlacement::ReadyMadeStamp(choice.value<reader::StampChoice>()));
    }
}

QCoro::Task<> SignaturesController::ChooseStampPictureAsync()
{
    const QStringList files = co_await WhileAlive(this,
        m_document.Services().Dialogs().OpenFilesAsync(
            Text("pdf.stamp.picture.choose"), false, signing::SignatureViewModel::ImageFilter()));
    if (files.isEmpty()) {
        co_return;
    }
    // The file is read and decoded on a pool thread, with its path copied into the lambda. Nothing
    // has been made pending yet, so a refused file leaves the current tool and any pending item as
    // they were.
    const std::optional<reader::StampPicture> picture = co_await WhileAlive(
        this, quorin::core::RunOnPool([path = files.front()] { return reader::StampPicture::Read(path); }));
    if (!picture) {
        m_document.Notify(quorin::ui::shell::NotificationSeverity::Warning, Text("pdf.stamp.picture"),
            Text("pdf.stamp.picture.invalid"));
        co_return;
    }
    BeginPlacingStamp(reader::SignaturePlacement::PictureStamp(*picture));
}

void SignaturesController::BeginPlacing(const HandSignature &signature)
{
    // Announced before the tool changes, so that other waiting features let go first and cannot
    // undo the state set below.
    Q_EMIT PlacingBegins();
    m_marks.SetTool(reader::MarkTool::Signature);
    Signatures().SetPendingSignature(signature);
    ShowPlacingHint(m_document, "pdf.sign.place.title", "pdf.sign.place");
}

void SignaturesController::BeginPlacingStamp(const PdfMark &stamp)
{
    Q_EMIT PlacingBegins();
    // Choosing anew while the tool is on drops what was pending and announces the tool again.
    if (m_marks.Tool() == reader::MarkTool::Signature) {
        // Going through Select fires the tool change that empties the desk. The new stamp must
        // therefore be set after both SetTool calls, or this step would drop it too.
        m_marks.SetTool(reader::MarkTool::Select);
    }
    m_marks.SetTool(reader::MarkTool::Signature);
    Signatures().SetPendingStamp(stamp);
    ShowPlacingHint(m_document, "pdf.stamp.place.title", "pdf.stamp.place");
}

QCoro::Task<bool> SignaturesController::PlaceSignatureAsync(reader::PdfPageViewModel *page, double x, double y)
{
    SignatureDesk &desk = Signatures();
    // A pending stamp goes before a pending signature, so one click handler serves both.
    if (desk.PendingStamp()) {
        co_return co_await PlaceStampAsync(page, x, y);
    }
    if (!desk.PendingSignature() || !m_marks.ViewIsUpright()) {
        co_return false;
    }
    // Copied, since the desk may drop its pending signature during the wait, and does so when the
    // tool changes below.
    const HandSignature signature = *desk.PendingSignature();
    const std::optional<reader::SignaturePlacement::Click> click
        = co_await WhileAlive(this, PlacingClickAsync(m_document, page, x, y));
    if (!click) {
        co_return false;
    }
    // On this and the earlier refusals the tool stays on and the signature stays pending, so the
    // user can click again.
    const std::optional<PdfMark> mark = reader::SignaturePlacement::ForSignature(signature, *click, PdfMapper(page));
    if (!mark) {
        co_return false;
    }
    // Leaving the tool empties the desk, so one choice places one mark. This comes before the add:
    // if adding fails, the signature has to be chosen again.
    m_marks.SetTool(reader::MarkTool::Select);
    co_return co_await m_marks.AddMarkAsync(*mark);
}

QCoro::Task<bool> SignaturesController::PlaceStampAsync(reader::PdfPageViewModel *page, double x, double y)
{
    SignatureDesk &desk = Signatures();
    // Tested here as well because this method is public and can be called without
    // PlaceSignatureAsync.
    if (!desk.PendingStamp() || !m_marks.ViewIsUpright()) {
        co_return false;
    }
    // A copy for the same reason as with signatures: the switch to Select below clears the desk's
    // own.
    const PdfMark stamp = *desk.PendingStamp();
    const std::optional<reader::SignaturePlacement::Click> click
        = co_await WhileAlive(this, PlacingClickAsync(m_document, page, x, y));
    if (!click) {
        co_return false;
    }
    const PdfMark mark = reader::SignaturePlacement::ForStamp(stamp, *click, PdfMapper(page));
    m_marks.SetTool(reader::MarkTool::Select);
    co_return co_await m_marks.AddMarkAsync(mark);
}

} // namespace lumivelle::signatures
