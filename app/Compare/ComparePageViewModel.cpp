/*
 * Runs the comparison of two chosen PDF files and shows a page pair with highlighted boxes.
 * CompareAsync opens both documents through the worker client, runs the compare tool and, on
 * success, makes them the page's open documents; Adopt then fills the list and picks a row. A new
 * selection starts ShowAsync, which renders the sides from the open documents and publishes them
 * together. The page can change or be destroyed during a co_await, so the coroutines watch it
 * through a QPointer, and a showing drops its work once a newer one has raised the sequence
 * number.
 */
#include "app/Compare/ComparePageViewModel.h"

#include "app/Compare/ComparePageItem.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/PdfException.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/Errors.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/SafetyNet.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/ShellViewModel.h"

#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumivelle::compare {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfException;
using quorin::pdfengine::PdfPageGeometry;
using quorin::pdfengine::conversion::PdfBox;
using quorin::pdfengine::conversion::PdfCompareRequest;
using quorin::pdfengine::conversion::PdfComparison;
using quorin::pdfengine::conversion::PdfPageDiff;
using quorin::ui::services::PdfFilter;

QString NameOrChoose(const QString &path)
{
    return path.isEmpty() ? Localizer::Current().Get(QStringLiteral("pdf.compare.choose")) : QFileInfo(path).fileName();
}

// The failures the page reports: the engine's and the worker's (an IOException too) and the file
// system's. Anything else is our own fault and goes on.
bool IsReported(const std::exception_ptr &failure, QString &message)
{
    // The failure must not be null, since rethrowing a null exception_ptr is undefined; callers
    // test it first. The message is set only when the answer is true.
    try {
        std::rethrow_exception(failure);
    } catch (const PdfException &error) {
        message = error.Message();
    } catch (const quorin::core::IOException &error) {
        message = error.Message();
    } catch (...) {
        return false;
    }
    return true;
}

// The display extent of a page: its visible box, turned.
QSizeF DisplaySize(const PdfPageGeometry &geometry)
{
    // After one or three quarter turns width and height trade places: a 600 by 800 page shows as
    // 800 by 600.
    const bool odd = geometry.Turns == 1 || geometry.Turns == 3;
    return odd ? QSizeF(geometry.Height, geometry.Width) : QSizeF(geometry.Width, geometry.Height);
}

int PixelHeight(double height)
{
    const double pixels = std::trunc(height);
    // std::clamp would let NaN through, and casting that to int is undefined. A page of zero width
    // and height gets here: its scale is infinite, and zero times infinity is NaN.
    if (std::isnan(pixels)) {
        return 1;
    }
    return static_cast<int>(std::clamp(pixels, 1.0, static_cast<double>(std::numeric_limits<int>::max())));
}

QVariantList ToList(const std::vector<CompareOverlay> &marks)
{
    QVariantList list;
    list.reserve(static_cast<qsizetype>(marks.size()));
    for (const CompareOverlay &mark : marks) {
        list.append(QVariant::fromValue(mark));
    }
    return list;
}

} // namespace

// The commands are children of the page and capture it as a bare pointer. The compare command
// drops what CompareAsync returns, because the page has already taken the result over by then.
ComparePageViewModel::ComparePageViewModel(quorin::ui::hosting::QuorinContext &context,
    std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client, QObject *parent)
    : PageViewModel(
        QString::fromLatin1(PageId), QStringLiteral("page.pdfCompare"), QStringLiteral("Icon.Compare"), parent)
    , m_context(context)
    , m_client(std::move(client))
    , m_pages(new quorin::ui::ObjectListModel<ComparePageItem>(this))
    , m_chooseOriginalCommand(
          new quorin::ui::AsyncRelayCommand([this](std::stop_token) { return ChooseOriginalAsync(); }, this))
    , m_chooseChangedCommand(
          new quorin::ui::AsyncRelayCommand([this](std::stop_token) { return ChooseChangedAsync(); }, this))
    , m_swapCommand(new quorin::ui::RelayCommand([this] { Swap(); }, [this] { return CanSwap(); }, this))
    , m_compareCommand(
          new quorin::ui::AsyncRelayCommand([this](std::stop_token) -> QCoro::Task<> { (void)co_await CompareAsync(); },
              [this] { return CanCompare(); }, this))
{ }

