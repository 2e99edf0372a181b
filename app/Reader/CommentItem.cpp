/*
 * Builds the localised texts, the reply list and the icon key of a row from its stored mark at
 * each call, keeping nothing but the mark itself.
 */
#include "app/Reader/CommentItem.h"

#include "platform/localization/Localizer.h"

#include <array>

namespace lumivelle::reader {

using quorin::pdfengine::PdfMarkKind;

namespace {

// By kind, in the order of PdfMarkKind.
constexpr std::array<const char *, 13> iconNames {"TextBox", "Note", "Highlight", "Underline", "Strikethrough", "Draw",
    "Square", "Circle", "Line", "ArrowDiagonal", "Image", "Note", "Redact"};

} // namespace

CommentItem::CommentItem(quorin::pdfengine::PdfMark mark)
    : m_mark(std::move(mark))
{ }

QString CommentItem::Kind() const
{
    // The key ends in ToString of the kind, so a new kind needs a text under pdf.comments.kind.
    return quorin::localization::Localizer::Current().Get(
        QStringLiteral("pdf.comments.kind.") + quorin::pdfengine::ToString(m_mark.Kind));
}

QString CommentItem::PageText() const
{
    // Page counts from 0, so 2 is shown as page 3.
    return quorin::localization::Localizer::Current().Format(QStringLiteral("pdf.comments.page"), {m_mark.Page + 1});
}

QVariantList CommentItem::ReplyList() const
{
    QVariantList replies;
    for (const quorin::pdfengine::PdfReply &reply : m_mark.Replies) {
        replies.append(QVariantMap {{QStringLiteral("author"), reply.Author}, {QStringLiteral("date"), reply.Date},
            {QStringLiteral("text"), reply.Text}});
    }
    return replies;
}

QString CommentItem::IconKey() const
{
    const auto index = static_cast<std::size_t>(m_mark.Kind);
    // A kind beyond the 13 names takes the icon of Other, so Other's own value must stay below 13.
    // A value of 1 gives Icon.Note.
    const char *name
        = index < iconNames.size() ? iconNames[index] : iconNames[static_cast<std::size_t>(PdfMarkKind::Other)];
    return QStringLiteral("Icon.") + QString::fromLatin1(name);
}

} // namespace lumivelle::reader
