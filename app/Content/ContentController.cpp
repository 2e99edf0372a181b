// The reader's content editing: the mode, selecting a content object or link under the pointer with its
// frame, and the changes of the selection (move, retype, replace, delete) as content edits.

#include "app/Content/ContentController.h"

#include "app/Content/ContentHits.h"
#include "app/Marks/MarksController.h"
#include "app/Reader/DocumentContext.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/SelectableItems.h"
#include "engine/PdfException.h"
#include "engine/content/PdfTextEditMode.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfToolArgs.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/core/Errors.h"
#include "platform/core/RunOnPool.h"
#include "platform/localization/Localizer.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"

#include <QFile>

#include <cmath>

namespace lumivelle::content {

namespace {

using quorin::localization::Localizer;
using quorin::localization::Text;
using quorin::pdfengine::PdfContentAction;
using quorin::pdfengine::PdfContentEdit;
using quorin::pdfengine::PdfContentObject;
using quorin::pdfengine::PdfLinkInfo;
using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfTextEditMode;
using quorin::pdfengine::worker::PdfPageArgs;
using quorin::ui::commands::WhileAlive;
using quorin::ui::shell::NotificationSeverity;
using reader::PdfPageViewModel;

// The worker names the mode exactly as the enumeration does; anything else is a fault of the reply.
PdfTextEditMode TextEditModeFrom(const QString &name)
{
    // Names are compared through TextEditModeName, so both sides of the worker connection rely on
    // one spelling. A mode added to the enumeration must be added to this list too, or its name
    // ends in the exception below.
    for (const PdfTextEditMode mode :
        {PdfTextEditMode::InPlace, PdfTextEditMode::StandardFont, PdfTextEditMode::Unsupported}) {
        if (name == quorin::pdfengine::TextEditModeName(mode)) {
            return mode;
        }
    }
    // SetContentTextAsync catches this type beside the engine's and worker's own errors, so an
    // unknown name reaches the user as a failed edit and nothing is written.
    throw quorin::core::ArgumentException(
        QStringLiteral("The PDF worker named a way of changing the text that this version does not know."),
        QStringLiteral("mode"));
}

// The bytes of a replacement picture, read on the pool: at most MaxReplacementImageBytes, the bound kept
// while reading too, since the file may grow after it was measured.
struct PictureFile {
    // Usable only when TooLarge is false and Error is empty; otherwise it may hold a cut-off or
    // partial read.
    QByteArray Bytes;
    bool TooLarge = false;
    QString Error; // why the file could not be read, or empty
};

// Runs on a pool thread, so it works from the path alone, touches no controller state and returns
// every outcome in the struct for the UI thread to report.
PictureFile ReadPicture(const QString &path)
{
    constexpr qint64 limit = ContentController::MaxReplacementImageBytes;
    PictureFile picture;
    QFile file(path);
    // Refuses a file already known to be too large without reading it. A missing file passes this
    // test and fails at open, which supplies the error text.
    if (file.exists() && file.size() > limit) {
        picture.TooLarge = true;
        return picture;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        picture.Error = file.errorString();
        return picture;
    }
    // Asking for one byte more than the limit tells a full file from an oversized one: a file of
    // exactly 31,457,280 bytes returns that many and is accepted, while a larger one returns
    // 31,457,281 and is marked too large.
    picture.Bytes = file.read(limit + 1);
    picture.TooLarge = picture.Bytes.size() > limit;
    // A failed read returns only a short or empty array, so the device's error state has to be
    // asked separately.
    if (file.error() != QFileDevice::NoError) {
        picture.Error = file.errorString();
    }
    return picture;
}

// A mark that only carries a box, so that the tab turns the box into a frame as it does for marks.
PdfMark BoxMark(int page, double left, double bottom, double right, double top)
{
    // This mark is never saved; ShowContentFrame passes it to FrameOf and drops it. The edges are
    // in PDF space, in the order left, bottom, right, top.
    PdfMark mark;
    mark.Page = page;
    mark.Kind = quorin::pdfengine::PdfMarkKind::Rectangle;
    mark.Left = left;
    mark.Bottom = bottom;
    mark.Right = right;
    mark.Top = top;
    return mark;
}

} // namespace

// The document, marks and navigation are held by reference and not owned, so they must outlive the
// controller. An empty editingBegins is allowed.
ContentController::ContentController(reader::DocumentContext &document, marks::MarksController &marks,
    navigation::NavigationController &navigation, EditingBegins editingBegins, QObject *parent)
    : FeatureController(this, parent)
    , m_document(document)
    , m_marks(marks)
    , m_navigation(navigation)
    , m_editingBegins(std::move(editingBegins))
{
    DeclareCommands();
    JoinSelectables();
}

void ContentController::DeclareCommands()
{
    using quorin::ui::commands::Async;
    // Both conditions read the current selection, so every change of it has to go through
    // RaiseContentSelection, which has them evaluated again.
    Declare({
        {"editContentTextCommand", "pdf.editContentText", "pdf.cmd.editContentText", nullptr, nullptr,
            [this] { return IsTextContentSelected(); }, Async([this] { return EditContentTextAsync(); })},
        {"replaceContentImageCommand", "pdf.replaceContentImage", "pdf.cmd.replaceContentImage", nullptr, nullptr,
            [this] { return IsImageContentSelected(); }, Async([this] { return ReplaceContentImageAsync(); })},
    });
}

void ContentController::JoinSelectables()
{
    using Change = reader::SelectableItems::Change;
    // The callbacks are matched by position: has a selection, clear it, show its frame, move,
    // resize, delete, draw with a tool. An empty Change means this feature has nothing to do for
    // that gesture.
    m_document.AddSelectables({
        [this] { return HasSelectedContent() || HasSelectedLink(); },
        [this] { ClearContentSelection(); },
        [this] { ShowContentFrame(); },
        [this](double dx, double dy) -> Change {
            // Only a content object answers a move; with a link selected the result is empty.
            // Deleting, below, accepts either.
            return m_selectedContent ? Change(MoveSelectedContentAsync(dx, dy)) : std::nullopt;
        },
        [](reader::MarkFrame) -> Change { return std::nullopt; },
        [this]() -> Change {
            return m_selectedContent || m_selectedLink ? Change(DeleteSelectedContentAsync()) : std::nullopt;
        },
        [this](PdfPageViewModel *page, reader::MarkTool tool, std::vector<QPointF> points) -> Change {
            return tool == reader::MarkTool::Link ? Change(AddLinkAsync(page, std::move(points), std::nullopt))
                                                  : std::nullopt;
        },
    });
}

// The mode and the selection.

void ContentController::SetIsEditingContent(bool value)
{
    // Setting the same value again must not drop the selection or announce a change.
    if (m_isEditingContent == value) {
        return;
    }
    // Set before the tool change and the callback, so that whatever they trigger already reads the
    // new mode.
    m_isEditingContent = value;
    if (value) {
        m_marks.SetTool(reader::MarkTool::Select);
        if (m_editingBegins) {
            m_editingBegins();
        }
    }
    m_marks.ClearMarkSelection();
    Q_EMIT IsEditingContentChanged();
}

bool ContentController::IsTextContentSelected() const
{
    // A selected link leaves m_selectedContent empty, so this is false for links as well as for
    // pictures.
    return m_selectedContent && m_selectedContent->Kind == QLatin1String("text");
}

bool ContentController::IsImageContentSelected() const
{
    return m_selectedContent && m_selectedContent->Kind == QLatin1String("image");
}

std::vector<quorin::ui::services::FileFilter> ContentController::PictureFilters()
{
    // The filter only narrows what the picker offers. ReadPicture does not look at the file name,
    // so a path that comes another way may have any extension.
    return {{QStringLiteral("Images"),
        {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.bmp"),
            QStringLiteral("*.gif"), QStringLiteral("*.webp")}}};
}

void ContentController::ClearContentSelection()
{
    // With nothing selected only the page pointer is dropped and no signal is sent, so clearing
    // repeatedly announces the change once.
    if (!m_selectedContent && !m_selectedLink) {
        m_contentPage = nullptr;
        return;
    }
    // The pointer turns null when the page is destroyed, and then there is no frame left to
    // remove.
    if (m_contentPage) {
        m_contentPage->SetFrame(std::nullopt);
    }
    // All three are emptied before the announcement, so listeners that read the selection find
    // none.
    m_contentPage = nullptr;
    m_selectedContent.reset();
    m_selectedLink.reset();
    RaiseContentSelection();
}

void ContentController::RaiseContentSelection()
{
    Q_EMIT SelectedContentChanged();
    RaiseCanExecute();
    // HasSelectedItem is announced with the mark selection.
    m_marks.RaiseSelection();
}

void ContentController::ShowContentFrame()
{
    // Does nothing without a selection or once the page is gone, so it may be called at any time,
    // such as on a zoom after the selection was cleared.
    if (!m_contentPage || (!m_selectedContent && !m_selectedLink)) {
        return;
    }
    const PdfPageViewModel &page = *m_contentPage;
    // At most one of the two is set, because SelectContentAtAsync looks for an object only when it
    // found no link.
    const PdfMark box = m_selectedLink ? BoxMark(page.Index(), m_selectedLink->Left, m_selectedLink->Bottom,
                            m_selectedLink->Right, m_selectedLink->Top)
                                       : BoxMark(page.Index(), m_selectedContent->Left, m_selectedContent->Bottom,
                                           m_selectedContent->Right, m_selectedContent->Top);
    // Content objects and links are moved, never resized: their frame has no handles.
    reader::MarkFrame frame = page.Owner().FrameOf(page, box);
    frame.Resizable = false;
    m_contentPage->SetFrame(frame);
}

QCoro::Task<std::vector<PdfLinkInfo>> ContentController::LinksOfAsync(PdfPageViewModel *page)
{
    // The page object's address is the key, so a page already asked about is answered without
    // calling the worker.
    if (const auto known = m_pageLinks.constFind(page); known != m_pageLinks.cend()) {
        co_return *known;
    }
    QPointer<PdfPageViewModel> guard(page);
    std::vector<PdfLinkInfo> links;
    try {
        links = co_await WhileAlive(this,
            page->Owner().Document().RunToolAsync<quorin::pdfengine::worker::PdfToolCatalog::Links>(
                PdfPageArgs {page->Index(), -1, QString()}));
    } catch (const quorin::pdfengine::PdfException &) {
    } catch (const quorin::pdfengine::worker::PdfWorkerException &) {
    } catch (const quorin::core::InvalidDataException &) {
    }
    // The page went while the worker answered. Its destroyed signal has already fired, so an entry
    // stored now would never be removed.
    if (!guard) {
        co_return links;
    }
    // A failed read is kept like an answer: the page offers no link until the document changes. A change
    // of the document makes new page objects, so a page's links never go stale.
    m_pageLinks.insert(page, links);
    // Without this removal a later page allocated at the same address would be given the old
    // page's links. The lambda uses the pointer only as a key and never follows it.
    connect(page, &QObject::destroyed, this, [this, page] { m_pageLinks.remove(page); });
    co_return links;
}

QCoro::Task<std::optional<quorin::pdfengine::PdfPoint>> ContentController::PdfPointAsync(
    PdfPageViewModel *page, double x, double y)
{
    if (page == nullptr) {
        co_return std::nullopt;
    }
    QPointer<PdfPageViewModel> guard(page);
    // The conversion below needs the page's geometry, and the page may be destroyed during this
    // wait, hence the guard.
    co_await WhileAlive(this, page->Owner().EnsureGeometryAsync(page));
    if (!guard) {
        co_return std::nullopt;
    }
    co_return page->Owner().ToPdf(*page, x, y);
}

QCoro::Task<bool> ContentController::SelectContentAtAsync(PdfPageViewModel *page, double x, double y)
{
    // Clearing before the first wait means that a press on an empty spot still deselects, although
    // the result is false.
    m_marks.ClearMarkSelection();
    QPointer<PdfPageViewModel> guard(page);
    const std::optional<quorin::pdfengine::PdfPoint> at = co_await PdfPointAsync(page, x, y);
    if (!at) {
        co_return false;
    }
    std::optional<PdfLinkInfo> link;
    std::optional<PdfContentObject> object;
    try {
        link = ContentHits::LinkAt(co_await LinksOfAsync(page), at->X, at->Y);
        // The guard is tested again because reading the links may have waited and the page is used
        // next. A link hit wins over the objects beneath it and saves the second worker call.
        if (guard && !link) {
            object = ContentHits::ObjectAt(
                co_await WhileAlive(this,
                    page->Owner().Document().RunToolAsync<quorin::pdfengine::worker::PdfToolCatalog::ContentObjects>(
                        PdfPageArgs {page->Index(), -1, QString()})),
                at->X, at->Y);
        }
    } catch (const quorin::pdfengine::PdfException &) {
        // LinksOfAsync handles its own failures, so this is about the content objects. A failed
        // read looks to the caller like an empty spot, without a notice.
        co_return false;
    } catch (const quorin::pdfengine::worker::PdfWorkerException &) {
        co_return false;
    }
    if (!guard || (!link && !object)) {
        co_return false;
    }
    // Another press may have selected something while the worker answered.
    m_marks.ClearMarkSelection();
    // The page and both optionals are set together with no wait in between; the frame and the
    // edits rely on them belonging to each other.
    m_contentPage = page;
    m_selectedLink = std::move(link);
    m_selectedContent = std::move(object);
    // The frame follows the page when the view zooms or turns.
    connect(&page->Owner(), &reader::PdfTabViewModel::ZoomChanged, &m_marks, &marks::MarksController::RefreshMarkFrame,
        Qt::UniqueConnection);
    // These connections are made at every selection and are not undone when it is cleared.
    // Qt::UniqueConnection keeps a second selection in the same tab from refreshing the frame
    // twice, and it needs member functions here, since it does not work with lambdas.
    connect(&page->Owner(), &reader::PdfTabViewModel::RotationChanged, &m_marks,
        &marks::MarksController::RefreshMarkFrame, Qt::UniqueConnection);
    ShowContentFrame();
    RaiseContentSelection();
    co_return true;
}

// The changes.

PdfContentEdit ContentController::ContentEdit(PdfContentAction action) const
{
    PdfContentEdit edit;
    // Callers check m_contentPage first; page 0 is only a fallback. With a link selected, Index
    // and Box keep their defaults, so link edits are built by hand in DeleteSelectedContentAsync.
    edit.Page = m_contentPage ? m_contentPage->Index() : 0;
    edit.Action = action;
    if (m_selectedContent) {
        edit.Index = m_selectedContent->Index;
        edit.Box
            = {m_selectedContent->Left, m_selectedContent->Bottom, m_selectedContent->Right, m_selectedContent->Top};
    }
    return edit;
}

QCoro::Task<bool> ContentController::SaveContentEditAsync(PdfContentEdit edit)
{
    // The object numbering of the page may change with the edit, so nothing is reselected.
    ClearContentSelection();
    // Copied first, because edit is moved away in the call below. The selection is already gone by
    // then and is not restored when saving fails.
    const int page = edit.Page;
    co_return co_await m_marks.SaveMarksAsync({std::move(edit)}, page, std::nullopt);
}

QCoro::Task<bool> ContentController::MoveSelectedContentAsync(double dx, double dy)
{
    // The threshold adds both directions: an offset of 0.5 and 0.5 counts as a move, while 0.4 and
    // -0.5 make 0.9 and are ignored as a jitter of the pointer.
    if (!m_selectedContent || !m_contentPage || std::abs(dx) + std::abs(dy) < 1) {
        co_return false;
    }
    // Through the tab's mapping, so that the view's zoom and turn are honoured.
    const PdfPageViewModel &page = *m_contentPage;
    // An offset cannot be mapped by itself, so two points are mapped and subtracted, which cancels
    // the page's origin. If (0, 0) maps to (0, 792) and (10, 20) to (7.5, 777), the object moves
    // by 7.5 and -15.
    const quorin::pdfengine::PdfPoint origin = page.Owner().ToPdf(page, 0, 0);
    const quorin::pdfengine::PdfPoint moved = page.Owner().ToPdf(page, dx, dy);
    PdfContentEdit edit = ContentEdit(PdfContentAction::Move);
    edit.Dx = moved.X - origin.X;
    edit.Dy = moved.Y - origin.Y;
    co_return co_await SaveContentEditAsync(std::move(edit));
}

QCoro::Task<> ContentController::EditContentTextAsync()
{
    if (!IsTextContentSelected() || !m_contentPage) {
        co_return;
    }
    QPointer<PdfPageViewModel> page = m_contentPage;
    // Page and object are copied before the prompt, so the answer applies to the text the user was
    // shown even if the selection changes meanwhile.
    const PdfContentObject content = *m_selectedContent;
    const std::optional<QString> answer = co_await WhileAlive(this,
        m_document.Services().Dialogs().PromptAsync(
            Text("pdf.content.editText"), Text("pdf.content.editText.message"), content.Text.trimmed()));
    // No answer means the prompt was cancelled; a blank one is turned away by SetContentTextAsync.
    if (!page || !answer) {
        co_return;
    }
    (void)co_await SetContentTextAsync(page, content, *answer);
}

QCoro::Task<bool> ContentController::SetContentTextAsync(PdfPageViewModel *page, PdfContentObject content, QString text)
{
    text = text.trimmed();
    if (page == nullptr || text.isEmpty()) {
        co_return false;
    }
    QPointer<PdfPageViewModel> guard(page);
    PdfTextEditMode mode = PdfTextEditMode::Unsupported;
    // Kept until the page has been checked, so a failure is not reported for a page that no longer
    // exists.
    std::optional<QString> failure;
    try {
        const PdfPageArgs answer = co_await WhileAlive(this,
            page->Owner().Document().RunToolAsync<quorin::pdfengine::worker::PdfToolCatalog::TextEditMode>(
                PdfPageArgs {page->Index(), content.Index, text}));
        // The reply reuses the request's type and carries the mode's name in Text.
        mode = TextEditModeFrom(answer.Text);
    } catch (const quorin::pdfengine::PdfException &error) {
        failure = error.Message();
    } catch (const quorin::pdfengine::worker::PdfWorkerException &error) {
        failure = error.Message();
    } catch (const quorin::core::ArgumentException &error) {
        failure = error.Message();
    }
    if (!guard) {
        co_return false;
    }
    if (failure) {
        m_document.Notify(NotificationSeverity::Error, Text("pdf.content.failed"), *failure);
        co_return false;
    }
    const Localizer &texts = Localizer::Current();
    if (mode == PdfTextEditMode::Unsupported) {
        m_document.Notify(NotificationSeverity::Warning, Text("pdf.content.fontMissing.title"),
            texts.Format(QStringLiteral("pdf.content.fontMissing"), {content.FontName}));
        co_return false;
    }
    // Built from the content parameter and not with ContentEdit, because the selection may have
    // changed or been cleared since the call.
    PdfContentEdit edit;
    edit.Page = page->Index();
    edit.Action = PdfContentAction::SetText;
    edit.Index = content.Index;
    edit.Box = {content.Left, content.Bottom, content.Right, content.Top};
    edit.Text = text;
    const bool saved = co_await WhileAlive(this, SaveContentEditAsync(std::move(edit)));
    // The notice about the changed font waits for a successful save. The save may have replaced
    // the page object, so only the copied content is used from here on.
    if (saved && mode == PdfTextEditMode::StandardFont) {
        m_document.Notify(NotificationSeverity::Info, Text("pdf.content.standardFont.title"),
            Localizer::Current().Format(QStringLiteral("pdf.content.standardFont"), {content.FontName}));
    }
    co_return saved;
}

QCoro::Task<> ContentController::ReplaceContentImageAsync()
{
    if (!IsImageContentSelected() || !m_contentPage) {
        co_return;
    }
    const QStringList files = co_await WhileAlive(this,
        m_document.Services().Dialogs().OpenFilesAsync(Text("pdf.content.replaceImage"), false, PictureFilters()));
    // An empty list means the picker was cancelled.
    if (files.isEmpty()) {
        co_return;
    }
    (void)co_await ReplaceContentImageWithAsync(files.front());
}

QCoro::Task<bool> ContentController::ReplaceContentImageWithAsync(QString path)
{
    // Tested again because the selection may have changed while the picker was open. Unlike a text
    // edit, the replacement goes to the picture selected when the picker closes.
    if (!IsImageContentSelected() || !m_contentPage) {
        co_return false;
    }
    // The edit names the picture selected now, whatever is selected once the file has been read.
    PdfContentEdit edit = ContentEdit(PdfContentAction::ReplaceImage);
    QPointer<PdfPageViewModel> page = m_contentPage;
    // The lambda holds its own copy of the path and no pointer to the controller, so the pool
    // thread shares nothing with the UI thread.
    PictureFile picture = co_await WhileAlive(this, quorin::core::RunOnPool([path] { return ReadPicture(path); }));
    if (!page) {
        co_return false;
    }
    // Tested before the error, since a read may set both, and then the size is what gets reported.
    if (picture.TooLarge) {
        m_document.Notify(NotificationSeverity::Warning, Text("pdf.content.failed"), Text("pdf.content.imageTooLarge"));
        co_return false;
    }
    if (!picture.Error.isEmpty()) {
        // A file that vanished, is locked or unreadable leaves everything as it was.
        m_document.Notify(NotificationSeverity::Error, Text("pdf.content.failed"), picture.Error);
        co_return false;
    }
    edit.Image = std::move(picture.Bytes);
    co_return co_await SaveContentEditAsync(std::move(edit));
}

QCoro::Task<bool> ContentController::DeleteSelectedContentAsync()
{
    if (!m_contentPage) {
        co_return false;
    }
    // A link is addressed by its annotation index, a different numbering from the Index of content
    // objects.
    if (m_selectedLink) {
        PdfContentEdit edit;
        edit.Page = m_contentPage->Index();
        edit.Action = PdfContentAction::DeleteLink;
        edit.Index = m_selectedLink->AnnotIndex;
        co_return co_await SaveContentEditAsync(std::move(edit));
    }
    if (m_selectedContent) {
        co_return co_await SaveContentEditAsync(ContentEdit(PdfContentAction::Delete));
    }
    co_return false;
}

} // namespace lumivelle::content
