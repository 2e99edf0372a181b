// The reader's marks: the current tool, the mark cache of the pages, hit tests and the selection.

#include "app/Reader/MarkStyle.h"
#include "app/Reader/Marks/MarkGeometry.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "engine/PdfException.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/core/Errors.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"

namespace lumivelle {

namespace {

using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfMarkKind;
using reader::MarkTool;
using reader::PdfPageViewModel;

// The hit tolerance around a mark, in DIP at any zoom.
constexpr double hitToleranceDip = 5;

bool IsOwnTextBox(const std::optional<PdfMark> &mark)
{
    return mark && !mark->Foreign && mark->Kind == PdfMarkKind::TextBox;
}

} // namespace

void ReaderPageViewModel::InitMarks()
{
    for (const auto changed : {&reader::MarkStyle::ColorIndexChanged, &reader::MarkStyle::HighlightIndexChanged,
             &reader::MarkStyle::WidthIndexChanged, &reader::MarkStyle::FilledChanged}) {
        connect(m_markStyle, changed, this, &ReaderPageViewModel::OnMarkStyleChanged);
    }
    // A selection belongs to its tab: the mark operations act on the selected tab's document.
    connect(this, &ReaderPageViewModel::SelectedDocumentChanged, this, [this] {
        if (m_markPage && &m_markPage->Owner() != SelectedDocument()) {
            ClearMarkSelection();
        }
    });
}

// The tool.

void ReaderPageViewModel::SetTool(MarkTool tool)
{
    if (m_tool == tool) {
        return;
    }
    m_tool = tool;
    // Every feature that reacts to a change of tool does so here, in this order, before the change is
    // announced: the text tool flag; the pending signature, stamp or certificate box (dropped unless the
    // tool is Signature); the mark selection (cleared unless the tool is Select); the open text draft
    // (committed or dropped, without waiting, unless the tool is Text or Note).
    if (tool != MarkTool::Select) {
        ClearMarkSelection();
    }
    CommitDraftForTool(tool);
    Q_EMIT ToolChanged();
}

void ReaderPageViewModel::UseTool(MarkTool tool)
{
    SetTool(tool == m_tool ? MarkTool::Select : tool);
}

bool ReaderPageViewModel::offersTool(int tool) const
{
    // Each feature adds the tools whose gestures it completes.
    switch (static_cast<MarkTool>(tool)) {
    case MarkTool::Select:
    case MarkTool::Highlight:
    case MarkTool::Underline:
    case MarkTool::StrikeOut:
    case MarkTool::Pen:
    case MarkTool::Rectangle:
    case MarkTool::Ellipse:
    case MarkTool::Line:
    case MarkTool::Arrow:
    case MarkTool::Signature:
    case MarkTool::Text:
    case MarkTool::Note:
    case MarkTool::Redact:
    case MarkTool::Link:
        return true;
    default:
        return reader::IsFieldTool(static_cast<MarkTool>(tool));
    }
}

// The selection.

bool ReaderPageViewModel::CanEditSelectedMark() const
{
    return m_selectedMark && !m_selectedMark->Foreign
        && (m_selectedMark->Kind == PdfMarkKind::TextBox || m_selectedMark->Kind == PdfMarkKind::Note);
}

bool ReaderPageViewModel::IsTextBoxSelected() const
{
    return IsOwnTextBox(m_selectedMark);
}

bool ReaderPageViewModel::IsSizedTextBoxSelected() const
{
    return IsOwnTextBox(m_selectedMark) && (m_selectedMark->WrapWidth > 0 || m_selectedMark->MinHeight > 0);
}

PdfPageViewModel *ReaderPageViewModel::MarkPage() const
{
    return m_markPage;
}

bool ReaderPageViewModel::HasSelectedItem() const
{
    // A selected form field, content object or link counts too.
    return HasSelectedMark() || HasSelectedField() || HasSelectedContent() || HasSelectedLink();
}

QCoro::Task<std::vector<PdfMark>> ReaderPageViewModel::MarksOfAsync(PdfPageViewModel *page)
{
    QPointer<PdfPageViewModel> guard(page);
    co_await page->Owner().EnsureGeometryAsync(page);
    if (!guard) {
        co_return std::vector<PdfMark> {};
    }
    if (!page->Marks()) {
        std::vector<PdfMark> marks;
        try {
            marks = co_await page->Owner().Document().GetMarksAsync(page->Index());
        } catch (const quorin::pdfengine::PdfException &) {
        } catch (const quorin::pdfengine::worker::PdfWorkerException &) {
        } catch (const quorin::core::InvalidDataException &) {
        }
        if (!guard) {
            co_return marks;
        }
        // A failed read is kept like an answer: the page offers nothing to hit until the document changes.
        page->SetMarks(std::move(marks));
    }
    co_return *page->Marks();
}

QCoro::Task<std::optional<PdfMark>> ReaderPageViewModel::MarkAtAsync(PdfPageViewModel *page, double x, double y)
{
    QPointer<PdfPageViewModel> guard(page);
    const std::vector<PdfMark> marks = co_await MarksOfAsync(page);
    if (!guard) {
        co_return std::nullopt;
    }
    const reader::PdfTabViewModel &tab = page->Owner();
    const quorin::pdfengine::PdfPoint at = tab.ToPdf(*page, x, y);
    const double tolerance = hitToleranceDip / (tab.Zoom() * 96.0 / 72.0);
    // The last mark is drawn on top.
    for (auto mark = marks.crbegin(); mark != marks.crend(); ++mark) {
        if (reader::MarkGeometry::Hits(*mark, at.X, at.Y, tolerance)) {
            co_return *mark;
        }
    }
    co_return std::nullopt;
}

void ReaderPageViewModel::SelectMark(PdfPageViewModel *page, std::optional<PdfMark> mark)
{
    if (m_markPage) {
        m_markPage->SetFrame(std::nullopt);
    }
    // The form-field, content-object and link selections are cleared here.
    DropFieldSelection();
    ClearContentSelection();
    m_markPage = mark ? page : nullptr;
    m_selectedMark = std::move(mark);
    if (m_selectedMark && page != nullptr) {
        // The frame follows the page when the view zooms or turns.
        connect(&page->Owner(), &reader::PdfTabViewModel::ZoomChanged, this, &ReaderPageViewModel::RefreshMarkFrame,
            Qt::UniqueConnection);
        connect(&page->Owner(), &reader::PdfTabViewModel::RotationChanged, this, &ReaderPageViewModel::RefreshMarkFrame,
            Qt::UniqueConnection);
        page->SetFrame(page->Owner().FrameOf(*page, *m_selectedMark));
        m_loadingStyle = true;
        m_markStyle->LoadFrom(*m_selectedMark);
        m_loadingStyle = false;
    }
    Q_EMIT SelectedMarkChanged();
    RaiseCanExecute(reader::Enabling::SomethingSelected);
    RaiseCanExecute(reader::Enabling::MarkTextEditable);
}

void ReaderPageViewModel::ClearMarkSelection()
{
    if (m_markPage || m_selectedMark) {
        SelectMark(m_markPage, std::nullopt);
    }
    // The form-field, content-object and link selections are cleared here.
    DropFieldSelection();
    ClearContentSelection();
}

void ReaderPageViewModel::RefreshMarkFrame()
{
    if (m_selectedMark && m_markPage) {
        m_markPage->SetFrame(m_markPage->Owner().FrameOf(*m_markPage, *m_selectedMark));
    }
    // Otherwise a selected form field's, content object's or link's frame is put back here.
    ShowFieldFrame();
    ShowContentFrame();
}

QCoro::Task<bool> ReaderPageViewModel::SelectMarkAtAsync(PdfPageViewModel *page, double x, double y)
{
    QPointer self(this);
    QPointer<PdfPageViewModel> guard(page);
    std::optional<PdfMark> mark = co_await MarkAtAsync(page, x, y);
    if (!self || !guard) {
        co_return false;
    }
    const bool found = mark.has_value();
    SelectMark(page, std::move(mark));
    co_return found;
}

// The commands.

quorin::ui::RelayCommand *ReaderPageViewModel::UseToolCommand() const
{
    return CommandAs<quorin::ui::RelayCommand>("useToolCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::HighlightCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("highlightCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::UnderlineCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("underlineCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::StrikeOutCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("strikeOutCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::DuplicateMarkCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("duplicateMarkCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::DeleteMarkCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("deleteMarkCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::ToggleTextBorderCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("toggleTextBorderCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::FitTextBoxCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("fitTextBoxCommand");
}

} // namespace lumivelle
