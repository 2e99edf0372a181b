// The reader's form filling: field boxes, the value editor and its Tab order, fill, clear, flatten, and
// form-data files.

#include "app/Forms/FormsController.h"

#include "app/Marks/MarksController.h"
#include "app/Reader/DocumentContext.h"
#include "app/Reader/Editing/EditFailures.h"
#include "app/Reader/FieldBox.h"
#include "app/Reader/FieldDraft.h"
#include "app/Reader/Forms/FieldValueRules.h"
#include "app/Reader/Forms/FormDataFile.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/PdfException.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/core/Errors.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/filesystem/AtomicFileWriter.h"
#include "platform/localization/Localizer.h"
#include "ui/SafetyNet.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/ShellViewModel.h"

#include <QFileInfo>

#include <numeric>

namespace lumivelle::forms {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfException;
using quorin::pdfengine::PdfFieldValueEdit;
using quorin::pdfengine::PdfFlattenEdit;
using quorin::pdfengine::PdfFormField;
using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfPageEdit;
using quorin::pdfengine::worker::PdfWorkerException;
using quorin::pdfengine::writing::PdfFieldType;
using quorin::ui::commands::Async;
using quorin::ui::commands::Plain;
using quorin::ui::shell::NotificationSeverity;
using reader::PdfPageViewModel;
using reader::PdfTabViewModel;

PdfMark MarkOver(const PdfFormField &field)
{
    // FrameOf works on marks, so the field's rectangle is wrapped in one to place its box or its
    // editor.
    PdfMark mark;
    mark.Page = field.Page;
    mark.Left = field.Left;
    mark.Bottom = field.Bottom;
    mark.Right = field.Right;
    mark.Top = field.Top;
    return mark;
}

// A widget shows no value of its own when it is a signature field, or an empty text or choice field.
bool ShowsNoValue(const PdfFormField &field)
{
    // A check box or radio button shows its state even when it is off, so it never needs a label
    // in place of a value.
    if (field.IsToggle()) {
        return false;
    }
    // Value and Selected must both be empty, as either one can carry what a choice field shows.
    return field.Type == PdfFieldType::Signature || (field.Value.isEmpty() && field.Selected.empty());
}

bool Contains(const PdfFormField &field, const quorin::pdfengine::PdfPoint &point)
{
    // The edges count as inside. The point is in PDF coordinates, where Top is the larger y.
    return point.X >= field.Left && point.X <= field.Right && point.Y >= field.Bottom && point.Y <= field.Top;
}

std::optional<PdfFormField> LastFieldAt(
    const std::vector<PdfFormField> &fields, const quorin::pdfengine::PdfPoint &point)
{
    // Searched from the back, so where two fields overlap the later one in the list wins. Push
    // buttons are passed over, and a press on one can reach a field that it covers.
    for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
        if (field->Type != PdfFieldType::PushButton && Contains(*field, point)) {
            return *field;
        }
    }
    return std::nullopt;
}

std::vector<PdfPageEdit> AsPageEdits(std::vector<PdfFieldValueEdit> edits)
{
    // Each value edit becomes the wider page edit type as the new vector is built; moving spares
    // copying its strings.
    return {std::make_move_iterator(edits.begin()), std::make_move_iterator(edits.end())};
}

} // namespace

// State and commands.

