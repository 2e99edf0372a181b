#pragma once

#include "app/Reader/MarkFrame.h"
#include "engine/edits/PdfPageEdit.h"
#include "engine/forms/PdfFormField.h"
#include "engine/writing/PdfFieldSpec.h"
#include "ui/commands/FeatureController.h"
#include "ui/shell/NotificationSeverity.h"

#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace lumivelle::marks {
class MarksController;
}
namespace lumivelle::reader {
class DocumentContext;
class FieldDraft;
class PdfPageViewModel;
} // namespace lumivelle::reader

namespace lumivelle::forms {

class FieldPropertiesViewModel;

// The reader's forms: filling the selected tab's fields (the value editor, Tab order, check boxes and
// radio buttons), form-data files, clearing and flattening, and field design (fields selected, created
// through the properties dialog, moved, resized, copied and deleted). Every change of a field goes through
// the edit pipeline as one undoable step; a selected field is one of the items that the marks feature's
// selection shares. UI thread only.
class FormsController : public quorin::ui::commands::FeatureController
{
    Q_OBJECT
    Q_PROPERTY(bool highlightFields READ HighlightFields WRITE SetHighlightFields NOTIFY HighlightFieldsChanged)
    Q_PROPERTY(bool isEditingFields READ IsEditingFields WRITE SetIsEditingFields NOTIFY IsEditingFieldsChanged)
    Q_PROPERTY(bool hasForm READ HasForm NOTIFY HasFormChanged)
    Q_PROPERTY(lumivelle::reader::FieldDraft *fieldDraft READ FieldDraft NOTIFY FieldDraftChanged)
    Q_PROPERTY(lumivelle::reader::PdfPageViewModel *fieldDraftPage READ FieldDraftPage NOTIFY FieldDraftChanged)
    Q_PROPERTY(QString fieldDraftProblem READ FieldDraftProblem NOTIFY FieldDraftProblemChanged)
    Q_PROPERTY(bool hasSelectedField READ HasSelectedField NOTIFY SelectedFieldChanged)
    Q_MOC_INCLUDE("app/Reader/FieldDraft.h")
    Q_MOC_INCLUDE("app/Reader/PdfPageViewModel.h")

public:
    FormsController(reader::DocumentContext &document, marks::MarksController &marks, QObject *parent);

    // Shows the field properties dialog over a model and completes when it has closed.
    using FieldDialogPresenter = std::function<QCoro::Task<>(FieldPropertiesViewModel *model)>;

    [[nodiscard]] bool HighlightFields() const { return m_highlightFields; }
    // Shows or hides the field boxes of every loaded page.
    void SetHighlightFields(bool value);
    [[nodiscard]] bool IsEditingFields() const { return m_isEditingFields; }
    // Field design: fields are selected instead of filled; any open value editor is committed first.
    void SetIsEditingFields(bool value);
    [[nodiscard]] bool HasForm() const;
    // The open value editor and the page it lies on, or null.
    [[nodiscard]] reader::FieldDraft *FieldDraft() const { return m_fieldDraft; }
    // The draft's page follows its document into the tab that a change puts in its place.
    [[nodiscard]] reader::PdfPageViewModel *FieldDraftPage() const;
    // Why the open editor's value was not written (it stays in the editor), or empty.
    [[nodiscard]] const QString &FieldDraftProblem() const { return m_fieldDraftProblem; }
    [[nodiscard]] const std::optional<quorin::pdfengine::PdfFormField> &SelectedField() const
    {
        return m_selectedField;
    }
    [[nodiscard]] bool HasSelectedField() const { return m_selectedField.has_value(); }
    // Tests show the dialog their own way.
    void SetFieldDialogPresenter(FieldDialogPresenter present) { m_fieldDialog = std::move(present); }

    // The page's fields, read once and kept on the page; an engine or worker failure keeps an empty list.
    [[nodiscard]] QCoro::Task<std::vector<quorin::pdfengine::PdfFormField>> FieldsOfAsync(
        reader::PdfPageViewModel *page);
    // Every widget of the selected document, read fresh; empty without a selected tab.
    [[nodiscard]] QCoro::Task<std::vector<quorin::pdfengine::PdfFormField>> AllFieldsAsync();
    void ShowFieldBoxes(reader::PdfPageViewModel *page);
    void RefreshFieldBoxes();
    // The last widget (not a push button) under a DIP point of the page, or none.
    [[nodiscard]] QCoro::Task<std::optional<quorin::pdfengine::PdfFormField>> FieldAtAsync(
        reader::PdfPageViewModel *page, double x, double y);
    // Acts on a clicked widget: toggles a check box or radio button, opens the value editor of a text or
    // choice field, explains a read-only or signature field. True when the click was handled.
    [[nodiscard]] QCoro::Task<bool> ActivateFieldAsync(quorin::pdfengine::PdfFormField field);
    // Writes the open editor's value; when next, opens the following field in Tab order. A value that
    // could not be written stays in the open editor, with FieldDraftProblem saying so.
    [[nodiscard]] QCoro::Task<> CommitFieldDraftAsync(bool next);
    void CancelFieldDraft();
    [[nodiscard]] QCoro::Task<> OpenNextFieldAsync(quorin::pdfengine::PdfFormField current);
    // Applies the value edits as one change; true when applied.
    [[nodiscard]] QCoro::Task<bool> FillAsync(std::vector<quorin::pdfengine::PdfFieldValueEdit> edits);
    [[nodiscard]] QCoro::Task<> ExportFormDataAsync();
    [[nodiscard]] QCoro::Task<> ImportFormDataAsync();
    // Import from a chosen file, reported as the command reports it.
    [[nodiscard]] QCoro::Task<> ImportFormDataFromAsync(QString path);
    [[nodiscard]] QCoro::Task<> ClearFormAsync();
    [[nodiscard]] QCoro::Task<> FlattenAsync();

