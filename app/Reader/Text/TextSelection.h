#pragma once

#include "app/Reader/Text/PageTextCache.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <set>
#include <vector>

namespace lumivelle::reader {

class PdfPageViewModel;
class PdfTabViewModel;

// The selection quads of one page for a text-markup mark: 8 numbers per line in PDF points, upper-left,
// upper-right, lower-left and lower-right corners.
struct PageQuads {
    std::vector<double> Quads;
    int Page = 0;

    [[nodiscard]] bool operator==(const PageQuads &other) const = default;
};

// The text selection of one document tab, made with the pointer: a caret placed by a press, a word or a
// line by a double or triple click, extended by dragging (across pages too), or a whole page. It shows
// as rectangles on the pages and offers the selected text and the selected lines. A page whose
// characters cannot be read counts as a page without text. UI thread only.
class TextSelection : public QObject
{
    Q_OBJECT

public:
    explicit TextSelection(PdfTabViewModel &tab);

    // The selected characters, line breaks as LF, the pages' pieces joined with LF.
    [[nodiscard]] const QString &SelectedText() const { return m_selectedText; }
    [[nodiscard]] bool HasTextSelection() const { return !m_selectedText.isEmpty(); }

    // A pointer press at (x, y) DIP on a page with its click count: true when it fell on text and
    // placed a caret (2 clicks select the word, 3 or more the line).
    [[nodiscard]] QCoro::Task<bool> BeginSelectionAsync(PdfPageViewModel *page, double x, double y, int clicks);
    // A pointer move while selecting; only the newest move applies once the page texts are there. A move
    // that comes while a press is still placing its caret waits for it.
    void ExtendSelection(PdfPageViewModel *page, double x, double y);
    [[nodiscard]] QCoro::Task<> ExtendSelectionAsync(PdfPageViewModel *page, double x, double y);
    // Selects every character of the current page.
    [[nodiscard]] QCoro::Task<> SelectPageAsync();
    void ClearSelection();
    // Draws the selection again (after the zoom, the rotation or a page's geometry changed).
    void Reapply();
    // The selection as quads per page, in page order; pages without a rectangle are left out.
    [[nodiscard]] std::vector<PageQuads> SelectionQuads() const;

    [[nodiscard]] const PageTextCache &Cache() const { return m_cache; }

Q_SIGNALS:
    void SelectedTextChanged();

private:
    struct Position {
        int Page = -1; // -1: no selection
        int Index = 0;

        [[nodiscard]] auto operator<=>(const Position &other) const = default;
    };
    struct Range {
        const quorin::pdfengine::PdfPageText *Text;
        int Page;
        int Start;
        int End;
    };

    [[nodiscard]] bool HasSelection() const { return m_anchor.Page >= 0; }
    [[nodiscard]] QCoro::Task<quorin::pdfengine::PdfPageText> TextOfAsync(int page);
    [[nodiscard]] std::vector<Range> SelectedRanges() const;
    void ClearShown();
    void ApplySelection();
    void SetSelectedText(const QString &value);

    PdfTabViewModel &m_tab; // owns this selection
    PageTextCache m_cache;
    Position m_anchor; // where the selection started
    Position m_caret; // where it ends; either may come first
    std::set<int> m_shown; // pages whose Selection holds rectangles
    int m_extendVersion = 0; // bumped by every extension and clear; stale extensions are dropped
    // The press placing its caret (bumped by every press) and the newest move that came meanwhile.
    struct Move {
        QPointer<PdfPageViewModel> Page;
        double X = 0;
        double Y = 0;
    };
    int m_beginVersion = 0;
    bool m_beginning = false;
    std::optional<Move> m_moveWhileBeginning;
    QString m_selectedText;
};

} // namespace lumivelle::reader
