#pragma once

#include "app/Reader/Marks/MarkTool.h"
#include "engine/marks/PdfMark.h"
#include "ui/commands/FeatureController.h"

#include <QPointF>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>
#include <vector>

namespace quorin::ui {
class ValueListModelBase;
}
namespace lumivelle::reader {
class CommentItem;
class DocumentContext;
class PdfPageViewModel;
class TextDraft;
class TextStyle;
} // namespace lumivelle::reader

namespace lumivelle::marks {

class MarksController;

// Text boxes, notes and comments: the one in-place editor of a new or edited text box or note on a page of
// the selected tab, the text style, and the comments panel's list of every mark of the selected tab. The
// editor's text, replies and deletions become mark changes through the marks feature; a commit that cannot
// be saved keeps the editor open with its text, and the user is told why. UI thread only.
class NotesController : public quorin::ui::commands::FeatureController
{
    Q_OBJECT
    Q_PROPERTY(lumivelle::reader::TextStyle *textStyle READ TextStyle CONSTANT)
    Q_PROPERTY(bool isTextTool READ IsTextTool WRITE SetIsTextTool NOTIFY IsTextToolChanged)
    Q_PROPERTY(lumivelle::reader::TextDraft *textDraft READ TextDraft NOTIFY TextDraftChanged)
    Q_PROPERTY(bool hasTextDraft READ HasTextDraft NOTIFY TextDraftChanged)
    Q_PROPERTY(quorin::ui::ValueListModelBase *comments READ CommentsModel CONSTANT)
    Q_PROPERTY(bool showCommentsPanel READ ShowCommentsPanel WRITE SetShowCommentsPanel NOTIFY ShowCommentsPanelChanged)
    Q_PROPERTY(bool hasComments READ HasComments NOTIFY CommentsChanged)
    Q_PROPERTY(bool hasNoComments READ HasNoComments NOTIFY CommentsChanged)
    Q_PROPERTY(QString commentCount READ CommentCount NOTIFY CommentsChanged)
    Q_PROPERTY(int selectedComment READ SelectedComment WRITE SetSelectedComment NOTIFY SelectedCommentChanged)
    Q_MOC_INCLUDE("app/Reader/Notes/TextDraft.h")
    Q_MOC_INCLUDE("app/Reader/Notes/TextStyle.h")
    Q_MOC_INCLUDE("ui/ValueListModel.h")

public:
    NotesController(reader::DocumentContext &document, MarksController &marks, QObject *parent);

    [[nodiscard]] reader::TextStyle *TextStyle() const { return m_textStyle; }
    // The text tool is current; setting it chooses the text tool, clearing it goes back to Select.
    [[nodiscard]] bool IsTextTool() const;
    void SetIsTextTool(bool value);
    // The open editor, or null.
    [[nodiscard]] reader::TextDraft *TextDraft() const { return m_textDraft; }
    [[nodiscard]] bool HasTextDraft() const { return m_textDraft != nullptr; }
    // Opens a new editor at a point (DIP) of a page of the selected tab, after committing or discarding
    // the open one; false when the page is not the selected tab's, the view is turned, or the open
    // editor's text could not be saved (it then stays open).
    [[nodiscard]] QCoro::Task<bool> StartTextAsync(reader::PdfPageViewModel *page, double x, double y, bool isNote);
    // For the canvas: a click with the text or note tool.
    Q_INVOKABLE void startText(QObject *page, double x, double y, bool isNote);
    // Opens the editor over a text box or note of this program, after committing or discarding the open
    // one; the style controls take on a text box's look.
    [[nodiscard]] QCoro::Task<bool> EditMarkTextAsync(reader::PdfPageViewModel *page, quorin::pdfengine::PdfMark mark);
    // Saves a non-blank open editor as a mark and discards a blank one; true when no editor is left open.
    [[nodiscard]] QCoro::Task<bool> CommitOrCancelDraftAsync();
    [[nodiscard]] bool CanAddDraft() const;
    // Saves the editor's text as a new mark or in place of the edited one, and selects it. False when the
    // save was refused or failed: the editor is then open again with its text.
    [[nodiscard]] QCoro::Task<bool> AddTextAsync(reader::TextDraft *draft);
    void CancelTextDraft();
    // Where the page's context menu opened, for "Add text here" and "Add note here".
    Q_INVOKABLE void setMenuPoint(QObject *page, double x, double y);
    [[nodiscard]] QCoro::Task<> AddTextHereAsync();
    [[nodiscard]] QCoro::Task<> AddNoteHereAsync();

    // The comments panel (NoteComments.cpp).
    [[nodiscard]] quorin::ui::ValueListModelBase *CommentsModel() const { return m_comments; }
    [[nodiscard]] std::vector<reader::CommentItem> Comments() const;
    [[nodiscard]] bool ShowCommentsPanel() const { return m_showCommentsPanel; }
    // Showing the comments loads the list; the reader shows the side panel and hides the bookmarks.
    void SetShowCommentsPanel(bool value);
    void ShowComments();
    [[nodiscard]] bool HasComments() const;
    [[nodiscard]] bool HasNoComments() const { return !HasComments(); }
    // "3 comments".
    [[nodiscard]] QString CommentCount() const;
    // The chosen row, -1 for none; choosing one goes to its mark.
    [[nodiscard]] int SelectedComment() const { return m_selectedComment; }
    void SetSelectedComment(int row);
    // Rebuilds the list from every page of the selected tab; a worker failure keeps the previous rows, a
    // tab switch meanwhile drops the late answer.
    [[nodiscard]] QCoro::Task<> LoadCommentsAsync();
    // Goes to the row's page and selects its mark with the Select tool.
    [[nodiscard]] QCoro::Task<> OpenCommentAsync(reader::CommentItem item);
    // Asks for a reply to the row's mark and adds it; nothing for a mark of another program.
    [[nodiscard]] QCoro::Task<> ReplyToCommentAsync(reader::CommentItem item);
    // Adds one reply (trimmed, by the user, dated now) to a mark of this program; false for blank text.
    [[nodiscard]] QCoro::Task<bool> AddReplyAsync(quorin::pdfengine::PdfMark mark, QString text);
    [[nodiscard]] QCoro::Task<bool> DeleteCommentAsync(reader::CommentItem item);

Q_SIGNALS:
    void IsTextToolChanged();
    void TextDraftChanged();
    // The view focuses the open editor.
    void textDraftFocusRequested();
    void ShowCommentsPanelChanged();
    void CommentsChanged();
    void SelectedCommentChanged();

private:
    void DeclareCommands();
    // A tool other than Text or Note commits or discards the open editor, without waiting.
    void CommitDraftForTool(reader::MarkTool tool);
    void SetTextDraft(reader::TextDraft *draft);
    [[nodiscard]] reader::TextDraft *NewDraft(reader::PdfPageViewModel *page, double x, double y);
    // Moves an open editor onto the new tab when a change swapped the selected tab for a new one, and
    // closes it with its tab.
    void FollowSelectedTab();
    void InitComments();
    [[nodiscard]] QCoro::Task<> ReloadCommentsIfShownAsync();

    reader::DocumentContext &m_document;
    MarksController &m_marks;
    reader::TextStyle *m_textStyle; // child of this controller
    reader::TextDraft *m_textDraft = nullptr; // child of this controller
    std::optional<std::pair<QPointer<reader::PdfPageViewModel>, QPointF>> m_menuPoint;
    quorin::ui::ValueListModelBase *m_comments = nullptr; // child of this controller
    bool m_showCommentsPanel = false;
    int m_selectedComment = -1;
};

} // namespace lumivelle::marks
