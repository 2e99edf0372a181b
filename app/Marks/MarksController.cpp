// The reader's marks: the current tool, the mark cache of the pages, hit tests, the selection and the
// commands.

#include "app/Marks/MarksController.h"

#include "app/Reader/DocumentContext.h"
#include "app/Reader/MarkStyle.h"
#include "app/Reader/Marks/MarkGeometry.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/PdfException.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/core/Errors.h"
#include "ui/commands/WhileAlive.h"

namespace lumivelle::marks {

namespace {

using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfMarkKind;
using quorin::ui::commands::Async;
using quorin::ui::commands::CommandDeclaration;
using quorin::ui::commands::Plain;
using quorin::ui::commands::WithParameter;
using reader::MarkTool;
using reader::PdfPageViewModel;

// The hit tolerance around a mark, in DIP at any zoom.
constexpr double hitToleranceDip = 5;

bool IsOwnTextBox(const std::optional<PdfMark> &mark)
{
    return mark && !mark->Foreign && mark->Kind == PdfMarkKind::TextBox;
}

// The tools that the ribbon chooses through the tool command (the text markups have commands of their own),
// each also a command of its own so that the palette offers it.
struct ToolCommand {
    const char *Name;
    const char *Id;
    const char *TitleKey;
    MarkTool Tool;
};
constexpr ToolCommand toolCommands[] = {
    {"selectToolCommand", "pdf.tool.select", "pdf.cmd.tool.select", MarkTool::Select},
    {"textToolCommand", "pdf.tool.text", "pdf.cmd.tool.text", MarkTool::Text},
    {"noteToolCommand", "pdf.tool.note", "pdf.cmd.tool.note", MarkTool::Note},
    {"penToolCommand", "pdf.tool.pen", "pdf.cmd.tool.pen", MarkTool::Pen},
    {"rectangleToolCommand", "pdf.tool.rectangle", "pdf.cmd.tool.rectangle", MarkTool::Rectangle},
    {"ellipseToolCommand", "pdf.tool.ellipse", "pdf.cmd.tool.ellipse", MarkTool::Ellipse},
    {"lineToolCommand", "pdf.tool.line", "pdf.cmd.tool.line", MarkTool::Line},
    {"arrowToolCommand", "pdf.tool.arrow", "pdf.cmd.tool.arrow", MarkTool::Arrow},
    {"linkToolCommand", "pdf.tool.link", "pdf.cmd.tool.link", MarkTool::Link},
    {"textFieldToolCommand", "pdf.tool.fieldText", "pdf.cmd.tool.fieldText", MarkTool::FieldText},
    {"checkBoxToolCommand", "pdf.tool.fieldCheck", "pdf.cmd.tool.fieldCheck", MarkTool::FieldCheck},
    {"radioButtonToolCommand", "pdf.tool.fieldRadio", "pdf.cmd.tool.fieldRadio", MarkTool::FieldRadio},
    {"comboBoxToolCommand", "pdf.tool.fieldCombo", "pdf.cmd.tool.fieldCombo", MarkTool::FieldCombo},
    {"listBoxToolCommand", "pdf.tool.fieldList", "pdf.cmd.tool.fieldList", MarkTool::FieldList},
    {"signatureFieldToolCommand", "pdf.tool.fieldSignature", "pdf.cmd.tool.fieldSignature", MarkTool::FieldSignature},
};

// A command's run of an operation whose result only its other callers read.
QCoro::Task<> Ignoring(QCoro::Task<bool> task)
{
    (void)co_await std::move(task);
}

void DropOtherSelections(const reader::DocumentContext &document)
{
    for (const reader::SelectableItems &items : document.Selectables()) {
        items.DropSelection();
    }
}

} // namespace

MarksController::MarksController(reader::DocumentContext &document, QObject *parent)
    : FeatureController(this, parent)
    , m_document(document)
    , m_markStyle(new reader::MarkStyle(this))
{
    DeclareCommands();
    for (const auto changed : {&reader::MarkStyle::ColorIndexChanged, &reader::MarkStyle::HighlightIndexChanged,
             &reader::MarkStyle::WidthIndexChanged, &reader::MarkStyle::FilledChanged}) {
        connect(m_markStyle, changed, this, &MarksController::OnMarkStyleChanged);
    }
    // A selection belongs to its tab: the mark operations act on the selected tab's document.
    connect(&m_document, &reader::DocumentContext::SelectedTabChanged, this, [this] {
        if (m_markPage && &m_markPage->Owner() != m_document.SelectedTab()) {
            ClearMarkSelection();
        }
    });
}

// The tool.

void MarksController::SetTool(MarkTool tool)
{
    if (m_tool == tool) {
        return;
    }
    m_tool = tool;
    // The features react to a change of tool in this order: the mark selection (cleared unless the tool is
    // Select); through ToolChanging, the open text draft (committed or dropped, without waiting, unless the
    // tool is Text or Note); through ToolChanged, the text tool flag and the pending signature, stamp or
    // certificate box (dropped unless the tool is Signature).
    if (tool != MarkTool::Select) {
        ClearMarkSelection();
    }
    Q_EMIT ToolChanging(tool);
    Q_EMIT ToolChanged();
}

void MarksController::UseTool(MarkTool tool)
{
    SetTool(tool == m_tool ? MarkTool::Select : tool);
}

bool MarksController::offersTool(int tool) const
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

bool MarksController::CanEditSelectedMark() const
{
    return m_selectedMark && !m_selectedMark->Foreign
        && (m_selectedMark->Kind == PdfMarkKind::TextBox || m_selectedMark->Kind == PdfMarkKind::Note);
}

bool MarksController::IsTextBoxSelected() const
{
    return IsOwnTextBox(m_selectedMark);
}

bool MarksController::IsSizedTextBoxSelected() const
{
    return IsOwnTextBox(m_selectedMark) && (m_selectedMark->WrapWidth > 0 || m_selectedMark->MinHeight > 0);
}

PdfPageViewModel *MarksController::MarkPage() const
{
    return m_markPage;
}

bool MarksController::HasSelectedItem() const
{
    const std::vector<reader::SelectableItems> &others = m_document.Selectables();
    return HasSelectedMark()
        || std::any_of(others.cbegin(), others.cend(), [](const auto &items) { return items.HasSelection(); });
}

void MarksController::RaiseSelection()
{
    Q_EMIT SelectedMarkChanged();
    RaiseCanExecute();
}

QCoro::Task<std::vector<PdfMark>> MarksController::MarksOfAsync(PdfPageViewModel *page)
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

QCoro::Task<std::optional<PdfMark>> MarksController::MarkAtAsync(PdfPageViewModel *page, double x, double y)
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

void MarksController::SelectMark(PdfPageViewModel *page, std::optional<PdfMark> mark)
{
    if (m_markPage) {
        m_markPage->SetFrame(std::nullopt);
    }
    DropOtherSelections(m_document);
    m_markPage = mark ? page : nullptr;
    m_selectedMark = std::move(mark);
    if (m_selectedMark && page != nullptr) {
        // The frame follows the page when the view zooms or turns.
        connect(&page->Owner(), &reader::PdfTabViewModel::ZoomChanged, this, &MarksController::RefreshMarkFrame,
            Qt::UniqueConnection);
        connect(&page->Owner(), &reader::PdfTabViewModel::RotationChanged, this, &MarksController::RefreshMarkFrame,
            Qt::UniqueConnection);
        page->SetFrame(page->Owner().FrameOf(*page, *m_selectedMark));
        m_loadingStyle = true;
        m_markStyle->LoadFrom(*m_selectedMark);
        m_loadingStyle = false;
    }
    RaiseSelection();
}

void MarksController::ClearMarkSelection()
{
    if (m_markPage || m_selectedMark) {
        SelectMark(m_markPage, std::nullopt);
    }
    DropOtherSelections(m_document);
}

void MarksController::RefreshMarkFrame()
{
    if (m_selectedMark && m_markPage) {
        m_markPage->SetFrame(m_markPage->Owner().FrameOf(*m_markPage, *m_selectedMark));
    }
    // Otherwise another feature's selected item's frame is put back.
    for (const reader::SelectableItems &items : m_document.Selectables()) {
        items.ShowFrame();
    }
}

QCoro::Task<bool> MarksController::SelectMarkAtAsync(PdfPageViewModel *page, double x, double y)
{
    QPointer<PdfPageViewModel> guard(page);
    std::optional<PdfMark> mark = co_await quorin::ui::commands::WhileAlive(this, MarkAtAsync(page, x, y));
    if (!guard) {
        co_return false;
    }
    const bool found = mark.has_value();
    SelectMark(page, std::move(mark));
    co_return found;
}

// The commands.

void MarksController::DeclareCommands()
{
    std::vector<CommandDeclaration> declarations {
        {"useToolCommand", nullptr, nullptr, nullptr, nullptr, {}, WithParameter([this](const QVariant &tool) {
             if (const std::optional<MarkTool> chosen = reader::MarkToolFrom(tool)) {
                 UseTool(*chosen);
             }
         })},
        {"highlightCommand", "pdf.highlight", "pdf.cmd.highlight", nullptr, nullptr, {},
            Async([this] { return MarkupOrToolAsync(MarkTool::Highlight); })},
        {"underlineCommand", "pdf.underline", "pdf.cmd.underline", nullptr, nullptr, {},
            Async([this] { return MarkupOrToolAsync(MarkTool::Underline); })},
        {"strikeOutCommand", "pdf.strikeOut", "pdf.cmd.strikeOut", nullptr, nullptr, {},
            Async([this] { return MarkupOrToolAsync(MarkTool::StrikeOut); })},
        {"duplicateMarkCommand", "pdf.duplicateMark", "pdf.cmd.duplicateMark", nullptr, nullptr, {},
            Async([this] { return Ignoring(DuplicateMarkAsync()); })},
        {"deleteMarkCommand", "pdf.deleteMark", "pdf.cmd.deleteMark", nullptr, nullptr,
            [this] { return HasSelectedItem(); }, Async([this] { return Ignoring(DeleteMarkAsync()); })},
        {"toggleTextBorderCommand", "pdf.textBorder", "pdf.cmd.textBorder", nullptr, nullptr, {},
            Async([this] { return Ignoring(ToggleTextBorderAsync()); })},
        {"fitTextBoxCommand", "pdf.fitTextBox", "pdf.cmd.fitTextBox", nullptr, nullptr, {},
            Async([this] { return Ignoring(FitTextBoxAsync()); })},
    };
    for (const ToolCommand &tool : toolCommands) {
        declarations.push_back({tool.Name, tool.Id, tool.TitleKey, nullptr, nullptr, {},
            Plain([this, chosen = tool.Tool] { UseTool(chosen); })});
    }
    Declare(std::move(declarations));
}

} // namespace lumivelle::marks
