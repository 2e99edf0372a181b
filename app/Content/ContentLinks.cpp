// The reader's links: a new link over a dragged area, and following a link of the document.

#include "app/Content/ContentController.h"

#include "app/Content/ContentHits.h"
#include "app/Content/LinkAddress.h"
#include "app/Navigation/NavigationController.h"
#include "app/Reader/DocumentContext.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "platform/localization/Localizer.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"

#include <QDesktopServices>

#include <algorithm>
#include <cmath>

namespace lumivelle::content {

namespace {

using quorin::localization::Localizer;
using quorin::localization::Text;
using quorin::pdfengine::PdfContentAction;
using quorin::pdfengine::PdfContentEdit;
using quorin::pdfengine::PdfLinkInfo;
using quorin::ui::commands::WhileAlive;
using quorin::ui::shell::NotificationSeverity;
using reader::PdfPageViewModel;

// A drawn link narrower or lower than this (points) is taken for a slip.
constexpr double minimumLinkSide = 4;

} // namespace

// Only the first and last points count: they are opposite corners of the link's box. A given
// address skips the prompt but is completed in the same way. The result is false when the drag or
// the address yields no link, otherwise whatever SaveContentEditAsync reports.
QCoro::Task<bool> ContentController::AddLinkAsync(
    PdfPageViewModel *page, std::vector<QPointF> points, std::optional<QString> address)
{
    if (points.empty()) {
        co_return false;
    }
    QPointer<PdfPageViewModel> guard(page);
    const std::optional<quorin::pdfengine::PdfPoint> first
        = co_await PdfPointAsync(page, points.front().x(), points.front().y());
    if (!first) {
        co_return false;
    }
    const quorin::pdfengine::PdfPoint last = page->Owner().ToPdf(*page, points.back().x(), points.back().y());
    // Sorting the corners lets the drag run in any direction: from (300, 500) to (100, 450) gives
    // 100, 450, 300, 500.
    const std::vector<double> box {
        std::min(first->X, last.X), std::min(first->Y, last.Y), std::max(first->X, last.X), std::max(first->Y, last.Y)};
    // One short side is enough to refuse, so 200 by 3 points ends here, while a side of exactly 4
    // passes.
    if (box[2] - box[0] < minimumLinkSide || box[3] - box[1] < minimumLinkSide) {
        m_document.Notify(NotificationSeverity::Info, Text("pdf.content.link"), Text("pdf.content.link.draw"));
        co_return false;
    }
    if (!address) {
        address = co_await WhileAlive(this,
            m_document.Services().Dialogs().PromptAsync(
                Text("pdf.content.link"), Text("pdf.content.link.message"), QString::fromUtf16(LinkAddress::Prompt)));
        // The page can be deleted while the prompt is open, and its index is read below, so the
        // guard has to be tested first.
        if (!guard) {
            co_return false;
        }
    }
    const std::optional<QString> completed = address ? LinkAddress::Complete(*address) : std::nullopt;
    // No address, a blank one and the untouched prompt all end here without a notice.
    if (!completed) {
        co_return false;
    }
    PdfContentEdit edit;
    edit.Page = page->Index();
    edit.Action = PdfContentAction::AddLink;
    edit.Box = box;
    edit.Uri = *completed;
    co_return co_await SaveContentEditAsync(std::move(edit));
}

// True says only that a link lay under the point. The outcome of OpenLinkAsync is dropped, so a
// declined or failed opening still gives true.
QCoro::Task<bool> ContentController::FollowLinkAtAsync(PdfPageViewModel *page, double x, double y)
{
    const std::optional<quorin::pdfengine::PdfPoint> at = co_await PdfPointAsync(page, x, y);
    if (!at) {
        co_return false;
    }
    const std::optional<PdfLinkInfo> link = ContentHits::LinkAt(co_await LinksOfAsync(page), at->X, at->Y);
    if (!link) {
        co_return false;
    }
    (void)co_await OpenLinkAsync(*link);
    co_return true;
}

// Takes the link by value, so the coroutine keeps its own copy across the question to the user.
// True means the address was handed over and accepted; a jump inside the document returns false.
QCoro::Task<bool> ContentController::OpenLinkAsync(PdfLinkInfo link)
{
    if (link.Uri.isEmpty()) {
        // TargetPage counts from 0 and GoToPage is given one more: target 4 calls GoToPage(5). A
        // negative target goes nowhere.
        if (link.TargetPage >= 0) {
            m_navigation.GoToPage(link.TargetPage + 1);
        }
        co_return false;
    }
    // Strict parsing rejects a malformed address, where the default tolerant mode would try to
    // repair it.
    const QUrl address(link.Uri, QUrl::StrictMode);
    if (!address.isValid()) {
        m_document.Notify(NotificationSeverity::Warning, Text("pdf.link.open.failed"), link.Uri);
        co_return false;
    }
    if (!LinkAddress::OpensWithoutAsking(address)) {
        // The document chose this address: it is shown exactly as written, as plain text, before anything
        // is started with it.
        const Localizer &texts = Localizer::Current();
        const bool agreed = co_await WhileAlive(this,
            m_document.Services().Dialogs().ConfirmAsync(Text("pdf.link.open.title"),
                texts.Format(QStringLiteral("pdf.link.open.message"), {link.Uri}), Text("pdf.link.open.confirm"),
                texts.Get(QStringLiteral("common.cancel"))));
        if (!agreed) {
            co_return false;
        }
    }
    // m_openLink, when set, takes the place of the desktop's own opener. False from either one
    // leads to the same notice as an invalid address.
    const bool opened = m_openLink ? m_openLink(address) : QDesktopServices::openUrl(address);
    if (!opened) {
        m_document.Notify(NotificationSeverity::Warning, Text("pdf.link.open.failed"), link.Uri);
    }
    co_return opened;
}

} // namespace lumivelle::content
