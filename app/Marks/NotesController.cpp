// The reader's text-box and note editor: opening it on a page, following the zoom and a swapped tab,
// committing it as a mark and cancelling it.

#include "app/Marks/NotesController.h"

#include "app/Marks/MarksController.h"
#include "app/Reader/CommentItem.h"
#include "app/Reader/DocumentContext.h"
#include "app/Reader/MarkStyle.h"
#include "app/Reader/Notes/TextDraft.h"
#include "app/Reader/Notes/TextStyle.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "platform/localization/Localizer.h"
#include "ui/SafetyNet.h"
#include "ui/commands/WhileAlive.h"

#include <algorithm>

namespace lumivelle::marks {

using quorin::localization::Localizer;
using quorin::ui::commands::Async;
using quorin::ui::commands::AsyncWithParameter;
using quorin::ui::commands::Plain;
using quorin::ui::commands::WhileAlive;
using reader::PdfPageViewModel;
using reader::PdfTabViewModel;

namespace {

// A started operation whose result only its other callers read.
QCoro::Task<> Ignoring(QCoro::Task<bool> task)
{
    (void)co_await std::move(task);
}

// DIP per point at a zoom.
double ScaleOf(const PdfTabViewModel &tab)
{
    return tab.Zoom() * 96.0 / 72.0;
}

} // namespace

NotesController::NotesController(reader::DocumentContext &document, MarksController &marks, QObject *parent)
    : FeatureController(this, parent)
    , m_document(document)
    , m_marks(marks)
    , m_textStyle(new reader::TextStyle(this))
{
    DeclareCommands();
    InitComments();
    connect(&m_marks, &MarksController::ToolChanging, this, &NotesController::CommitDraftForTool);
    connect(&m_marks, &MarksController::ToolChanged, this, &NotesController::IsTextToolChanged);
    connect(&m_marks, &MarksController::SelectedMarkChanged, this, [this] { RaiseCanExecute(); });
    connect(&m_document, &reader::DocumentContext::SelectedTabChanged, this, &NotesController::FollowSelectedTab);
}

void NotesController::DeclareCommands()
{
    Declare({
        {"editMarkCommand", "pdf.editMark", "pdf.cmd.editMark", nullptr, nullptr,
            [this] { return m_marks.CanEditSelectedMark(); }, Async([this]() -> QCoro::Task<> {
                if (m_marks.CanEditSelectedMark()) {
                    (void)co_await EditMarkTextAsync(m_marks.MarkPage(), *m_marks.SelectedMark());
                }
            })},
        {"addTextDraftCommand", "pdf.placeText", "pdf.cmd.placeText", nullptr, nullptr,
            [this] { return CanAddDraft(); }, Async([this] { return Ignoring(CommitOrCancelDraftAsync()); })},
        {"cancelTextDraftCommand", "pdf.discardText", "pdf.cmd.discardText", nullptr, nullptr, {},
            Plain([this] { CancelTextDraft(); })},
        {"addTextHereCommand", nullptr, nullptr, nullptr, nullptr, {}, Async([this] { return AddTextHereAsync(); })},
        {"addNoteHereCommand", nullptr, nullptr, nullptr, nullptr, {}, Async([this] { return AddNoteHereAsync(); })},
        {"showCommentsCommand", "pdf.comments", "pdf.cmd.comments", nullptr, nullptr, {},
            Plain([this] { ShowComments(); })},
        // A row command without a row does nothing.
        {"replyToCommentCommand", nullptr, nullptr, nullptr, nullptr, {},
            AsyncWithParameter([this](QVariant row) -> QCoro::Task<> {
                if (row.canConvert<reader::CommentItem>()) {
                    co_await ReplyToCommentAsync(row.value<reader::CommentItem>());
                }
            })},
        {"deleteCommentCommand", nullptr, nullptr, nullptr, nullptr, {},
            AsyncWithParameter([this](QVariant row) -> QCoro::Task<> {
                if (row.canConvert<reader::CommentItem>()) {
                    (void)co_await DeleteCommentAsync(row.value<reader::CommentItem>());
                }
            })},
    });
}

void NotesController::SetTextDraft(reader::TextDraft *draft)
{
    if (m_textDraft == draft) {
        return;
    }
    if (m_textDraft != nullptr) {
        m_textDraft->disconnect(this);
        if (m_textDraft->parent() == this && draft != m_textDraft) {
            m_textDraft->deleteLater();
        }
    }
    m_textDraft = draft;
    if (m_textDraft != nullptr) {
        connect(m_textDraft, &reader::TextDraft::TextChanged, this, [this] { RaiseCanExecute(); });
        if (PdfPageViewModel *page = m_textDraft->Page()) {
            // The editor follows the zoom of its tab.
            connect(&page->Owner(), &PdfTabViewModel::ZoomChanged, m_textDraft,
                [draft = m_textDraft, tab = &page->Owner()] { draft->SetScale(ScaleOf(*tab)); });
        }
    }
    Q_EMIT TextDraftChanged();
    RaiseCanExecute();
    if (m_textDraft != nullptr) {
        Q_EMIT textDraftFocusRequested();
    }
}

reader::TextDraft *NotesController::NewDraft(PdfPageViewModel *page, double x, double y)
{
    const double scale = ScaleOf(page->Owner());
    return new reader::TextDraft(page, x / scale, y / scale, scale, m_textStyle, this);
}

QCoro::Task<bool> NotesController::StartTextAsync(PdfPageViewModel *page, double x, double y, bool isNote)
{
    PdfTabViewModel *tab = m_document.SelectedTab();
    if (tab == nullptr || page == nullptr || &page->Owner() != tab || !m_marks.ViewIsUpright()) {
        co_return false;
    }
    const int index = page->Index();
    if (!co_await WhileAlive(this, CommitOrCancelDraftAsync())) {
        co_return false;
    }
    // The commit may have swapped the tab for a new one over the changed document.
    QPointer<PdfTabViewModel> current = m_document.SelectedTab();
    if (!current || current->PageCount() == 0) {
        co_return false;
    }
    QPointer<PdfPageViewModel> target
        = current->Pages().at(static_cast<std::size_t>(std::clamp(index, 0, current->PageCount() - 1)));
    co_await WhileAlive(this, current->EnsureGeometryAsync(target));
    if (!target || m_document.SelectedTab() != current) {
        co_return false;
    }
    reader::TextDraft *draft = NewDraft(target, x, y);
    draft->SetIsNote(isNote);
    if (!isNote) {
        // A text box goes where its frame shows: the frame must not run off the page (a note's editor
        // stands apart from its mark, and the view keeps it in sight instead).
        draft->KeepInside(target->Width(), target->Height());
    }
    SetTextDraft(draft);
    co_return true;
}

void NotesController::startText(QObject *page, double x, double y, bool isNote)
{
    quorin::ui::StartAndReport(
        [](QCoro::Task<bool> task) -> QCoro::Task<> { (void)co_await std::move(task); }(
                                       StartTextAsync(qobject_cast<PdfPageViewModel *>(page), x, y, isNote)),
        QStringLiteral("opening the text editor"));
}

QCoro::Task<bool> NotesController::EditMarkTextAsync(PdfPageViewModel *page, quorin::pdfengine::PdfMark mark)
{
    const bool text
        = mark.Kind == quorin::pdfengine::PdfMarkKind::TextBox || mark.Kind == quorin::pdfengine::PdfMarkKind::Note;
    if (page == nullptr || mark.Foreign || !text || !m_marks.ViewIsUpright()) {
        co_return false;
    }
    const int index = page->Index();
    if (!co_await WhileAlive(this, CommitOrCancelDraftAsync())) {
        co_return false;
    }
    QPointer<PdfTabViewModel> tab = m_document.SelectedTab();
    if (!tab || tab->PageCount() == 0) {
        co_return false;
    }
    QPointer<PdfPageViewModel> target
        = tab->Pages().at(static_cast<std::size_t>(std::clamp(index, 0, tab->PageCount() - 1)));
    co_await WhileAlive(this, tab->EnsureGeometryAsync(target));
    if (!target || m_document.SelectedTab() != tab) {
        co_return false;
    }
    const reader::MarkFrame frame = tab->FrameOf(*target, mark);
    const bool isNote = mark.Kind == quorin::pdfengine::PdfMarkKind::Note;
    if (!isNote) {
        m_textStyle->LoadFrom(mark);
    }
    m_marks.ClearMarkSelection();
    reader::TextDraft *draft = NewDraft(target, frame.Left, frame.Top);
    draft->SetIsNote(isNote);
    draft->SetText(mark.Text);
    if (!isNote) {
        draft->SetMinimumSize(frame.Width, frame.Height);
    }
    draft->SetEditing(std::move(mark));
    SetTextDraft(draft);
    co_return true;
}

QCoro::Task<bool> NotesController::CommitOrCancelDraftAsync()
{
    if (m_textDraft == nullptr) {
        co_return true;
    }
    if (!m_textDraft->HasText()) {
        SetTextDraft(nullptr);
        co_return true;
    }
    co_return co_await AddTextAsync(m_textDraft);
}

QCoro::Task<bool> NotesController::AddTextAsync(reader::TextDraft *draft)
{
    QPointer<reader::TextDraft> kept(draft);
    PdfPageViewModel *page = draft != nullptr ? draft->Page() : nullptr;
    if (page == nullptr || m_document.SelectedTab() == nullptr) {
        co_return false;
    }
    if (m_document.IsBusy()) {
        // The change would be refused: the text stays in the open editor rather than vanish.
        const Localizer &texts = Localizer::Current();
        m_document.Notify(quorin::ui::shell::NotificationSeverity::Warning,
            texts.Get(QStringLiteral("pdf.text.kept.title")), texts.Get(QStringLiteral("pdf.text.kept.busy")));
        co_return false;
    }
    if (&page->Owner() != m_document.SelectedTab()) {
        // The editor belongs to a tab that is not shown: its text goes into its own document.
        m_document.SelectTab(&page->Owner());
        if (&page->Owner() != m_document.SelectedTab()) {
            co_return false;
        }
    }
    const quorin::pdfengine::PdfMark mark = draft->ToMark(m_marks.MarkStyle()->Color());
    const bool isNew = !draft->IsEditing();
    // The editor closes before the change runs (a changed document comes in a new tab with new pages);
    // it is kept aside to reopen with its text when the change is refused or fails.
    draft->setParent(nullptr);
    SetTextDraft(nullptr);
    // The editor kept aside is deleted here even when this controller went meanwhile.
    QPointer self(this);
    const bool saved = isNew
        ? co_await m_marks.AddMarkAsync(mark)
        : co_await m_marks.SaveMarksAsync(
            {quorin::pdfengine::PdfMarkEdit {std::make_shared<const quorin::pdfengine::PdfMark>(mark)}}, mark.Page,
            mark.Id);
    if (!kept) {
        co_return saved;
    }
    if (saved || !self || kept->Page() == nullptr || m_textDraft != nullptr) {
        kept->deleteLater();
        co_return saved;
    }
    // The failure was reported; the text comes back in its editor.
    kept->setParent(this);
    SetTextDraft(kept);
    co_return false;
}

bool NotesController::CanAddDraft() const
{
    return m_textDraft != nullptr && m_textDraft->HasText();
}

bool NotesController::IsTextTool() const
{
    return m_marks.Tool() == reader::MarkTool::Text;
}

void NotesController::SetIsTextTool(bool value)
{
    if (value) {
        m_marks.SetTool(reader::MarkTool::Text);
    } else if (IsTextTool()) {
        m_marks.SetTool(reader::MarkTool::Select);
    }
}

void NotesController::CommitDraftForTool(reader::MarkTool tool)
{
    if (tool == reader::MarkTool::Text || tool == reader::MarkTool::Note || m_textDraft == nullptr) {
        return;
    }
    quorin::ui::StartAndReport(Ignoring(CommitOrCancelDraftAsync()), QStringLiteral("adding the text"));
}

void NotesController::CancelTextDraft()
{
    SetTextDraft(nullptr);
}

void NotesController::setMenuPoint(QObject *page, double x, double y)
{
    auto *sheet = qobject_cast<PdfPageViewModel *>(page);
    if (sheet == nullptr) {
        m_menuPoint.reset();
        return;
    }
    m_menuPoint = std::make_pair(QPointer(sheet), QPointF(x, y));
}

QCoro::Task<> NotesController::AddTextHereAsync()
{
    if (!m_menuPoint || !m_menuPoint->first) {
        co_return;
    }
    const auto [page, point] = *m_menuPoint;
    m_marks.SetTool(reader::MarkTool::Text);
    (void)co_await StartTextAsync(page, point.x(), point.y(), false);
}

QCoro::Task<> NotesController::AddNoteHereAsync()
{
    if (!m_menuPoint || !m_menuPoint->first) {
        co_return;
    }
    const auto [page, point] = *m_menuPoint;
    (void)co_await StartTextAsync(page, point.x(), point.y(), true);
}

void NotesController::FollowSelectedTab()
{
    PdfTabViewModel *tab = m_document.SelectedTab();
    PdfPageViewModel *page = m_textDraft != nullptr ? m_textDraft->Page() : nullptr;
    if (page == nullptr || &page->Owner() == tab) {
        return;
    }
    if (tab == nullptr || page->Owner().Path() != tab->Path() || tab->PageCount() == 0) {
        // A tab switch keeps the editor on its own tab; a closed tab takes it along.
        if (!m_document.IsOpen(&page->Owner())) {
            SetTextDraft(nullptr);
        }
        return;
    }
    // A change, undo or redo put a new tab over the same file in the old one's place: the editor moves to
    // the same page of the new tab, keeping what was typed.
    PdfPageViewModel *same
        = tab->Pages().at(static_cast<std::size_t>(std::clamp(page->Index(), 0, tab->PageCount() - 1)));
    auto *moved = new reader::TextDraft(same, m_textDraft->X(), m_textDraft->Y(), ScaleOf(*tab), m_textStyle, this);
    moved->SetIsNote(m_textDraft->IsNote());
    moved->SetEditing(m_textDraft->Editing());
    moved->SetMinimumSize(m_textDraft->MinWidthDip(), m_textDraft->MinHeightDip());
    moved->SetText(m_textDraft->Text());
    SetTextDraft(moved);
}

} // namespace lumivelle::marks