FormsController::FormsController(reader::DocumentContext &document, marks::MarksController &marks, QObject *parent)
    : FeatureController(this, parent)
    , m_document(document)
    , m_marks(marks)
{
    DeclareCommands();
    // A flattened document needs a selected tab.
    connect(&m_document, &reader::DocumentContext::SelectedTabChanged, this, [this] { RaiseCanExecute(); });
    using Change = reader::SelectableItems::Change;
    // Lets the shared selection handling work on a field as it does on other items. An empty
    // Change means the item or tool is not this controller's. One that holds a task means the
    // request was taken, even if the task later yields false. That choice is made at the call,
    // before the task has finished.
    m_document.AddSelectables({
        [this] { return HasSelectedField(); },
        [this] { DropFieldSelection(); },
        [this] { ShowFieldFrame(); },
        [this](double dx, double dy) -> Change {
            return m_selectedField ? Change(MoveSelectedFieldAsync(dx, dy)) : std::nullopt;
        },
        [this](reader::MarkFrame frame) -> Change {
            return m_selectedField ? Change(PlaceSelectedFieldAsync(frame)) : std::nullopt;
        },
        [this]() -> Change { return m_selectedField ? Change(DeleteSelectedFieldAsync()) : std::nullopt; },
        [this](PdfPageViewModel *page, reader::MarkTool tool, std::vector<QPointF> points) -> Change {
            // Only field tools are answered here; any other tool gets an empty Change.
            return reader::IsFieldTool(tool) ? Change(CreateFieldAsync(page, static_cast<int>(tool), std::move(points)))
                                             : std::nullopt;
        },
    });
}

void FormsController::DeclareCommands()
{
    // The conditions read live state and announce nothing themselves. Code that changes the form,
    // the tab or the field selection must therefore call RaiseCanExecute, or the commands keep
    // their old state.
    const auto hasForm = [this] { return HasForm(); };
    const auto fieldSelected = [this] { return HasSelectedField(); };
    Declare({
        {"exportFormDataCommand", "pdf.exportFormData", "pdf.cmd.exportFormData", nullptr, nullptr, hasForm,
            Async([this] { return ExportFormDataAsync(); })},
        {"importFormDataCommand", "pdf.importFormData", "pdf.cmd.importFormData", nullptr, nullptr, hasForm,
            Async([this] { return ImportFormDataAsync(); })},
        {"clearFormCommand", "pdf.clearForm", "pdf.cmd.clearForm", nullptr, nullptr, hasForm,
            Async([this] { return ClearFormAsync(); })},
        {"flattenCommand", "pdf.flatten", "pdf.cmd.flatten", nullptr, nullptr,
            [this] { return m_document.SelectedTab() != nullptr; }, Async([this] { return FlattenAsync(); })},
        {"cancelFieldDraftCommand", "pdf.discardField", "pdf.cmd.discardField", nullptr, nullptr, {},
            Plain([this] { CancelFieldDraft(); })},
        {"fieldPropertiesCommand", "pdf.fieldProperties", "pdf.cmd.fieldProperties", nullptr, nullptr, fieldSelected,
            Async([this] { return FieldPropertiesAsync(); })},
        {"fillSelectedFieldCommand", "pdf.fillField", "pdf.cmd.fillField", nullptr, nullptr, fieldSelected,
            Async([this] { return FillSelectedFieldAsync(); })},
        {"resizeFieldCommand", "pdf.resizeField", "pdf.cmd.resizeField", nullptr, nullptr, fieldSelected,
            Async([this] { return ResizeFieldAsync(); })},
        {"duplicateFieldCommand", "pdf.duplicateField", "pdf.cmd.duplicateField", nullptr, nullptr, fieldSelected,
            Async([this] { return DuplicateFieldAsync(); })},
        {"toggleFieldHighlightCommand", "pdf.showFields", "pdf.cmd.showFields", nullptr, nullptr, {},
            Plain([this] { SetHighlightFields(!HighlightFields()); })},
        {"toggleFieldDesignCommand", "pdf.editFields", "pdf.cmd.editFields", nullptr, nullptr, {},
            Plain([this] { SetIsEditingFields(!IsEditingFields()); })},
    });
}

void FormsController::SetHighlightFields(bool value)
{
    if (m_highlightFields == value) {
        return;
    }
    m_highlightFields = value;
    Q_EMIT HighlightFieldsChanged();
    // Also needed when turning off, since ShowFieldBoxes then empties the list of each page that
    // has its fields.
    RefreshFieldBoxes();
}

