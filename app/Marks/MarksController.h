#pragma once

#include "app/Reader/MarkFrame.h"
#include "app/Reader/Marks/MarkTool.h"
#include "engine/edits/PdfPageEdit.h"
#include "engine/marks/PdfMark.h"
#include "ui/commands/FeatureController.h"

#include <QPointF>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace lumivelle::reader {
class DocumentContext;
class MarkStyle;
class PdfPageViewModel;
} // namespace lumivelle::reader

namespace lumivelle::marks {

// The reader's marks: the current tool, the style of new marks, the marks of the pages, the selected mark
// with its frame, and every change of a mark, which leaves the reader as one document change of the
// selected tab. The items other features select (DocumentContext::Selectables) share the one selection:
// selecting a mark drops theirs, and the selected-item gestures reach theirs first. UI thread only.
class MarksController : public quorin::ui::commands::FeatureController
{
    Q_OBJECT
    Q_PROPERTY(int tool READ ToolValue NOTIFY ToolChanged)
    Q_PROPERTY(lumivelle::reader::MarkStyle *markStyle READ MarkStyle CONSTANT)
    Q_PROPERTY(bool hasSelectedMark READ HasSelectedMark NOTIFY SelectedMarkChanged)
    Q_PROPERTY(bool canEditSelectedMark READ CanEditSelectedMark NOTIFY SelectedMarkChanged)
    Q_PROPERTY(bool isTextBoxSelected READ IsTextBoxSelected NOTIFY SelectedMarkChanged)
    Q_PROPERTY(bool isSizedTextBoxSelected READ IsSizedTextBoxSelected NOTIFY SelectedMarkChanged)
    Q_PROPERTY(bool hasSelectedItem READ HasSelectedItem NOTIFY SelectedMarkChanged)
    Q_MOC_INCLUDE("app/Reader/MarkStyle.h")

public:
    MarksController(reader::DocumentContext &document, QObject *parent);

    [[nodiscard]] reader::MarkTool Tool() const { return m_tool; }
    [[nodiscard]] int ToolValue() const { return static_cast<int>(m_tool); }
    // Makes tool current; ToolChanging lets the other features react before the change is announced.
    void SetTool(reader::MarkTool tool);
    // A tool button toggles: the current tool again gives the select tool.
    void UseTool(reader::MarkTool tool);
    // Whether the work behind a tool is built, so that its ribbon toggle is offered; for the ribbon.
    Q_INVOKABLE bool offersTool(int tool) const;

    // The style of new marks and of the selected one; a change restyles the selected mark.
    [[nodiscard]] reader::MarkStyle *MarkStyle() const { return m_markStyle; }
    [[nodiscard]] const std::optional<quorin::pdfengine::PdfMark> &SelectedMark() const { return m_selectedMark; }
    [[nodiscard]] bool HasSelectedMark() const { return m_selectedMark.has_value(); }
    // A text box or note of this application: its text can be edited.
    [[nodiscard]] bool CanEditSelectedMark() const;
    [[nodiscard]] bool IsTextBoxSelected() const;
    [[nodiscard]] bool IsSizedTextBoxSelected() const;
    // A mark, or an item of another feature, is selected: something the delete command removes.
    [[nodiscard]] bool HasSelectedItem() const;
    // The page that holds the mark selection, or null.
    [[nodiscard]] reader::PdfPageViewModel *MarkPage() const;
    // Another feature's selection changed: the flags and the commands that read the selection follow.
    void RaiseSelection();