ComparePageViewModel::~ComparePageViewModel() = default;

void ComparePageViewModel::SetOriginalPath(const QString &value)
{
    if (m_originalPath != value) {
        m_originalPath = value;
        Q_EMIT OriginalPathChanged();
        RaisePathCommands();
    }
}

void ComparePageViewModel::SetChangedPath(const QString &value)
{
    if (m_changedPath != value) {
        m_changedPath = value;
        Q_EMIT ChangedPathChanged();
        RaisePathCommands();
    }
}

QString ComparePageViewModel::OriginalName() const
{
    return NameOrChoose(m_originalPath);
}

QString ComparePageViewModel::ChangedName() const
{
    return NameOrChoose(m_changedPath);
}

void ComparePageViewModel::RaisePathCommands()
{
    m_compareCommand->RaiseCanExecuteChanged();
    m_swapCommand->RaiseCanExecuteChanged();
}

void ComparePageViewModel::SetIsBusy(bool value)
{
    if (m_isBusy != value) {
        m_isBusy = value;
        Q_EMIT IsBusyChanged();
        m_compareCommand->RaiseCanExecuteChanged();
    }
}

void ComparePageViewModel::SetSummary(const QString &value)
{
    if (m_summary != value) {
        m_summary = value;
        Q_EMIT SummaryChanged();
    }
}

void ComparePageViewModel::SetSelectedPage(ComparePageItem *value)
{
    // Null is a valid value and clears the selection. A row that is not in the current list, such
    // as one from an earlier result, is ignored.
    if (m_selectedPage == value || (value != nullptr && m_pages->IndexOf(value) < 0)) {
        return;
    }
    m_selectedPage = value;
    Q_EMIT SelectedPageChanged();
    // The showing gets its own copy of the diff, so it does not depend on the row if the list is
    // replaced meanwhile.
    quorin::ui::StartAndReport(
        ShowAsync(value ? std::optional(value->Diff()) : std::nullopt), QStringLiteral("showing a compared page"));
}

int ComparePageViewModel::SelectedIndex() const
{
    return m_selectedPage ? m_pages->IndexOf(m_selectedPage) : -1;
}

void ComparePageViewModel::SetSelectedIndex(int value)
{
    SetSelectedPage(value >= 0 && value < m_pages->Count() ? m_pages->At(value) : nullptr);
}

QVariantList ComparePageViewModel::OriginalMarksList() const
{
    return ToList(m_original.Marks);
}

QVariantList ComparePageViewModel::ChangedMarksList() const
{
    return ToList(m_changed.Marks);
}

void ComparePageViewModel::ReportFailure(const QString &message) const
{
    if (m_context.Shell() != nullptr) {
        m_context.Shell()->Notify(quorin::ui::shell::NotificationSeverity::Error,
            Localizer::Current().Get(QStringLiteral("pdf.compare.failed")), message);
    }
}

// Pickers and swap.

QCoro::Task<std::optional<QString>> ComparePageViewModel::ChooseAsync(const char *titleKey)
{
    const QStringList paths = co_await m_context.Dialogs().OpenFilesAsync(
        Localizer::Current().Get(QString::fromLatin1(titleKey)), false, PdfFilter());
    co_return paths.isEmpty() ? std::nullopt : std::optional(paths.front());
}

QCoro::Task<> ComparePageViewModel::ChooseOriginalAsync()
{
    // The page can be destroyed while the dialog is open, so the pointer is tested before the path
    // is set.
    QPointer self(this);
    const std::optional<QString> path = co_await ChooseAsync("pdf.compare.original");
    if (self && path) {
        SetOriginalPath(*path);
    }
}