bool FormsController::HasForm() const
{
    return m_document.SelectedTab() && m_document.SelectedTab()->HasForm();
}

void FormsController::RaiseFormState()
{
    if (m_fieldDraft != nullptr) {
        // A change replaced the tab: the editor moves to the new tab's page. Another document selected
        // drops it, since its field is not in that document.
        if (!m_document.SelectedTab() || m_document.SelectedTab()->Path() != m_fieldDraftDocument) {
            SetFieldDraft(nullptr);
        } else {
            // The draft is the same object, but FieldDraftPage now finds another page for it, so
            // listeners have to read it again.
            Q_EMIT FieldDraftChanged();
        }
    }
    Q_EMIT HasFormChanged();
    RaiseCanExecute();
}

void FormsController::NotifyForm(NotificationSeverity severity, const QString &title, const QString &message) const
{
    // Without a shell the message is dropped; callers need not check.
    if (m_document.Services().Shell() != nullptr) {
        m_document.Services().Shell()->Notify(severity, title, message);
    }
}

// Reading fields and their boxes.

QCoro::Task<std::vector<PdfFormField>> FormsController::FieldsOfAsync(PdfPageViewModel *page)
{
    // The page keeps its fields once read, and later calls end here without asking the document.
    // The page must not be null.
    if (page->Fields()) {
        co_return *page->Fields();
    }
    PdfTabViewModel &tab = page->Owner();
    if (!tab.HasForm()) {
        // An empty list means the fields were read and there are none. Left unset, it would mean
        // they are still to be read.
        page->SetFields(std::vector<PdfFormField> {});
        co_return std::vector<PdfFormField> {};
    }
    QPointer self(this);
    QPointer guarded(page);
    // Held for the length of the wait, so the document stays usable here even if the tab is closed
    // meanwhile.
    const auto document = tab.SharedDocument();
    std::vector<PdfFormField> fields;
    try {
        co_await tab.EnsureGeometryAsync(page);
        fields = co_await document->GetFormFieldsAsync(page->Index());
    } catch (const PdfException &) {
        // Kept empty: the page is not asked again until its tab is replaced.
    } catch (const PdfWorkerException &) {
    } catch (const quorin::core::FormatException &) {
    } catch (const quorin::core::InvalidDataException &) {
    }
    // With the page gone there is nowhere to keep the result, so it is returned as it is.
    if (!self || !guarded) {
        co_return fields;
    }
    // Two calls can be reading the same page at once. The first to finish stores its list, and the
    // later one returns that list and leaves it in place.
    if (!guarded->Fields()) {
        guarded->SetFields(fields);
        ShowFieldBoxes(guarded);
    }
    co_return *guarded->Fields();
}

QCoro::Task<std::vector<PdfFormField>> FormsController::AllFieldsAsync()
{
    if (!m_document.SelectedTab()) {
        co_return std::vector<PdfFormField> {};
    }
    // Asks for the fields of the whole document instead of one page. Nothing is kept and nothing
    // caught: each call reads again, and a failure reaches the caller, unlike in FieldsOfAsync.
    const auto document = m_document.SelectedTab()->SharedDocument();
    co_return co_await document->GetFormFieldsAsync(std::nullopt);
}

void FormsController::ShowFieldBoxes(PdfPageViewModel *page)
{
    // Stays empty when highlighting is off or the fields are not read yet, and the Reset at the
    // end then removes the old boxes.
    std::vector<reader::FieldBox> boxes;
    if (m_highlightFields && page->Fields()) {
        for (const PdfFormField &field : *page->Fields()) {
            // Push buttons get no box, in line with LastFieldAt, which never finds them.
            if (field.Type == PdfFieldType::PushButton) {
                continue;
            }
            const reader::MarkFrame frame = page->Owner().FrameOf(*page, MarkOver(field));
            // Design shows each field's name. Otherwise only a field with nothing to show gets a
            // label: a text field holding "Ann" has none, and gets one once it is emptied.
            const QString label = m_isEditingFields ? field.Name
                : ShowsNoValue(field)               ? reader::FieldValueRules::FieldLabel(field)
                                                    : QString();
            boxes.push_back(reader::FieldBox {frame.Left, frame.Top, frame.Width, frame.Height, field.Required,
                field.ReadOnly, label, m_isEditingFields});
        }
    }
    page->FieldBoxes().Reset(boxes);
}