    // Field design.
    void SelectField(reader::PdfPageViewModel *page, std::optional<quorin::pdfengine::PdfFormField> field);
    [[nodiscard]] QCoro::Task<bool> SelectFieldAtAsync(reader::PdfPageViewModel *page, double x, double y);
    [[nodiscard]] QCoro::Task<QSet<QString>> FieldNamesAsync();
    // Creates a field of the tool's type from a drag (first and last point, DIP on the page) or a click,
    // after the properties dialog accepted it.
    [[nodiscard]] QCoro::Task<bool> CreateFieldAsync(
        reader::PdfPageViewModel *page, int tool, std::vector<QPointF> points);
    [[nodiscard]] QCoro::Task<> FieldPropertiesAsync();
    // Moves and resizes the selected field to a frame in DIP, keeping its text size.
    [[nodiscard]] QCoro::Task<bool> PlaceSelectedFieldAsync(reader::MarkFrame frame);
    [[nodiscard]] QCoro::Task<bool> SaveFieldAsync(
        quorin::pdfengine::PdfFormField field, quorin::pdfengine::writing::PdfFieldSpec spec);
    [[nodiscard]] QCoro::Task<> FillSelectedFieldAsync();
    [[nodiscard]] QCoro::Task<> ResizeFieldAsync();
    [[nodiscard]] QCoro::Task<bool> ResizeSelectedFieldAsync(double width, double height);
    [[nodiscard]] QCoro::Task<> DuplicateFieldAsync();
    [[nodiscard]] QCoro::Task<bool> DeleteSelectedFieldAsync();

    // The page canvas: a press at a DIP point of a page. It commits an open value editor and, on a field
    // whose page is loaded, acts on that field (select it in design mode, else fill it). True when a field
    // took the press.
    Q_INVOKABLE bool pressFieldAt(lumivelle::reader::PdfPageViewModel *page, double x, double y);
    // A right press at a DIP point of a page: the field there (on a loaded page) becomes the selection
    // the context menu acts on, after an open value editor is committed; elsewhere the field selection
    // is cleared. True when a field was selected.
    Q_INVOKABLE bool selectFieldForMenu(lumivelle::reader::PdfPageViewModel *page, double x, double y);
    // A sheet came into view or changed its size: its fields are read once and outlined.
    Q_INVOKABLE void loadFields(lumivelle::reader::PdfPageViewModel *page);
    // The value editor's keys: Tab (next) and Enter commit.
    Q_INVOKABLE void commitFieldDraft(bool next);

    // Announces HasForm and re-evaluates the form commands; the edit pipeline calls it with the edit state.
    void RaiseFormState();

Q_SIGNALS:
    void HasFormChanged();
    void HighlightFieldsChanged();
    void IsEditingFieldsChanged();
    void FieldDraftChanged();
    void FieldDraftProblemChanged();
    void SelectedFieldChanged();

private:
    void DeclareCommands();
    void SetFieldDraft(reader::FieldDraft *draft);
    // Forgets the selected field and takes its frame away, without touching the mark selection.
    void DropFieldSelection();
    // Puts the selected field's frame where its page now shows it.
    void ShowFieldFrame();
    [[nodiscard]] QCoro::Task<bool> MoveSelectedFieldAsync(double dx, double dy);
    // Whether a press at a page point belongs to the selected field's frame (its handles, or inside it).
    [[nodiscard]] bool OnFieldFrame(reader::PdfPageViewModel *page, double x, double y) const;
    void SetFieldDraftProblem(const QString &value);
    // The field changes' one road: clears the field selection and runs the edits as one change of the
    // selected tab, its pages kept.
    [[nodiscard]] QCoro::Task<bool> SaveFieldEditsAsync(std::vector<quorin::pdfengine::PdfPageEdit> edits);
    [[nodiscard]] QCoro::Task<bool> ShowFieldDialogAsync(FieldPropertiesViewModel *model);
    [[nodiscard]] QCoro::Task<QString> FreeExportValueAsync(QString group);
    [[nodiscard]] reader::PdfPageViewModel *PageOfField(const quorin::pdfengine::PdfFormField &field) const;
    [[nodiscard]] QCoro::Task<> ReselectFieldAsync(
        int page, std::function<bool(const quorin::pdfengine::PdfFormField &)> match, bool last);
    void NotifyForm(
        quorin::ui::shell::NotificationSeverity severity, const QString &title, const QString &message) const;

    reader::DocumentContext &m_document;
    marks::MarksController &m_marks;
    bool m_highlightFields = true;
    bool m_isEditingFields = false;
    reader::FieldDraft *m_fieldDraft = nullptr; // child of this controller while open
    QString m_fieldDraftDocument; // the path of the document whose field the draft edits
    QString m_fieldDraftProblem;
    std::optional<quorin::pdfengine::PdfFormField> m_selectedField;
    QPointer<reader::PdfPageViewModel> m_fieldPage; // the page that shows the selected field's frame
    std::optional<QString> m_lastRadioGroup; // proposed as the next radio button's group, across tabs
    FieldDialogPresenter m_fieldDialog;
};

} // namespace lumivelle::forms