QCoro::Task<> ComparePageViewModel::ChooseChangedAsync()
{
    QPointer self(this);
    const std::optional<QString> path = co_await ChooseAsync("pdf.compare.changed");
    if (self && path) {
        SetChangedPath(*path);
    }
}

void ComparePageViewModel::Swap()
{
    // The copy is needed because the first setter overwrites the original path. With equal paths
    // neither setter signals.
    const QString original = m_originalPath;
    SetOriginalPath(m_changedPath);
    SetChangedPath(original);
}

// The comparison.

QCoro::Task<ComparePageViewModel::Document> ComparePageViewModel::OpenAsync(QString path)
{
    QPointer self(this);
    std::optional<QString> password;
    // The first try has no password. A try that ends in PasswordRequired leads to a prompt and
    // another try: prompts is 0 at the first request and above 0 once a typed password was
    // refused, which picks the message. Any other failure leaves the loop as an exception.
    for (int prompts = 0;; ++prompts) {
        try {
            co_return co_await m_client->OpenAsync(path, password);
        } catch (const PdfException &error) {
            if (error.Error() != quorin::pdfengine::PdfError::PasswordRequired) {
                throw;
            }
        }
        // After the third wrong password the run ends like a cancelled prompt.
        if (!self || prompts == MaxPasswordPrompts) {
            co_return Document();
        }
        const Localizer &texts = Localizer::Current();
        const QString key
            = prompts == 0 ? QStringLiteral("pdf.password.message") : QStringLiteral("pdf.password.wrong");
        // Asked outside the catch block, because co_await is not allowed in a handler.
        password = co_await m_context.Dialogs().PromptPasswordAsync(
            texts.Get(QStringLiteral("pdf.password.title")), texts.Format(key, {QFileInfo(path).fileName()}));
        if (!self || !password) {
            co_return Document();
        }
    }
}

QCoro::Task<std::optional<PdfComparison>> ComparePageViewModel::CompareAsync()
{
    if (m_isBusy) {
        co_return std::nullopt;
    }
    QPointer self(this);
    SetIsBusy(true);
    // Clears the busy state on every way out, exceptions included, unless the page is already
    // gone.
    const auto idle = qScopeGuard([self] {
        if (self) {
            self->SetIsBusy(false);
        }
    });
    // The paths as they are now: a file picked while this run opens the others is for the next run.
    const QString originalPath = m_originalPath;
    const QString changedPath = m_changedPath;
    Document original;
    Document changed;
    std::optional<PdfComparison> result;
    std::exception_ptr failure;
    try {
        original = co_await OpenAsync(originalPath);
        if (original) {
            changed = co_await OpenAsync(changedPath);
        }
        if (original && changed) {
            // The worker compares with the very file this run opened as the changed document.
            result = co_await original->RunToolAsync<quorin::pdfengine::worker::PdfToolCatalog::Compare>(
                PdfCompareRequest {changed->Path(), changed->Password().value_or(QString())});
        }
    } catch (...) {
        // Kept for later: the opened documents are released with co_await, which a handler does
        // not allow.
        failure = std::current_exception();
    }
    if (!result) {
        // Without a result the documents of this run go; the previous result keeps its own documents.
        for (const Document &opened : {original, changed}) {
            if (opened) {
                co_await opened->DisposeAsync();
            }
        }
        QString message;
        // A failure of an unexpected kind goes on to the caller, but only after the documents
        // above are released.
        if (failure && !IsReported(failure, message)) {
            std::rethrow_exception(failure);
        }
        if (failure && self) {
            ReportFailure(message);
        }
        co_return std::nullopt;
    }
    if (!self) {
        // The page that would have owned the new documents is gone, so they are released here.
        co_await original->DisposeAsync();
        co_await changed->DisposeAsync();
        co_return std::nullopt;
    }
    // The new documents must be in place before Adopt, whose selection starts a ShowAsync that
    // copies these members. The old ones are released only afterwards: a showing still using them
    // has been outdated by the new sequence number, so an error it meets is dropped.
    const Document previousOriginal = std::exchange(m_openOriginal, original);
    const Document previousChanged = std::exchange(m_openChanged, changed);
    Adopt(*result);
    for (const Document &previous : {previousOriginal, previousChanged}) {
        if (previous) {
            co_await previous->DisposeAsync();
        }
    }
    co_return result;
}