void FormsController::RefreshFieldBoxes()
{
    if (!m_document.SelectedTab()) {
        return;
    }
    for (PdfPageViewModel *page : m_document.SelectedTab()->Pages()) {
        // Pages not read yet are skipped; they get their boxes when FieldsOfAsync reads them.
        if (page->Fields()) {
            ShowFieldBoxes(page);
        }
    }
}

void FormsController::loadFields(PdfPageViewModel *page)
{
    if (page == nullptr || !page->Owner().HasForm()) {
        return;
    }
    if (page->Fields()) {
        // The sheet changed its size (a zoom or a turn): the boxes follow from the kept fields.
        ShowFieldBoxes(page);
        return;
    }
    // The lambda captures nothing and takes guarded pointers as parameters. A coroutine keeps its
    // parameters in its own frame, whereas captures would die with the lambda object at the end of
    // this statement.
    quorin::ui::StartAndReport(
        [](QPointer<FormsController> self, QPointer<PdfPageViewModel> page) -> QCoro::Task<> {
            if (self && page) {
                (void)co_await self->FieldsOfAsync(page);
            }
        }(this, page),
        QStringLiteral("reading form fields"));
}

QCoro::Task<std::optional<PdfFormField>> FormsController::FieldAtAsync(PdfPageViewModel *page, double x, double y)
{
    // Unlike pressFieldAt, this waits for fields that are not read yet, so the page can be gone by
    // the time they arrive.
    QPointer guarded(page);
    const std::vector<PdfFormField> fields = co_await FieldsOfAsync(page);
    if (fields.empty() || !guarded) {
        co_return std::nullopt;
    }
    co_return LastFieldAt(fields, guarded->Owner().ToPdf(*guarded, x, y));
}

bool FormsController::pressFieldAt(PdfPageViewModel *page, double x, double y)
{
    // Comes before the tests below, so a press anywhere, on a field or off it, writes the open
    // editor's value. True from this method means the press was used up here; false leaves it to
    // the canvas.
    if (m_fieldDraft != nullptr) {
        commitFieldDraft(false);
    }
    // Fields that are not read yet cannot be hit, because this answer must be given at once.
    if (page == nullptr || m_marks.Tool() != reader::MarkTool::Select || !page->Owner().HasForm() || !page->Fields()) {
        return false;
    }
    if (OnFieldFrame(page, x, y)) {
        // The selected field's frame: the canvas moves or resizes it.
        return false;
    }
    std::optional<PdfFormField> field = LastFieldAt(*page->Fields(), page->Owner().ToPdf(*page, x, y));
    if (m_isEditingFields) {
        // Design selects, and the canvas then drags the new frame (or selects a mark off the fields).
        SelectField(page, field);
        return false;
    }
    if (HasSelectedField()) {
        // A field selected for the menu lets go at a press elsewhere.
        SelectField(nullptr, std::nullopt);
    }
    if (!field) {
        return false;
    }
    // The field is handed over by value, as the page's list can be replaced while the task runs.
    // Here too the coroutine gets its data as parameters and not as captures.
    quorin::ui::StartAndReport(
        [](QPointer<FormsController> self, PdfFormField field) -> QCoro::Task<> {
            if (self) {
                (void)co_await self->ActivateFieldAsync(std::move(field));
            }
        }(this, std::move(*field)),
        QStringLiteral("filling a form field"));
    return true;
}

