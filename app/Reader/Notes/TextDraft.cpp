/*
 * Keeps the state of an open text editor and derives its layout, its look and finally a mark from
 * it. The corner is stored in points and multiplied by the scale when read, so a zoom leaves it
 * alone, while the minimum size is stored in DIP and has to be rescaled. The note flag, the edited
 * mark and the shared text style together decide widths and fonts. Setters announce changes
 * through a few grouped signals, so one signal often covers several derived values.
 */
#include "app/Reader/Notes/TextDraft.h"

#include "app/Reader/Notes/TextStyle.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"

#include <algorithm>

namespace lumivelle::reader {

using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfMarkKind;

namespace {

// Line ends as the mark keeps them: "\n" only, none at the end.
QString NormalisedText(QString text)
{
    // Only pairs are converted; a lone "\r" stays. "a\r\nb\n\n" becomes "a\nb", and text made only
    // of line ends becomes empty.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (text.endsWith(u'\n')) {
        text.chop(1);
    }
    return text;
}

} // namespace

TextDraft::TextDraft(PdfPageViewModel *page, double x, double y, double scale, TextStyle *style, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_x(x)
    , m_y(y)
    , m_scale(scale)
    , m_style(style)
{
    if (m_style) {
        // The font getters read the style directly, so its changes must be passed on as the
        // draft's own signal.
        connect(m_style, &TextStyle::LookChanged, this, &TextDraft::RaiseLook);
    }
}

PdfPageViewModel *TextDraft::Page() const
{
    return m_page;
}

void TextDraft::SetText(const QString &value)
{
    if (m_text == value) {
        return;
    }
    m_text = value;
    Q_EMIT TextChanged();
}

void TextDraft::SetIsNote(bool value)
{
    if (m_isNote == value) {
        return;
    }
    m_isNote = value;
    Q_EMIT KindChanged();
    // The editor widths depend on the kind but notify with ScaleChanged, so KindChanged alone
    // would leave them stale.
    Q_EMIT ScaleChanged();
    RaiseLook();
}

void TextDraft::SetEditing(std::optional<PdfMark> mark)
{
    // There is no comparison with the old mark: every call emits both signals, the second for the
    // widths that follow from the wrap width.
    m_editing = std::move(mark);
    Q_EMIT KindChanged();
    Q_EMIT ScaleChanged();
}

void TextDraft::SetMinimumSize(double width, double height)
{
    if (m_minWidthDip == width && m_minHeightDip == height) {
        return;
    }
    m_minWidthDip = width;
    m_minHeightDip = height;
    Q_EMIT SizeChanged();
}

void TextDraft::SetScale(double value)
{
    if (m_scale == value) {
        return;
    }
    // The minimum size is the edited mark's frame, which grows and shrinks with the page.
    if (m_scale > 0) {
        // Must run before m_scale changes, because the ratio needs the old scale: 100 DIP at scale
        // 1.5 becomes 200 at scale 3.
        SetMinimumSize(m_minWidthDip * value / m_scale, m_minHeightDip * value / m_scale);
    }
    m_scale = value;
    Q_EMIT ScaleChanged();
    RaiseLook();
}

double TextDraft::ToolbarTop() const
{
    // An editor at 30 DIP would put the toolbar at -16, so it stays at 0 instead.
    return std::max(0.0, Top() - ToolbarRise);
}

bool TextDraft::IsSizedBox() const
{
    return !m_isNote && m_editing && m_editing->WrapWidth > 0;
}

bool TextDraft::Wraps() const
{
    return m_isNote || (m_editing && m_editing->WrapWidth > 0);
}

double TextDraft::EditorMaxWidth() const
{
    if (m_isNote) {
        return NoteWidth;
    }
    if (!IsSizedBox()) {
        return UnboundedWidth;
    }
    // The writer keeps the text inside the border's inset.
    const bool bordered = (m_editing->Border >> 24) != 0;
    // IsSizedBox has ensured that m_editing holds a mark. A wrap width of 200 at scale 1.5 gives
    // 288 DIP with a border (non-zero alpha byte) and 294 without; 24 is the floor for very narrow
    // boxes.
    return std::max(24.0, (m_editing->WrapWidth - (bordered ? 8 : 4)) * m_scale);
}

double TextDraft::EditorMinWidth() const
{
    // A sized box gets equal minimum and maximum, which fixes its width.
    return IsSizedBox() ? EditorMaxWidth() : MinEditorWidth;
}

double TextDraft::FontSizeDip() const
{
    return m_isNote || !m_style ? NoteFontSize : m_style->Size() * m_scale;
}

void TextDraft::KeepInside(double widthDip, double heightDip)
{
    // The corner is divided by the scale below, so a scale of zero must leave it untouched.
    if (m_scale <= 0) {
        return;
    }
    // On a page 600 DIP wide, an unsized editor at 500 moves to 600 - 120 - 8 = 472. The outer
    // maximum wins when the page is too small, which puts the editor at 0.
    const double left = std::max(0.0, std::min(Left(), widthDip - EditorMinWidth() - FrameReach));
    const double top = std::max(0.0, std::min(Top(), heightDip - LineHeightDip() - FrameReach));
    if (left == Left() && top == Top()) {
        return;
    }
    m_x = left / m_scale;
    m_y = top / m_scale;
    Q_EMIT ScaleChanged(); // the corner in DIP notifies with the scale
}

double TextDraft::LineHeightDip() const
{
    return m_isNote || !m_style ? NoteLineHeight : m_style->Size() * 1.35 * m_scale;
}

QString TextDraft::FontFamily() const
{
    return m_isNote || !m_style ? QString() : m_style->FontFace();
}

int TextDraft::FontWeight() const
{
    return !m_isNote && m_style && m_style->Bold() ? 700 : 400;
}

bool TextDraft::Italic() const
{
    return !m_isNote && m_style && m_style->Italic();
}

QColor TextDraft::Foreground() const
{
    return m_isNote || !m_style ? QColor(Qt::black) : m_style->Brush();
}

PdfMark TextDraft::ToMark(quint32 noteColor) const
{
    // The page pointer turns null when the page is destroyed, so callers must make sure that it
    // still exists.
    Q_ASSERT(m_page);
    const quorin::pdfengine::PdfPoint anchor = m_page->Owner().ToPdf(*m_page, Left(), Top());
    PdfMark mark = m_editing.value_or(PdfMark {});
    mark.Page = m_page->Index();
    mark.Text = NormalisedText(m_text);
    // The rectangle collapses to the anchor point; an edited mark's former extent is not carried
    // over.
    mark.Left = mark.Right = anchor.X;
    mark.Top = mark.Bottom = anchor.Y;
    if (m_isNote) {
        mark.Kind = PdfMarkKind::Note;
        mark.Color = m_editing ? m_editing->Color : noteColor;
    } else {
        mark.Kind = PdfMarkKind::TextBox;
        // Without a style, an edited box keeps its own font and colour and a new one keeps the
        // defaults of PdfMark.
        if (m_style) {
            mark.Font = m_style->FamilyName();
            mark.FontSize = m_style->Size();
            mark.Color = 0xFF000000u | m_style->Color();
            mark.Bold = m_style->Bold();
            mark.Italic = m_style->Italic();
        }
    }
    return mark;
}

void TextDraft::RaiseLook()
{
    Q_EMIT LookChanged();
}

} // namespace lumivelle::reader
