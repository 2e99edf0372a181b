// The reader's form-field design: selecting, creating, changing, moving, resizing, copying and deleting
// fields, and the properties dialog.

#include "app/Forms/FormsController.h"

#include "app/FieldProperties/FieldPropertiesViewModel.h"
#include "app/FieldProperties/FieldPropertiesWindow.h"
#include "app/Marks/MarksController.h"
#include "app/Reader/DocumentContext.h"
#include "app/Reader/FieldDraft.h"
#include "app/Reader/Forms/FieldDesignRules.h"
#include "app/Reader/Forms/FieldValueRules.h"
#include "app/Reader/MarkFrame.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/ToolDialogs/ToolDialogWindow.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"

#include <QScopeGuard>

#include <cmath>

namespace lumivelle::forms {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfFormField;
using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfRect;
using quorin::pdfengine::writing::PdfFieldCreateEdit;
using quorin::pdfengine::writing::PdfFieldDeleteEdit;
using quorin::pdfengine::writing::PdfFieldSpec;
using quorin::pdfengine::writing::PdfFieldType;
using quorin::pdfengine::writing::PdfFieldUpdateEdit;
using quorin::ui::shell::NotificationSeverity;
using reader::PdfPageViewModel;
using reader::PdfTabViewModel;
namespace Rules = reader::FieldDesignRules;

// A click moves the pointer less than this many DIP both ways.
constexpr double clickSlack = 6;
// A changed field keeps its text size.
constexpr double keepFontSize = -1;
// A press this close to the selected field's frame still takes the frame.
constexpr double frameSlack = 3;

// PdfRect is filled in the order left, bottom, right, top, with the larger y at the top as PDF
// counts it.
PdfRect RectOf(const PdfFormField &field)
{
    return PdfRect {field.Left, field.Bottom, field.Right, field.Top};
}

QString ChoiceText(int number)
{
    return Localizer::Current().Format(QStringLiteral("pdf.field.choice"), {number});
}

} // namespace

void FormsController::SetIsEditingFields(bool value)
{
    if (m_isEditingFields == value) {
        return;
    }
    // Set before the calls below, because the boxes that SetHighlightFields rebuilds take their
    // label from this flag.
    m_isEditingFields = value;
    if (value) {
        // pressFieldAt looks for fields only under the Select tool, so design has to start with
        // it.
        m_marks.SetTool(reader::MarkTool::Select);
        SetHighlightFields(true);
        // An open value editor is written and closed, not carried into design. The call only
        // starts that work and does not wait for it.
        commitFieldDraft(false);
    } else if (reader::IsFieldTool(m_marks.Tool())) {
        // A field tool left active would turn the next click meant to fill a field into a new field.
        m_marks.SetTool(reader::MarkTool::Select);
    }
    SelectField(nullptr, std::nullopt);
    Q_EMIT IsEditingFieldsChanged();
    // Needed even after SetHighlightFields, which returns early when highlighting was already on
    // and is not called when design ends. Without it the boxes would keep the labels of the other
    // mode.
    RefreshFieldBoxes();
}

void FormsController::SelectField(PdfPageViewModel *page, std::optional<PdfFormField> field)
{
    // One item is selected at a time: the mark selection goes first.
    if (m_marks.HasSelectedMark()) {
        m_marks.SelectMark(m_marks.MarkPage(), std::nullopt);
    }
    // The old selection goes first, while its page is still known, so its frame is taken off. A
    // null page or an empty field stops here, which is how callers clear the selection.
    DropFieldSelection();
    if (!field || page == nullptr) {
        return;
    }
    // Page and field are both stored before ShowFieldFrame, which draws nothing if either is
    // missing.
    m_fieldPage = page;
    m_selectedField = std::move(field);
    ShowFieldFrame();
    Q_EMIT SelectedFieldChanged();
    RaiseCanExecute();
    // The mark commands are asked again too, since the selected item may now be a field.
    m_marks.RaiseCanExecute();
}