void ComparePageViewModel::Adopt(PdfComparison comparison)
{
    // Counted before the loop, which moves the diffs out of the comparison.
    const int changedPages = comparison.ChangedPages();
    std::vector<std::unique_ptr<ComparePageItem>> items;
    for (PdfPageDiff &diff : comparison.Pages) {
        items.push_back(std::make_unique<ComparePageItem>(std::move(diff)));
    }
    // Cleared before the rows are replaced, so that it cannot point into the old list and
    // SetSelectedPage below sees a change.
    m_selectedPage = nullptr;
    m_pages->Reset(std::move(items));
    const Localizer &texts = Localizer::Current();
    SetSummary(changedPages == 0
            ? texts.Get(QStringLiteral("pdf.compare.noDifferences"))
            : texts.Format(QStringLiteral("pdf.compare.summary"), {changedPages, m_pages->Count()}));
    // The first row with changes is selected, or row 0 when none has any: with changes on rows 2
    // and 5 it is row 2.
    ComparePageItem *first = nullptr;
    for (int row = 0; row < m_pages->Count() && first == nullptr; ++row) {
        first = m_pages->At(row)->HasChanges() ? m_pages->At(row) : nullptr;
    }
    if (first == nullptr && m_pages->Count() > 0) {
        first = m_pages->At(0);
    }
    // The list was replaced: the selection is announced even when it stays empty.
    Q_EMIT SelectedPageChanged();
    SetSelectedPage(first);
    if (first == nullptr) {
        // SetSelectedPage returned early, since null was already selected, so the old pictures are
        // cleared from here.
        quorin::ui::StartAndReport(ShowAsync(std::nullopt), QStringLiteral("showing a compared page"));
    }
}

// Showing a pair.

std::vector<CompareOverlay> ComparePageViewModel::Overlays(const std::vector<PdfBox> &boxes, const QString &kind,
    const PdfPageGeometry &geometry, bool inPageSpace, double scale)
{
    const double displayHeight = DisplaySize(geometry).height();
    std::vector<CompareOverlay> overlays;
    const size_t count = std::min(boxes.size(), static_cast<size_t>(MaxOverlays));
    overlays.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const PdfBox &box = boxes[i];
        double left = box[0];
        double bottom = box[1];
        double right = box[2];
        double top = box[3];
        if (inPageSpace) {
            // Words are found in the page's own space; the picture shows the visible box, turned.
            const auto a = geometry.ToDisplay(box[0], box[1]);
            const auto b = geometry.ToDisplay(box[2], box[3]);
            // A turn can change which corner is the left or the lower one, so the edges are sorted
            // again.
            left = std::min(a.X, b.X);
            right = std::max(a.X, b.X);
            bottom = std::min(a.Y, b.Y);
            top = std::max(a.Y, b.Y);
        }
        // Boxes are measured upwards from the bottom and marks downwards from the top, hence the
        // subtraction. Each mark is one unit larger on every side. With a display height of 800
        // and scale 0.5, the box 100, 700, 200, 720 becomes left 49, top 39, width 52, height 12.
        overlays.push_back({left * scale - 1, (displayHeight - top) * scale - 1, (right - left) * scale + 2,
            (top - bottom) * scale + 2, kind});
    }
    return overlays;
}

