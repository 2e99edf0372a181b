// The reader's comments panel: the list of every mark of the selected tab, going to a chosen mark,
// replying to it and deleting it.

#include "app/Marks/NotesController.h"

#include "app/Marks/MarksController.h"
#include "app/Reader/CommentItem.h"
#include "app/Reader/DocumentContext.h"
#include "app/Reader/Marks/MarkAuthoring.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/PdfException.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/core/Errors.h"
#include "platform/localization/Localizer.h"
#include "ui/SafetyNet.h"
#include "ui/ValueListModel.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"

#include <QDateTime>

#include <algorithm>

namespace lumivelle::marks {

using quorin::localization::Localizer;
using quorin::ui::commands::WhileAlive;
using reader::CommentItem;
using reader::PdfTabViewModel;

namespace {

// The cast is unchecked: it holds because InitComments gives m_comments a ValueListModel of
// CommentItem, so the type there and the one here have to change together.
quorin::ui::ValueListModel<CommentItem> &Rows(quorin::ui::ValueListModelBase *model)
{
    return static_cast<quorin::ui::ValueListModel<CommentItem> &>(*model);
}

} // namespace

// Has to run before the other comment methods, which use m_comments without a null check.
void NotesController::InitComments()
{
    m_comments = new quorin::ui::ValueListModel<CommentItem>(this);
    // The rows' kind and page texts are read in the current language.
    connect(&Localizer::Current(), &Localizer::TextsChanged, this, [this] {
        // The same marks are put back without asking the worker again. CommentsChanged follows
        // because the text of CommentCount depends on the language too.
        Rows(m_comments).Reset(Rows(m_comments).Items());
        Q_EMIT CommentsChanged();
    });
    connect(&m_document, &reader::DocumentContext::SelectedTabChanged, this, [this] {
        FollowSelectedTab();
        // With the panel hidden nothing is loaded here and the rows stay as they were; showing the
        // panel loads them anew.
        quorin::ui::StartAndReport(ReloadCommentsIfShownAsync(), QStringLiteral("loading the comments"));
    });
}

std::vector<CommentItem> NotesController::Comments() const
{
    return Rows(m_comments).Items();
}

bool NotesController::HasComments() const
{
    return m_comments->Count() > 0;
}

QString NotesController::CommentCount() const
{
    return Localizer::Current().Plural(QStringLiteral("pdf.comments.count"), m_comments->Count());
}

void NotesController::SetShowCommentsPanel(bool value)
{
    if (m_showCommentsPanel == value) {
        return;
    }
    m_showCommentsPanel = value;
    Q_EMIT ShowCommentsPanelChanged();
    if (value) {
        quorin::ui::StartAndReport(LoadCommentsAsync(), QStringLiteral("loading the comments"));
    }
}

void NotesController::ShowComments()
{
    SetShowCommentsPanel(true);
}

// A row outside the list means no selection: with 3 rows, 2 is kept, while 3 and -5 both become
// -1. Choosing the current row again does nothing, and clearing the choice leaves the mark
// selected on its page alone.
void NotesController::SetSelectedComment(int row)
{
    const int chosen = row >= 0 && row < m_comments->Count() ? row : -1;
    if (m_selectedComment == chosen) {
        return;
    }
    m_selectedComment = chosen;
    Q_EMIT SelectedCommentChanged();
    if (chosen >= 0) {
        // The coroutine takes the item by value, so a reload that replaces the rows while it waits
        // does not change the mark it looks for.
        quorin::ui::StartAndReport(OpenCommentAsync(Rows(m_comments).At(chosen)), QStringLiteral("opening a comment"));
    }
}

QCoro::Task<> NotesController::ReloadCommentsIfShownAsync()
{
    if (m_showCommentsPanel) {
        co_await LoadCommentsAsync();
    }
}

// Collects the marks page by page in a local list and replaces the rows only at the end, so the
// panel never shows half a document. If a page fails with one of the caught errors, the whole load
// is given up and the earlier rows and selection stay.
QCoro::Task<> NotesController::LoadCommentsAsync()
{
    QPointer<PdfTabViewModel> tab = m_document.SelectedTab();
    std::vector<CommentItem> rows;
    if (tab) {
        // The document outlives the tab for as long as this needs it.
        const std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> document = tab->SharedDocument();
        const int count = tab->PageCount();
        try {
            for (int page = 0; page < count; ++page) {
                for (quorin::pdfengine::PdfMark &mark : co_await WhileAlive(this, document->GetMarksAsync(page))) {
                    rows.emplace_back(std::move(mark));
                }
            }
        } catch (const quorin::pdfengine::PdfException &) {
            co_return;
        } catch (const quorin::pdfengine::worker::PdfWorkerException &) {
            co_return;
        } catch (const quorin::core::ObjectDisposedException &) {
            co_return;
        }
    }
    // With no tab selected before and now, both sides are null, so the load goes on and empties
    // the list.
    if (m_document.SelectedTab() != tab) {
        co_return; // a tab switch meanwhile: a newer load follows the selected tab
    }
    // The selected row is a position in the old list and would point at another comment after the
    // reset.
    if (m_selectedComment != -1) {
        m_selectedComment = -1;
        Q_EMIT SelectedCommentChanged();
    }
    Rows(m_comments).Reset(rows);
    Q_EMIT CommentsChanged();
}

QCoro::Task<> NotesController::OpenCommentAsync(CommentItem item)
{
    QPointer<PdfTabViewModel> tab = m_document.SelectedTab();
    const int index = item.Mark().Page;
    if (!tab || index < 0 || index >= tab->PageCount()) {
        co_return;
    }
    // GoToPage counts from 1 while the mark's page and Pages() count from 0: a mark with Page 4
    // goes to page 5 and uses Pages().at(4).
    tab->GoToPage(index + 1);
    QPointer<reader::PdfPageViewModel> page = tab->Pages().at(static_cast<std::size_t>(index));
    const std::vector<quorin::pdfengine::PdfMark> marks = co_await WhileAlive(this, m_marks.MarksOfAsync(page));
    if (!page || m_document.SelectedTab() != tab) {
        co_return;
    }
    // The mark is looked up by id because the row may hold an older state of it. If the id is
    // gone, the view has moved to the page but tool and selection stay.
    const auto found = std::find_if(
        marks.begin(), marks.end(), [&](const quorin::pdfengine::PdfMark &mark) { return mark.Id == item.Mark().Id; });
    if (found != marks.end()) {
        // The tool changes first because that makes other features finish or drop open work, such
        // as a text draft, before the mark is selected.
        m_marks.SetTool(reader::MarkTool::Select);
        m_marks.SelectMark(page, *found);
    }
}

QCoro::Task<> NotesController::ReplyToCommentAsync(CommentItem item)
{
    if (!item.CanReply()) {
        co_return;
    }
    const Localizer &texts = Localizer::Current();
    const std::optional<QString> text
        = co_await m_document.Services().Dialogs().PromptAsync(texts.Get(QStringLiteral("pdf.comments.reply")),
            texts.Format(QStringLiteral("pdf.comments.reply.message"), {item.Kind()}), QString());
    if (text) {
        (void)co_await AddReplyAsync(item.Mark(), *text);
    }
}

QCoro::Task<bool> NotesController::AddReplyAsync(quorin::pdfengine::PdfMark mark, QString text)
{
    const QString reply = text.trimmed();
    if (reply.isEmpty() || mark.Foreign) {
        co_return false;
    }
    // Read before the save call, which moves mark away among its own arguments.
    const int page = mark.Page;
    mark.Replies.push_back({reader::MarkAuthoring::UserName(),
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), reply});
    const bool saved = co_await WhileAlive(this,
        m_marks.SaveMarksAsync(
            {quorin::pdfengine::PdfMarkEdit {std::make_shared<const quorin::pdfengine::PdfMark>(std::move(mark))}},
            page, std::nullopt));
    if (saved && m_showCommentsPanel) {
        co_await LoadCommentsAsync();
    }
    co_return saved;
}

QCoro::Task<bool> NotesController::DeleteCommentAsync(CommentItem item)
{
    // The reference stays valid during the wait because item is the coroutine's own copy.
    const quorin::pdfengine::PdfMark &mark = item.Mark();
    co_return co_await m_marks.SaveMarksAsync(
        {quorin::pdfengine::PdfMarkDeleteEdit {mark.Page, mark.Id}}, mark.Page, std::nullopt);
}

} // namespace lumivelle::marks