void FormsController::DropFieldSelection()
{
    // Returns only when both halves are absent, so a selection that has lost its page is still
    // cleared and announced.
    if (!m_selectedField && !m_fieldPage) {
        return;
    }
    if (m_fieldPage) {
        m_fieldPage->SetFrame(std::nullopt);
    }
    m_fieldPage = nullptr;
    m_selectedField.reset();
    Q_EMIT SelectedFieldChanged();
    RaiseCanExecute();
    m_marks.RaiseCanExecute();
}

void FormsController::ShowFieldFrame()
{
    if (!m_selectedField || !m_fieldPage) {
        return;
    }
    // FrameOf takes a mark, so the field's rectangle travels in one. It comes from the stored
    // field and not from the frame on screen, which is why calling this again undoes a drag
    // preview.
    PdfMark mark;
    mark.Left = m_selectedField->Left;
    mark.Bottom = m_selectedField->Bottom;
    mark.Right = m_selectedField->Right;
    mark.Top = m_selectedField->Top;
    // A field's frame always has its corner handles.
    reader::MarkFrame frame = m_fieldPage->Owner().FrameOf(*m_fieldPage, mark);
    frame.Resizable = true;
    m_fieldPage->SetFrame(frame);
}

bool FormsController::OnFieldFrame(PdfPageViewModel *page, double x, double y) const
{
    if (!m_selectedField || m_fieldPage != page || page == nullptr || !page->Frame()) {
        return false;
    }
    // Handles are tested first and the body with its slack second. pressFieldAt uses the answer to
    // leave such a press to the canvas.
    return page->Frame()->HandleAt(x, y) >= 0 || page->Frame()->Contains(x, y, frameSlack);
}

QCoro::Task<bool> FormsController::MoveSelectedFieldAsync(double dx, double dy)
{
    // The two distances are summed: 0.4 and 0.5 make 0.9 and save nothing, while 0.6 and 0.6 make
    // 1.2 and move the field.
    if (!m_fieldPage || !m_fieldPage->Frame() || std::abs(dx) + std::abs(dy) < 1) {
        co_return false;
    }
    // The frame was dragged as a preview: the move starts from where the field is.
    ShowFieldFrame();
    // A copy, so the page's own frame stays put until the save. Only the corner shifts; width and
    // height are kept.
    reader::MarkFrame frame = *m_fieldPage->Frame();
    frame.Left += dx;
    frame.Top += dy;
    co_return co_await PlaceSelectedFieldAsync(frame);
}

QCoro::Task<bool> FormsController::SelectFieldAtAsync(PdfPageViewModel *page, double x, double y)
{
    // The page can go away while its fields are read. The guard then turns null and SelectField
    // just clears the selection.
    QPointer guarded(page);
    std::optional<PdfFormField> field = co_await FieldAtAsync(page, x, y);
    const bool found = field.has_value();
    SelectField(guarded, std::move(field));
    co_return found;
}

QCoro::Task<QSet<QString>> FormsController::FieldNamesAsync()
{
    // Being a set, it holds the shared name of a radio group once. A document without a form is
    // not asked at all.
    QSet<QString> names;
    if (!HasForm()) {
        co_return names;
    }
    for (const PdfFormField &field : co_await AllFieldsAsync()) {
        names.insert(field.Name);
    }
    co_return names;
}

QCoro::Task<bool> FormsController::ShowFieldDialogAsync(FieldPropertiesViewModel *model)
{
    QPointer self(this);
    // When m_fieldDialog is set it stands in for the window, and the model is judged in the same
    // way afterwards.
    if (m_fieldDialog) {
        co_await m_fieldDialog(model);
    } else {
        quorin::ui::services::IDialogService &dialogs = m_document.Services().Dialogs();
        co_await FieldPropertiesWindow::ShowAsync(
            tooldialogs::ToolDialogWindow::MainWindowEngine(dialogs), dialogs, model);
    }
    // Both callers make the model a child of this controller, so self has to be tested before
    // Accepted is read: without the controller there is no model either.
    co_return self && model->Accepted();
}