bool FormsController::selectFieldForMenu(PdfPageViewModel *page, double x, double y)
{
    std::optional<PdfFormField> field;
    if (page != nullptr && page->Owner().HasForm() && page->Fields()) {
        field = LastFieldAt(*page->Fields(), page->Owner().ToPdf(*page, x, y));
    }
    // An open editor is written only when the menu is for a field; otherwise it stays open.
    if (field && m_fieldDraft != nullptr) {
        commitFieldDraft(false);
    }
    const bool found = field.has_value();
    // An empty field clears the selection, so a menu opened off the fields leaves none selected.
    SelectField(page, std::move(field));
    return found;
}

// Filling.

PdfPageViewModel *FormsController::PageOfField(const PdfFormField &field) const
{
    // An empty document has to leave here, since clamp needs an upper bound that is not below the
    // lower one.
    if (!m_document.SelectedTab() || m_document.SelectedTab()->PageCount() == 0) {
        return nullptr;
    }
    // A page number beyond the end falls to the last page: page 7 in a document of 5 pages gives
    // index 4.
    const int index = std::clamp(field.Page, 0, m_document.SelectedTab()->PageCount() - 1);
    return m_document.SelectedTab()->Pages().at(size_t(index));
}

QCoro::Task<bool> FormsController::ActivateFieldAsync(PdfFormField field)
{
    const Localizer &texts = Localizer::Current();
    // True means the field was dealt with, if only by a message. False is left for a type that
    // cannot be filled here, a missing page or a controller that is gone.
    if (field.ReadOnly) {
        NotifyForm(NotificationSeverity::Info, texts.Get(QStringLiteral("pdf.form.readOnly.title")),
            texts.Format(QStringLiteral("pdf.form.readOnly"), {reader::FieldValueRules::FieldLabel(field)}));
        co_return true;
    }
    QPointer self(this);
    // There is one editor at a time, so the open one is written first. Whether it has closed is
    // then read from m_fieldDraft.
    co_await CommitFieldDraftAsync(false);
    if (!self) {
        co_return false;
    }
    if (m_fieldDraft != nullptr) {
        // The open editor's value could not be written: it stays open, with its reason, rather than
        // give way to another field.
        co_return true;
    }
    switch (field.Type) {
    case PdfFieldType::CheckBox: {
        // Only the checked state is filled in, as the opposite of the present one; the two
        // optional parts around it stay empty.
        PdfFieldValueEdit edit {field.Page, field.AnnotIndex, std::nullopt, !field.Checked, std::nullopt};
        (void)co_await FillAsync({edit});
        co_return true;
    }
    case PdfFieldType::RadioButton:
        // A click never turns a radio button off: another button of its group does.
        if (!field.Checked) {
            PdfFieldValueEdit edit {field.Page, field.AnnotIndex, std::nullopt, true, std::nullopt};
            (void)co_await FillAsync({edit});
        }
        co_return true;
    case PdfFieldType::Signature:
        NotifyForm(NotificationSeverity::Info, texts.Get(QStringLiteral("pdf.form.signature.title")),
            texts.Get(QStringLiteral("pdf.form.signature")));
        co_return true;
    case PdfFieldType::ComboBox:
    case PdfFieldType::ListBox:
    case PdfFieldType::Text: {
        PdfPageViewModel *page = PageOfField(field);
        if (page == nullptr) {
            co_return false;
        }
        // Worked out before the draft is made, because field is moved into the draft below.
        const reader::MarkFrame frame = m_document.SelectedTab()->FrameOf(*page, MarkOver(field));
        const QRectF box(frame.Left, frame.Top, frame.Width, frame.Height);
        // RaiseFormState compares this path to tell a reloaded document from another one, so it is
        // set before the draft is announced.
        m_fieldDraftDocument = m_document.SelectedTab()->Path();
        SetFieldDraft(new reader::FieldDraft(page->Index(), std::move(field), box, this));
        co_return true;
    }
    // Push buttons end here, along with types not listed above.
    default:
        co_return false;
    }
}