// Fetches the geometry first, since scale and pixel height follow from it, then the picture, and
// places the marks with the same scale. After each wait it gives up with nothing when the page is
// gone or a newer showing has started.
QCoro::Task<std::optional<ComparePageViewModel::Side>> ComparePageViewModel::RenderSideAsync(
    Document document, int page, std::vector<std::tuple<QString, std::vector<PdfBox>, bool>> kinds, int sequence)
{
    QPointer self(this);
    const PdfPageGeometry geometry = co_await document->GetPageGeometryAsync(page);
    if (!self || sequence != m_showSequence) {
        co_return std::nullopt;
    }
    const QSizeF size = DisplaySize(geometry);
    const double scale = DisplayWidth / size.width();
    // Twice the display height: at scale 0.5 a page 800 high shows 400 high and is rendered 800
    // pixels high.
    const int pixelHeight = PixelHeight(size.height() * scale * 2);
    QByteArray pixels = co_await document->RenderAsync(page, RenderWidth, pixelHeight, 0);
    if (!self || sequence != m_showSequence) {
        co_return std::nullopt;
    }
    Side side;
    side.Picture = reader::PdfTabViewModel::ToBitmap(std::move(pixels), RenderWidth, pixelHeight);
    side.Height = size.height() * scale;
    for (const auto &[kind, boxes, inPageSpace] : kinds) {
        const std::vector<CompareOverlay> overlays = Overlays(boxes, kind, geometry, inPageSpace, scale);
        side.Marks.insert(side.Marks.end(), overlays.begin(), overlays.end());
    }
    co_return side;
}

QCoro::Task<> ComparePageViewModel::ShowAsync(std::optional<PdfPageDiff> diff)
{
    QPointer self(this);
    // Each showing takes a new number, which outdates the earlier ones; only the holder of the
    // latest may publish.
    const int sequence = ++m_showSequence;
    // A count and not a flag, since an outdated showing can still be running beside the new one.
    ++m_showsRunning;
    const auto done = qScopeGuard([self] {
        if (self) {
            --self->m_showsRunning;
        }
    });
    // The documents of this showing, kept alive even if a comparison replaces them meanwhile.
    const Document original = m_openOriginal;
    const Document changed = m_openChanged;
    Side originalSide;
    Side changedSide;
    std::exception_ptr failure;
    try {
        if (diff && original && diff->PageA >= 0) {
            std::optional<Side> rendered = co_await RenderSideAsync(
                original, diff->PageA, {{QStringLiteral("removed"), diff->Removed, true}}, sequence);
            originalSide = std::move(rendered).value_or(Side());
        }
        // The sequence is tested again so that an outdated showing does not start on the second
        // document.
        if (self && sequence == m_showSequence && diff && changed && diff->PageB >= 0) {
            // Areas that look different were found on the changed page's picture, in its display space.
            std::optional<Side> rendered = co_await RenderSideAsync(changed, diff->PageB,
                {{QStringLiteral("added"), diff->Added, true}, {QStringLiteral("visual"), diff->Visual, false}},
                sequence);
            changedSide = std::move(rendered).value_or(Side());
        }
    } catch (...) {
        // Held until after the sequence check, so that the failure of an outdated showing is
        // dropped and not reported.
        failure = std::current_exception();
    }
    if (!self || sequence != m_showSequence) {
        co_return;
    }
    if (failure) {
        QString message;
        if (!IsReported(failure, message)) {
            std::rethrow_exception(failure);
        }
        // The pictures are still replaced after a reported failure: a side that was finished is
        // shown, the other is empty.
        ReportFailure(message);
    }
    // Both sides are set before the one signal, so its listeners do not see one page's picture
    // beside that of another.
    m_original = std::move(originalSide);
    m_changed = std::move(changedSide);
    Q_EMIT PicturesChanged();
}

} // namespace lumivelle::compare