QCoro::Task<QString> FormsController::FreeExportValueAsync(QString group)
{
    // Collects the export values the group already uses, for FreeChoice to pick against. If it
    // offers none, the first choice text is used. The group comes by value because the coroutine
    // goes on after the caller's string may be gone.
    QSet<QString> used;
    for (const PdfFormField &field : co_await AllFieldsAsync()) {
        if (field.Name == group) {
            used.insert(field.ExportValue);
        }
    }
    co_return Rules::FreeChoice(ChoiceText, used).value_or(ChoiceText(1));
}

QCoro::Task<bool> FormsController::CreateFieldAsync(PdfPageViewModel *page, int tool, std::vector<QPointF> points)
{
    // Only a page of the selected tab is accepted, because the names and export values below are
    // read from that tab.
    if (page == nullptr || points.empty() || !m_document.SelectedTab() || &page->Owner() != m_document.SelectedTab()) {
        co_return false;
    }
    QPointer self(this);
    QPointer guarded(page);
    PdfTabViewModel &tab = page->Owner();
    // The page's geometry is awaited before the pointer positions are turned into PDF coordinates.
    co_await tab.EnsureGeometryAsync(page);
    if (!self || !guarded) {
        co_return false;
    }
    const PdfFieldType type = Rules::FieldTypeOf(tool);
    // Only the first and last points count; the path between them does not matter.
    const QPointF start = points.front();
    QPointF end = points.back();
    // From (100, 100) to (104, 103) moves 4 and 3, both under 6, so it is a click and gets the
    // type's standard size. To (104, 110) moves 10 down and is taken as a drag.
    if (std::abs(end.x() - start.x()) < clickSlack && std::abs(end.y() - start.y()) < clickSlack) {
        // The standard size is in points and the pointer in DIP, hence the factor. The clicked
        // point becomes the top-left corner.
        const QSizeF size = Rules::ClickSize(type) * tab.PointsToDip();
        end = start + QPointF(size.width(), size.height());
    }
    const auto a = tab.ToPdf(*page, start.x(), start.y());
    const auto b = tab.ToPdf(*page, end.x(), end.y());
    // Sorted, because a drag can run up or to the left, and because y grows downwards on screen
    // but upwards in PDF.
    PdfRect rect {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
    if (type == PdfFieldType::CheckBox || type == PdfFieldType::RadioButton) {
        // Square, the top-left corner kept.
        const double side = std::min(rect.Width(), rect.Height());
        rect.Bottom = rect.Top - side;
        rect.Right = rect.Left + side;
    }
    // Read while the page is known to exist. The waits below, the dialog above all, can outlast
    // it.
    const int pageIndex = page->Index();
    const QSet<QString> names = co_await FieldNamesAsync();
    if (!self) {
        co_return false;
    }
    // A radio button is offered the group used last, so several in a row join it. Other types get
    // a free name built from the prefix, or the bare prefix if there is none, and the dialog
    // checks that like a typed name.
    const QString prefix = Localizer::Current().Get(Rules::PrefixKey(type));
    const QString proposed = type == PdfFieldType::RadioButton && m_lastRadioGroup
        ? *m_lastRadioGroup
        : Rules::FreeName(prefix, names, 1, 10000).value_or(prefix);
    auto *model = new FieldPropertiesViewModel(type, proposed, names, true, this);
    const auto drop = qScopeGuard([model] { model->deleteLater(); });
    if (type == PdfFieldType::RadioButton) {
        model->SetExportValue(co_await FreeExportValueAsync(proposed));
    } else if (type == PdfFieldType::ComboBox || type == PdfFieldType::ListBox) {
        // CanAccept refuses a choice field without options, so three are filled in to start with.
        model->SetOptionsText(QStringList {ChoiceText(1), ChoiceText(2), ChoiceText(3)}.join(QLatin1Char('\n')));
    }
    if (!self || !co_await ShowFieldDialogAsync(model)) {
        co_return false;
    }
    if (type == PdfFieldType::RadioButton) {
        // Trimmed as ToSpec trims it, so the next button is offered exactly the name that was
        // written. It is remembered once the dialog is accepted, whether or not the save then
        // works.
        m_lastRadioGroup = model->Name().trimmed();
    }
    co_return co_await SaveFieldEditsAsync({PdfFieldCreateEdit {model->ToSpec(pageIndex, rect, QString())}});
}

QCoro::Task<> FormsController::FieldPropertiesAsync()
{
    if (!m_selectedField || !m_fieldPage) {
        co_return;
    }
    QPointer self(this);
    // A copy, because the selection can change or be cleared while the dialog is open.
    const PdfFormField field = *m_selectedField;
    const QSet<QString> names = co_await FieldNamesAsync();
    if (!self) {
        co_return;
    }
    auto *model = new FieldPropertiesViewModel(field.Type, field.Name, names, false, this);
    const auto drop = qScopeGuard([model] { model->deleteLater(); });
    model->LoadFrom(field);
    // The page and rectangle are the field's own, so the dialog changes settings and never the
    // position.
    if (co_await ShowFieldDialogAsync(model)) {
        (void)co_await SaveFieldAsync(field, model->ToSpec(field.Page, RectOf(field), QString()));
    }
}

QCoro::Task<> FormsController::ReselectFieldAsync(int page, std::function<bool(const PdfFormField &)> match, bool last)
{
    if (!m_document.SelectedTab() || page < 0 || page >= m_document.SelectedTab()->PageCount()) {
        co_return;
    }
    QPointer self(this);
    // The page is looked up by number in the tab selected now, because a saved change can replace
    // the tab and its page objects.
    QPointer<PdfPageViewModel> sheet(m_document.SelectedTab()->Pages().at(size_t(page)));
    const std::vector<PdfFormField> fields = co_await FieldsOfAsync(sheet);
    if (!self || !sheet) {
        co_return;
    }
    // Takes the first match, or the last one when asked. With no match the empty result clears the
    // selection.
    std::optional<PdfFormField> found;
    for (const PdfFormField &field : fields) {
        if (match(field)) {
            found = field;
            if (!last) {
                break;
            }
        }
    }
    SelectField(sheet, found);
}

QCoro::Task<bool> FormsController::SaveFieldAsync(PdfFormField field, PdfFieldSpec spec)
{
    QPointer self(this);
    const bool applied
        = co_await SaveFieldEditsAsync({PdfFieldUpdateEdit {field.Page, field.AnnotIndex, std::move(spec)}});
    // The widget is found again by its index on the same page, which relies on an update leaving
    // that index alone.
    if (applied && self) {
        const int widget = field.AnnotIndex;
        co_await ReselectFieldAsync(
            field.Page, [widget](const PdfFormField &candidate) { return candidate.AnnotIndex == widget; }, false);
    }
    co_return applied;
}

QCoro::Task<bool> FormsController::PlaceSelectedFieldAsync(reader::MarkFrame frame)
{
    if (!m_selectedField || !m_fieldPage) {
        co_return false;
    }
    PdfTabViewModel &tab = m_fieldPage->Owner();
    // The frame is in screen units from its top-left corner. Two opposite corners are converted
    // and then sorted, since the vertical axis turns over.
    const auto a = tab.ToPdf(*m_fieldPage, frame.Left, frame.Top);
    const auto b = tab.ToPdf(*m_fieldPage, frame.Left + frame.Width, frame.Top + frame.Height);
    const PdfRect rect {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
    const PdfFormField field = *m_selectedField;
    co_return co_await SaveFieldAsync(field, Rules::SpecOf(field, rect, keepFontSize));
}

QCoro::Task<> FormsController::FillSelectedFieldAsync()
{
    if (!m_selectedField || !m_fieldPage) {
        co_return;
    }
    // Copied first, because the next line resets m_selectedField.
    const PdfFormField field = *m_selectedField;
    SelectField(nullptr, std::nullopt);
    (void)co_await ActivateFieldAsync(field);
}

QCoro::Task<> FormsController::ResizeFieldAsync()
{
    if (!m_selectedField) {
        co_return;
    }
    QPointer self(this);
    const PdfFormField field = *m_selectedField;
    const Localizer &texts = Localizer::Current();
    const std::optional<QString> answer
        = co_await m_document.Services().Dialogs().PromptAsync(texts.Get(QStringLiteral("pdf.field.size.title")),
            texts.Format(QStringLiteral("pdf.field.size.message"), {reader::FieldValueRules::FieldLabel(field)}),
            Rules::SizeText(field.Right - field.Left, field.Top - field.Bottom));
    // A cancelled prompt ends quietly, while an answer that cannot be read as a size gets a
    // warning and leaves the field alone.
    if (!self || !answer) {
        co_return;
    }
    const std::optional<QSizeF> size = Rules::TryParseSize(*answer);
    if (!size) {
        NotifyForm(NotificationSeverity::Warning, texts.Get(QStringLiteral("pdf.field.size.title")),
            texts.Get(QStringLiteral("pdf.field.size.invalid")));
        co_return;
    }
    (void)co_await ResizeSelectedFieldAsync(size->width(), size->height());
}

QCoro::Task<bool> FormsController::ResizeSelectedFieldAsync(double width, double height)
{
    if (!m_selectedField || !m_fieldPage) {
        co_return false;
    }
    const PdfFormField field = *m_selectedField;
    // The top-left corner stays. A field with Left 100 and Top 700 made 120 by 20 becomes left
    // 100, bottom 680, right 220, top 700.
    const PdfRect rect {field.Left, field.Top - height, field.Left + width, field.Top};
    co_return co_await SaveFieldAsync(field, Rules::SpecOf(field, rect, keepFontSize));
}

QCoro::Task<> FormsController::DuplicateFieldAsync()
{
    if (!m_selectedField || !m_fieldPage) {
        co_return;
    }
    QPointer self(this);
    const PdfFormField field = *m_selectedField;
    const PdfRect rect = Rules::CopyRect(field);
    const QSet<QString> names = co_await FieldNamesAsync();
    if (!self) {
        co_return;
    }
    // The text size is 0, which fits the text to the field, where a move or resize passes
    // keepFontSize.
    PdfFieldSpec spec = Rules::SpecOf(field, rect, 0);
    if (field.Type == PdfFieldType::RadioButton) {
        // A copied radio button keeps its name, which puts it in the same group, and needs an
        // export value of its own there. Other types need a new name, and nothing is copied when
        // CopyName finds none.
        spec.ExportValue = co_await FreeExportValueAsync(field.Name);
    } else if (const std::optional<QString> name = Rules::CopyName(field.Name, names)) {
        spec.Name = *name;
    } else {
        co_return;
    }
    if (!self) {
        co_return;
    }
    // Kept apart because spec is moved into the edit on the next line.
    const QString copyName = spec.Name;
    if (co_await SaveFieldEditsAsync({PdfFieldCreateEdit {std::move(spec)}}) && self) {
        // The new widget's index is not known here, so it is found by name and place. Radio copies
        // share their name with the original, which makes the position count; the tolerance of 1
        // allows for coordinates rounded in the file. Of several matches the last is taken.
        co_await ReselectFieldAsync(
            field.Page,
            [copyName, rect](const PdfFormField &candidate) {
                return candidate.Name == copyName && std::abs(candidate.Left - rect.Left) <= 1
                    && std::abs(candidate.Bottom - rect.Bottom) <= 1;
            },
            true);
    }
}

QCoro::Task<bool> FormsController::DeleteSelectedFieldAsync()
{
    if (!m_selectedField) {
        co_return false;
    }
    // Page and index are copied out before the save. Nothing is selected again afterwards, unlike
    // after a move or resize.
    const PdfFormField field = *m_selectedField;
    co_return co_await SaveFieldEditsAsync({PdfFieldDeleteEdit {field.Page, field.AnnotIndex}});
}

} // namespace lumivelle::forms
