#pragma once

#include "engine/marks/PdfMark.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace lumivelle::reader {

// One row of the comments panel, made from one mark; every value is derived from the mark when read,
// so the texts follow the current language.
class CommentItem
{
    Q_GADGET
    Q_PROPERTY(QString kind READ Kind)
    Q_PROPERTY(QString pageText READ PageText)
    Q_PROPERTY(QString text READ Text)
    Q_PROPERTY(bool hasText READ HasText)
    Q_PROPERTY(QString author READ Author)
    Q_PROPERTY(bool hasAuthor READ HasAuthor)
    Q_PROPERTY(QVariantList replies READ ReplyList)
    Q_PROPERTY(bool hasReplies READ HasReplies)
    Q_PROPERTY(bool canReply READ CanReply)
    Q_PROPERTY(QString iconKey READ IconKey)
    // The row itself, as the parameter of the row's commands.
    Q_PROPERTY(QVariant item READ Item)

public:
    CommentItem() = default;
    explicit CommentItem(quorin::pdfengine::PdfMark mark);

    [[nodiscard]] const quorin::pdfengine::PdfMark &Mark() const { return m_mark; }
    // The localised name of the mark's kind ("Strike-out", "Comment (other program)").
    [[nodiscard]] QString Kind() const;
    // "p. 3" for a mark on the third page.
    [[nodiscard]] QString PageText() const;
    [[nodiscard]] QString Text() const { return m_mark.Text.trimmed(); }
    [[nodiscard]] bool HasText() const { return !Text().isEmpty(); }
    [[nodiscard]] const QString &Author() const { return m_mark.Author; }
    [[nodiscard]] bool HasAuthor() const { return !m_mark.Author.isEmpty(); }
    [[nodiscard]] const std::vector<quorin::pdfengine::PdfReply> &Replies() const { return m_mark.Replies; }
    // The replies for the view: one object per reply with "author", "date" and "text".
    [[nodiscard]] QVariantList ReplyList() const;
    [[nodiscard]] bool HasReplies() const { return !m_mark.Replies.empty(); }
    // A mark made by another program is shown, never answered: its thread is not ours to write.
    [[nodiscard]] bool CanReply() const { return !m_mark.Foreign; }
    // The theme's icon for the kind ("Icon.Note"); the view looks its geometry up in the theme.
    [[nodiscard]] QString IconKey() const;
    [[nodiscard]] QVariant Item() const { return QVariant::fromValue(*this); }

private:
    quorin::pdfengine::PdfMark m_mark;
};

} // namespace lumivelle::reader