PdfPageViewModel *FormsController::FieldDraftPage() const
{
    // Looked up at each call and not stored, so after a change has replaced the tab it gives the
    // new tab's page.
    return m_fieldDraft == nullptr ? nullptr : PageOfField(m_fieldDraft->Field());
}

void FormsController::SetFieldDraft(reader::FieldDraft *draft)
{
    if (m_fieldDraft == draft) {
        return;
    }
    // The member is switched before the signal, so listeners already see the new draft, or none.
    // The old one is deleted later through the event loop, because code using it may still be
    // running.
    reader::FieldDraft *old = m_fieldDraft;
    m_fieldDraft = draft;
    // A reason shown for the previous draft must not appear beside the new one.
    SetFieldDraftProblem({});
    Q_EMIT FieldDraftChanged();
    if (old != nullptr) {
        old->deleteLater();
    }
}

void FormsController::SetFieldDraftProblem(const QString &value)
{
    if (m_fieldDraftProblem == value) {
        return;
    }
    m_fieldDraftProblem = value;
    Q_EMIT FieldDraftProblemChanged();
}

QCoro::Task<> FormsController::CommitFieldDraftAsync(bool next)
{
    if (m_fieldDraft == nullptr) {
        co_return;
    }
    // Everything needed after the wait is guarded or copied here. While the value is being saved
    // the draft can be dropped or replaced, and the controller can go away.
    QPointer self(this);
    QPointer<reader::FieldDraft> draft(m_fieldDraft);
    const PdfFormField field = draft->Field();
    // No edit means there is nothing to write; the save is skipped and the editor simply closes.
    const std::optional<PdfFieldValueEdit> edit
        = reader::FieldValueRules::CommitEdit(field, draft->Text(), draft->OptionIndex());
    // The editor stays open until its value is in the document: a refused or failed change leaves the
    // typed value where the user can try again or drop it.
    if (edit && !co_await FillAsync({*edit})) {
        // The reason is shown only if this same draft is still the open one.
        if (self && draft && m_fieldDraft == draft) {
            SetFieldDraftProblem(Localizer::Current().Get(QStringLiteral("pdf.form.notFilled")));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    // A draft opened during the save must not be closed by the end of this one.
    if (m_fieldDraft == draft) {
        SetFieldDraft(nullptr);
    }
    // Goes on from the copied field, since the draft has been let go by now.
    if (next) {
        co_await OpenNextFieldAsync(field);
    }
}

void FormsController::commitFieldDraft(bool next)
{
    // Starts the work and returns without waiting for the save, so a caller cannot count on the
    // editor being closed afterwards.
    quorin::ui::StartAndReport(CommitFieldDraftAsync(next), QStringLiteral("writing a form field"));
}

void FormsController::CancelFieldDraft()
{
    // The typed value is dropped and the document is not touched.
    SetFieldDraft(nullptr);
}

QCoro::Task<> FormsController::OpenNextFieldAsync(PdfFormField current)
{
    QPointer self(this);
    QPointer<PdfTabViewModel> tab(m_document.SelectedTab());
    if (!tab) {
        co_return;
    }
    // Looks from the current field's page to the last one and does not wrap round to the start.
    // Reading a page can wait, so the tab is tested again on each turn.
    for (int index = std::max(0, current.Page); tab && index < tab->PageCount(); ++index) {
        const std::vector<PdfFormField> fields
            = reader::FieldValueRules::TabOrder(co_await FieldsOfAsync(tab->Pages().at(size_t(index))));
        if (!self || !tab) {
            co_return;
        }
        auto start = fields.begin();
        // On the field's own page the search begins just after it in Tab order, or at the first
        // field if it is no longer there. Later pages begin at their first field.
        if (index == current.Page) {
            const auto at = std::find_if(fields.begin(), fields.end(),
                [&current](const PdfFormField &field) { return field.AnnotIndex == current.AnnotIndex; });
            start = at == fields.end() ? fields.begin() : std::next(at);
        }
        // A page with nothing left to open falls through to the next one.
        if (start != fields.end()) {
            // GoToPage counts pages from 1, the index from 0.
            tab->GoToPage(index + 1);
            (void)co_await ActivateFieldAsync(*start);
            co_return;
        }
    }
}

QCoro::Task<bool> FormsController::FillAsync(std::vector<PdfFieldValueEdit> edits)
{
    co_return co_await SaveFieldEditsAsync(AsPageEdits(std::move(edits)));
}

QCoro::Task<bool> FormsController::SaveFieldEditsAsync(std::vector<PdfPageEdit> edits)
{
    // Read before the edits are moved away. The first edit's first page goes along with the save,
    // or page 0 if there is none.
    const std::vector<int> pages = edits.empty() ? std::vector<int> {} : quorin::pdfengine::Pages(edits.front());
    const int page = pages.empty() ? 0 : pages.front();
    // Form changes are saved through the marks controller, so filling, design, clearing and
    // flattening share one way into the document. False means the change was not applied.
    co_return co_await m_marks.SaveMarksAsync(std::move(edits), page, std::nullopt);
}

// Form-data files.

QCoro::Task<> FormsController::ExportFormDataAsync()
{
    if (!m_document.SelectedTab()) {
        co_return;
    }
    QPointer self(this);
    const Localizer &texts = Localizer::Current();
    // Taken before the file dialog opens, as the selected tab can change while it is up.
    const QString documentName = QFileInfo(m_document.SelectedTab()->Path()).fileName();
    const QString suggested
        = QFileInfo(m_document.SelectedTab()->Path()).completeBaseName() + QStringLiteral("-data.json");
    const std::optional<QString> path = co_await m_document.Services().Dialogs().SaveFileAsync(
        texts.Get(QStringLiteral("pdf.form.export")), suggested,
        std::vector<quorin::ui::services::FileFilter> {{QStringLiteral("JSON"), {QStringLiteral("*.json")}},
            {QStringLiteral("XFDF"), {QStringLiteral("*.xfdf")}}});
    if (!self || !path) {
        co_return;
    }
    const reader::FormDataValues values = reader::FieldValueRules::FormValues(co_await AllFieldsAsync());
    // The ending of the chosen name decides the format, not the filter picked in the dialog:
    // "a.XFDF" is written as XFDF, and any other ending as JSON.
    const QByteArray bytes = path->endsWith(QStringLiteral(".xfdf"), Qt::CaseInsensitive)
        ? reader::FormDataFile::ToXfdf(values, documentName)
        : reader::FormDataFile::ToJson(values);
    try {
        // The write runs on a pool thread to keep the UI free, and gets its own copies of the path
        // and bytes.
        co_await quorin::core::RunOnPool(
            [path = *path, bytes] { quorin::core::filesystem::AtomicFileWriter::WriteAllBytes(path, bytes, true); });
    } catch (...) {
        // A full disk or a refused folder is the user's to read, like any failed save.
        if (self) {
            // A failure that EditFailures has no message for is thrown again from here and not
            // hidden.
            NotifyForm(NotificationSeverity::Error,
                texts.Format(QStringLiteral("pdf.org.saveFailed"), {QFileInfo(*path).fileName()}),
                reader::EditFailures::MessageOrRethrow(std::current_exception()));
        }
        co_return;
    }
    // The shell is tested here because NotifySaved is called directly and not through NotifyForm.
    if (self && m_document.Services().Shell() != nullptr) {
        m_document.Services().Shell()->NotifySaved(
            texts.Format(QStringLiteral("pdf.form.exported"), {values.Size()}), *path);
    }
}

QCoro::Task<> FormsController::ImportFormDataAsync()
{
    QPointer self(this);
    const QStringList files = co_await m_document.Services().Dialogs().OpenFilesAsync(
        Localizer::Current().Get(QStringLiteral("pdf.form.import")), false,
        std::vector<quorin::ui::services::FileFilter> {{Localizer::Current().Get(QStringLiteral("pdf.form.dataFiles")),
            {QStringLiteral("*.json"), QStringLiteral("*.xfdf"), QStringLiteral("*.xml")}}});
    // An empty list means nothing was picked. Only the first file is read.
    if (self && !files.isEmpty()) {
        co_await ImportFormDataFromAsync(files.first());
    }
}

QCoro::Task<> FormsController::ImportFormDataFromAsync(QString path)
{
    QPointer self(this);
    const Localizer &texts = Localizer::Current();
    std::optional<QString> failure;
    try {
        // The file is read before the document is asked for its fields, so a malformed one ends
        // here with nothing changed.
        const reader::FormDataValues values = co_await reader::FormDataFile::ReadAsync(path);
        if (!self) {
            co_return;
        }
        std::vector<PdfFieldValueEdit> edits = reader::FieldValueRules::EditsFor(co_await AllFieldsAsync(), values);
        if (!self) {
            co_return;
        }
        // Not treated as an error: the file could be read, but it gave nothing to write into this
        // form.
        if (edits.empty()) {
            NotifyForm(NotificationSeverity::Info, texts.Get(QStringLiteral("pdf.form.importNothing.title")),
                texts.Get(QStringLiteral("pdf.form.importNothing")));
            co_return;
        }
        // Counted before the edits are moved into FillAsync. The number reported is that of the
        // edits made, which can differ from the number of values in the file.
        const qsizetype count = qsizetype(edits.size());
        if (co_await FillAsync(std::move(edits)) && self) {
            NotifyForm(NotificationSeverity::Success, texts.Format(QStringLiteral("pdf.form.imported"), {count}), path);
        }
    } catch (const quorin::core::FormatException &error) {
        // Malformed JSON or XML, a document that is not one object, a field named twice.
        failure = error.Message();
    } catch (const quorin::core::InvalidDataException &error) {
        failure = error.Message();
    } catch (const quorin::core::IOException &error) {
        failure = error.Message();
    } catch (const quorin::core::UnauthorizedAccessException &error) {
        failure = error.Message();
    }
    // The failures caught above are reported in this one place, and only while the controller
    // still exists. Other kinds of exception go on to the caller.
    if (failure && self) {
        NotifyForm(NotificationSeverity::Error, texts.Get(QStringLiteral("pdf.form.importFailed")), *failure);
    }
}

QCoro::Task<> FormsController::ClearFormAsync()
{
    QPointer self(this);
    // The clearing edits go out together as one save. With no tab open the field list is empty.
    std::vector<PdfFieldValueEdit> edits = reader::FieldValueRules::ClearEdits(co_await AllFieldsAsync());
    if (self && !edits.empty()) {
        (void)co_await FillAsync(std::move(edits));
    }
}

QCoro::Task<> FormsController::FlattenAsync()
{
    if (!m_document.SelectedTab()) {
        co_return;
    }
    QPointer self(this);
    const Localizer &texts = Localizer::Current();
    const bool confirmed = co_await m_document.Services().Dialogs().ConfirmAsync(
        texts.Get(QStringLiteral("pdf.form.flatten.title")), texts.Get(QStringLiteral("pdf.form.flatten.message")),
        texts.Get(QStringLiteral("pdf.form.flatten.confirm")), texts.Get(QStringLiteral("common.cancel")));
    // The tab is tested again because it can be closed while the question is on screen.
    if (!self || !confirmed || !m_document.SelectedTab()) {
        co_return;
    }
    PdfFlattenEdit flatten;
    // One edit covers the whole document, with pages numbered from 0: three pages give 0, 1, 2.
    // The count is taken after the answer, so it belongs to the tab selected now.
    flatten.Pages.resize(size_t(m_document.SelectedTab()->PageCount()));
    std::iota(flatten.Pages.begin(), flatten.Pages.end(), 0);
    (void)co_await SaveFieldEditsAsync({flatten});
}

} // namespace lumivelle::forms