    // The page's marks, read from the worker once and kept on the page. A page whose marks cannot be
    // read (an engine error, a lost worker, an invalid reply) keeps an empty list.
    [[nodiscard]] QCoro::Task<std::vector<quorin::pdfengine::PdfMark>> MarksOfAsync(reader::PdfPageViewModel *page);
    // The topmost mark under the point (page DIP), within 5 DIP at any zoom.
    [[nodiscard]] QCoro::Task<std::optional<quorin::pdfengine::PdfMark>> MarkAtAsync(
        reader::PdfPageViewModel *page, double x, double y);
    // Selects the mark on page and shows its frame (none clears the selection); the mark style takes the
    // mark's style without restyling it.
    void SelectMark(reader::PdfPageViewModel *page, std::optional<quorin::pdfengine::PdfMark> mark);
    // Clears the mark selection and every other item selection with it.
    void ClearMarkSelection();
    // For the canvas's Escape key.
    Q_INVOKABLE void clearMarkSelection() { ClearMarkSelection(); }
    // Puts the selected item's frame where the page now shows it (after a zoom, a turn or a cancelled drag).
    void RefreshMarkFrame();
    // Selects the mark under the point, or clears the selection; true when a mark was found.
    [[nodiscard]] QCoro::Task<bool> SelectMarkAtAsync(reader::PdfPageViewModel *page, double x, double y);

    // Adds a new mark (a new id when it has none; the author is always the user) and selects it.
    [[nodiscard]] QCoro::Task<bool> AddMarkAsync(quorin::pdfengine::PdfMark mark);
    // Every change of marks (and of the items other features save as mark-like edits) goes through here:
    // the edits become one document change, after which the mark with selectId on page pageIndex of the
    // rebuilt tab is selected. False, with the selection cleared, when no tab is selected or the change was
    // refused (busy) or failed (reported by the edit pipeline).
    [[nodiscard]] QCoro::Task<bool> SaveMarksAsync(
        std::vector<quorin::pdfengine::PdfPageEdit> edits, int pageIndex, std::optional<QString> selectId);
    // Moves the selected item by an offset in DIP.
    [[nodiscard]] QCoro::Task<bool> MoveSelectedMarkAsync(double dx, double dy);
    // Gives the selected item a new frame (page DIP); a text box wraps to the new width.
    [[nodiscard]] QCoro::Task<bool> ResizeSelectedMarkAsync(reader::MarkFrame frame);
    // Turns a finished drag (page DIP, the press point first) with tool into a mark, or hands it to the
    // feature whose tool it is (a form field, a link).
    [[nodiscard]] QCoro::Task<bool> AddDrawnMarkAsync(
        reader::PdfPageViewModel *page, reader::MarkTool tool, std::vector<QPointF> points);
    // Marks the selected text with the markup tool's kind, or toggles that tool when no text is selected.
    [[nodiscard]] QCoro::Task<> MarkupOrToolAsync(reader::MarkTool tool);
    // One markup mark per page of the selected text; nothing is reselected when several were made.
    [[nodiscard]] QCoro::Task<bool> MarkSelectedTextAsync(reader::MarkTool tool);
    [[nodiscard]] QCoro::Task<bool> DuplicateMarkAsync();
    // Deletes the selected item: another feature's first, else the selected mark.
    [[nodiscard]] QCoro::Task<bool> DeleteMarkAsync();
    [[nodiscard]] QCoro::Task<bool> FitTextBoxAsync();
    [[nodiscard]] QCoro::Task<bool> ToggleTextBorderAsync();
    // Items are placed only on an upright view; otherwise the user is told to turn it back and false is
    // returned.
    [[nodiscard]] bool ViewIsUpright() const;

Q_SIGNALS:
    // The tool is about to become tool: the mark selection was already cleared for it.
    void ToolChanging(lumivelle::reader::MarkTool tool);
    void ToolChanged();
    // The selected mark changed, and with it the flags derived from it.
    void SelectedMarkChanged();

private:
    void DeclareCommands();
    void OnMarkStyleChanged();

    reader::DocumentContext &m_document;
    reader::MarkTool m_tool = reader::MarkTool::Select;
    reader::MarkStyle *m_markStyle; // child of this controller
    std::optional<quorin::pdfengine::PdfMark> m_selectedMark;
    QPointer<reader::PdfPageViewModel> m_markPage;
    bool m_loadingStyle = false; // set while the style takes on a newly selected mark's
};

} // namespace lumivelle::marks
