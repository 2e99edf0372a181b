// The reader's links: a new link over a dragged area, and following a link of the document.

#include "app/Navigation/NavigationController.h"
#include "app/Reader/Content/ContentHits.h"
#include "app/Reader/Content/LinkAddress.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "platform/localization/Localizer.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"

#include <QDesktopServices>

#include <algorithm>
#include <cmath>

namespace lumivelle {

namespace {

using quorin::localization::Localizer;
using quorin::localization::Text;
using quorin::pdfengine::PdfContentAction;
using quorin::pdfengine::PdfContentEdit;
using quorin::pdfengine::PdfLinkInfo;
using quorin::ui::shell::NotificationSeverity;
using reader::PdfPageViewModel;

// A drawn link narrower or lower than this (points) is taken for a slip.
constexpr double minimumLinkSide = 4;

} // namespace

QCoro::Task<bool> ReaderPageViewModel::AddLinkAsync(
    PdfPageViewModel *page, std::vector<QPointF> points, std::optional<QString> address)
{
    if (page == nullptr || points.empty()) {
        co_return false;
    }
    QPointer self(this);
    QPointer<PdfPageViewModel> guard(page);
    // The geometry is awaited before ToPdf converts the view positions; the reader and the page
    // can both go away during the wait.
    co_await page->Owner().EnsureGeometryAsync(page);
    if (!self || !guard) {
        co_return false;
    }
    const quorin::pdfengine::PdfPoint first = page->Owner().ToPdf(*page, points.front().x(), points.front().y());
    const quorin::pdfengine::PdfPoint last = page->Owner().ToPdf(*page, points.back().x(), points.back().y());
    // Only the first and last points count, and the drag may run in any direction: from (200, 340)
    // to (150, 300) gives {150, 300, 200, 340}, which is 50 by 40 points.
    const std::vector<double> box {
        std::min(first.X, last.X), std::min(first.Y, last.Y), std::max(first.X, last.X), std::max(first.Y, last.Y)};
    // One short side is enough to refuse the area, while exactly 4 passes. A single point gives a
    // box of 0 by 0 and ends here too.
    if (box[2] - box[0] < minimumLinkSide || box[3] - box[1] < minimumLinkSide) {
        NotifyContent(NotificationSeverity::Info, Text("pdf.content.link"), Text("pdf.content.link.draw"));
        co_return false;
    }
    if (!address) {
        address = co_await Context().Dialogs().PromptAsync(Text("pdf.content.link"), Text("pdf.content.link.message"),
            QString::fromUtf16(reader::LinkAddress::Prompt));
        if (!self || !guard) {
            co_return false;
        }
    }
    // Without an address from the caller or the prompt, or when Complete returns none, the method
    // ends with false and no notice.
    const std::optional<QString> completed = address ? reader::LinkAddress::Complete(*address) : std::nullopt;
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

QCoro::Task<bool> ReaderPageViewModel::FollowLinkAtAsync(PdfPageViewModel *page, double x, double y)
{
    if (page == nullptr) {
        co_return false;
    }
    QPointer self(this);
    QPointer<PdfPageViewModel> guard(page);
    co_await page->Owner().EnsureGeometryAsync(page);
    if (!self || !guard) {
        co_return false;
    }
    const quorin::pdfengine::PdfPoint at = page->Owner().ToPdf(*page, x, y);
    // The position was converted before this await, so the page is not needed after it.
    const std::optional<PdfLinkInfo> link = reader::ContentHits::LinkAt(co_await LinksOfAsync(page), at.X, at.Y);
    if (!self || !link) {
        co_return false;
    }
    (void)co_await OpenLinkAsync(*link);
    // True means that a link was hit, even if the user declined to open it or opening failed.
    co_return true;
}

QCoro::Task<bool> ReaderPageViewModel::OpenLinkAsync(PdfLinkInfo link)
{
    // A link without an address can only point into the document. TargetPage counts from 0 and
    // GoToPage from 1, so 4 becomes GoToPage(5); a negative target does nothing. The result is
    // false either way, since true is kept for an opened address.
    if (link.Uri.isEmpty()) {
        if (link.TargetPage >= 0) {
            m_navigation->GoToPage(link.TargetPage + 1);
        }
        co_return false;
    }
    // Strict parsing makes a malformed address invalid, where the tolerant mode would try to
    // correct it and could open something other than what is written.
    const QUrl address(link.Uri, QUrl::StrictMode);
    if (!address.isValid()) {
        NotifyContent(NotificationSeverity::Warning, Text("pdf.link.open.failed"), link.Uri);
        co_return false;
    }
    if (!reader::LinkAddress::OpensWithoutAsking(address)) {
        // The document chose this address: it is shown exactly as written, as plain text, before anything
        // is started with it.
        QPointer self(this);
        const Localizer &texts = Localizer::Current();
        const bool agreed = co_await Context().Dialogs().ConfirmAsync(Text("pdf.link.open.title"),
            texts.Format(QStringLiteral("pdf.link.open.message"), {link.Uri}), Text("pdf.link.open.confirm"),
            texts.Get(QStringLiteral("common.cancel")));
        if (!self || !agreed) {
            co_return false;
        }
    }
    // m_openLink, when set, takes the place of the desktop's handler. If no question was asked,
    // nothing has suspended in this method, so self needs no check here.
    const bool opened = m_openLink ? m_openLink(address) : QDesktopServices::openUrl(address);
    if (!opened) {
        NotifyContent(NotificationSeverity::Warning, Text("pdf.link.open.failed"), link.Uri);
    }
    co_return opened;
}

} // namespace lumivelle
