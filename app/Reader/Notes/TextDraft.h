#pragma once

#include "engine/marks/PdfMark.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lumivelle::reader {

class PdfPageViewModel;
class TextStyle;

// The open text-box or note editor on one page: where it sits (its top-left corner in points from the
// displayed page's top-left corner), what has been typed and how the editor looks at the page's scale.
// A text box follows the reader's text style; a note has the fixed look of a sticky note. It becomes a
// mark only when the reader commits it. UI thread only.
class TextDraft : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the reader")
    Q_PROPERTY(lumivelle::reader::PdfPageViewModel *page READ Page CONSTANT)
    Q_PROPERTY(QString text READ Text WRITE SetText NOTIFY TextChanged)
    Q_PROPERTY(bool isNote READ IsNote NOTIFY KindChanged)
    Q_PROPERTY(bool isTextBox READ IsTextBox NOTIFY KindChanged)
    Q_PROPERTY(bool isEditing READ IsEditing NOTIFY KindChanged)
    Q_PROPERTY(double scale READ Scale WRITE SetScale NOTIFY ScaleChanged)
    Q_PROPERTY(double left READ Left NOTIFY ScaleChanged)
    Q_PROPERTY(double top READ Top NOTIFY ScaleChanged)
    Q_PROPERTY(double toolbarTop READ ToolbarTop NOTIFY ScaleChanged)
    Q_PROPERTY(double minWidthDip READ MinWidthDip NOTIFY SizeChanged)
    Q_PROPERTY(double minHeightDip READ MinHeightDip NOTIFY SizeChanged)
    Q_PROPERTY(bool wraps READ Wraps NOTIFY KindChanged)
    Q_PROPERTY(double editorMaxWidth READ EditorMaxWidth NOTIFY ScaleChanged)
    Q_PROPERTY(double editorMinWidth READ EditorMinWidth NOTIFY ScaleChanged)
    Q_PROPERTY(double fontSizeDip READ FontSizeDip NOTIFY LookChanged)
    Q_PROPERTY(double lineHeightDip READ LineHeightDip NOTIFY LookChanged)
    Q_PROPERTY(QString fontFamily READ FontFamily NOTIFY LookChanged)
    Q_PROPERTY(int fontWeight READ FontWeight NOTIFY LookChanged)
    Q_PROPERTY(bool italic READ Italic NOTIFY LookChanged)
    Q_PROPERTY(QColor foreground READ Foreground NOTIFY LookChanged)
    Q_MOC_INCLUDE("app/Reader/PdfPageViewModel.h")

public:
    // Notes are a fixed width, so that a long comment wraps like a sticky note.
    static constexpr double NoteWidth = 240;
    static constexpr double NoteFontSize = 13;
    static constexpr double NoteLineHeight = 18;
    static constexpr double MinEditorWidth = 120;
    // What "unbounded" means to the editor's layout.
    static constexpr double UnboundedWidth = 10000;
    // The style toolbar sits this far above the editor, never above the page.
    static constexpr double ToolbarRise = 46;
    // How far the editor's frame (its padding and border) reaches past its text box, in DIP.
    static constexpr double FrameReach = 8;

    // x and y in points from the displayed page's top-left corner; scale in DIP per point.
    TextDraft(PdfPageViewModel *page, double x, double y, double scale, TextStyle *style, QObject *parent = nullptr);

    // Null once the page's tab has gone.
    [[nodiscard]] PdfPageViewModel *Page() const;
    [[nodiscard]] double X() const { return m_x; }
    [[nodiscard]] double Y() const { return m_y; }
    [[nodiscard]] const QString &Text() const { return m_text; }
    void SetText(const QString &value);
    // At least one character that is not white space.
    [[nodiscard]] bool HasText() const { return !m_text.trimmed().isEmpty(); }

    [[nodiscard]] bool IsNote() const { return m_isNote; }
    [[nodiscard]] bool IsTextBox() const { return !m_isNote; }
    void SetIsNote(bool value);
    // The mark being edited, or none for a new one.
    [[nodiscard]] const std::optional<quorin::pdfengine::PdfMark> &Editing() const { return m_editing; }
    [[nodiscard]] bool IsEditing() const { return m_editing.has_value(); }
    void SetEditing(std::optional<quorin::pdfengine::PdfMark> mark);
    [[nodiscard]] double MinWidthDip() const { return m_minWidthDip; }
    [[nodiscard]] double MinHeightDip() const { return m_minHeightDip; }
    void SetMinimumSize(double width, double height);

    [[nodiscard]] double Scale() const { return m_scale; }
    void SetScale(double value);
    // Moves the corner of a new editor back (never past the page's top-left corner) so that the editor at
    // its smallest, frame included, lies inside a page shown widthDip by heightDip: opened near the page's
    // right or bottom edge, its frame stays on the page and the text goes where the frame shows.
    void KeepInside(double widthDip, double heightDip);
    // The same for the view, which knows the part of the page in sight: right and bottom are where that
    // part ends, in DIP from the page's top-left corner.
    Q_INVOKABLE void keepInside(double right, double bottom) { KeepInside(right, bottom); }
    [[nodiscard]] double Left() const { return m_x * m_scale; }
    [[nodiscard]] double Top() const { return m_y * m_scale; }
    [[nodiscard]] double ToolbarTop() const;
    // A note wraps, and so does an edited box that the user sized (it has a wrap width).
    [[nodiscard]] bool Wraps() const;
    [[nodiscard]] double EditorMaxWidth() const;
    [[nodiscard]] double EditorMinWidth() const;
    [[nodiscard]] double FontSizeDip() const;
    [[nodiscard]] double LineHeightDip() const;
    // The face to show the text in; empty for a note, which uses the interface's own font.
    [[nodiscard]] QString FontFamily() const;
    [[nodiscard]] int FontWeight() const;
    [[nodiscard]] bool Italic() const;
    [[nodiscard]] QColor Foreground() const;

    // The mark to save: a copy of the edited mark (keeping its id, author, wrap width, border and the rest)
    // or a new one, anchored at the editor's corner with the text's line ends made "\n" and trailing ones
    // removed. A note keeps the colour of the note it edits, a new one takes noteColor; a text box takes
    // the style's family, size, opaque colour, bold and italic.
    [[nodiscard]] quorin::pdfengine::PdfMark ToMark(quint32 noteColor) const;
    // Re-announces the font members (after the style changed).
    void RaiseLook();

Q_SIGNALS:
    void TextChanged();
    void KindChanged();
    void ScaleChanged();
    void SizeChanged();
    void LookChanged();

private:
    [[nodiscard]] bool IsSizedBox() const;

    QPointer<PdfPageViewModel> m_page;
    double m_x; // in points; moved only by KeepInside
    double m_y;
    double m_scale;
    QPointer<TextStyle> m_style;
    QString m_text;
    bool m_isNote = false;
    std::optional<quorin::pdfengine::PdfMark> m_editing;
    double m_minWidthDip = 0;
    double m_minHeightDip = 0;
};

} // namespace lumivelle::reader
