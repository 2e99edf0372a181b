#pragma once

#include "app/Editing/EditingServices.h"
#include "app/Reader/IEditPipeline.h"
#include "app/Reader/PageOperations/PagePlans.h"
#include "ui/commands/FeatureController.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace lumivelle::reader {
class DocumentContext;
class EditHistory;
class PdfTabViewModel;
class SplitChoice;
} // namespace lumivelle::reader

namespace lumivelle::editing {

class PageEditOptions;

// The reader's editing: the edit pipeline every document change goes through (a new working copy,
// verified, pushed on the tab's history and shown in a new tab at the old one's place; the opened file is
// never written), undo and redo, the page selection, the page operations, saving under a new name,
// extracting and splitting, and the page-tools panel. One change or file write runs at a time
// (DocumentContext::IsBusy). Its members are grouped over several source files (the pipeline, the page
// operations, saving, the page tools). UI thread only.
class EditingController : public quorin::ui::commands::FeatureController, public reader::IEditPipeline
{
    Q_OBJECT
    Q_PROPERTY(QList<int> selectedPages READ SelectedPagesList NOTIFY SelectedPagesChanged)
    Q_PROPERTY(bool canUndo READ CanUndo NOTIFY EditStateChanged)
    Q_PROPERTY(bool canRedo READ CanRedo NOTIFY EditStateChanged)
    Q_PROPERTY(bool isModified READ IsModified NOTIFY EditStateChanged)
    Q_PROPERTY(lumivelle::reader::SplitChoice *split READ Split CONSTANT)
    Q_PROPERTY(lumivelle::editing::PageEditOptions *edit READ Edit CONSTANT)
    Q_PROPERTY(bool interleaveReverse READ InterleaveReverse WRITE SetInterleaveReverse NOTIFY InterleaveReverseChanged)
    Q_MOC_INCLUDE("app/Reader/PageEdit/PageEditOptions.h")
    Q_MOC_INCLUDE("app/Reader/PageOperations/SplitChoice.h")

public:
    EditingController(reader::DocumentContext &document, EditingServices services, QObject *parent);

    // The page selection (EditingController.cpp).

    // The thumbnails selected: zero-based, distinct, ascending.
    [[nodiscard]] const std::vector<int> &SelectedPages() const { return m_selectedPages; }
    [[nodiscard]] QList<int> SelectedPagesList() const;
    void SetSelectedPages(const std::vector<int> &pages);
    Q_INVOKABLE void setSelectedPages(const QList<int> &pages);
    // A right press on a page outside the page selection makes that page the selection, so that the page
    // entries of the canvas menu act on the page under the pointer; the thumbnail list follows.
    void SelectPageForMenu(int index);
    // The pages an operation applies to: the selection, or the current page when none (or a stale one).
    [[nodiscard]] std::vector<int> TargetPages(const reader::PdfTabViewModel &tab) const;
    void SelectAllPages();
    [[nodiscard]] bool CanUndo() const;
    [[nodiscard]] bool CanRedo() const;
    [[nodiscard]] bool IsModified() const;
    // Announces the undo, redo and modified state and re-evaluates the commands that read it.
    void RaiseEditState() override;
    // The language changed: the texts of the page-tools panel follow.
    void RaiseTexts();

    // The pipeline (EditPipeline.cpp).

    [[nodiscard]] QCoro::Task<bool> ChangeAsync(reader::PdfTabViewModel *tab,
        std::vector<quorin::pdfengine::PdfPagePlan> plan, std::vector<quorin::pdfengine::PdfPageEdit> edits = {},
        DocumentList extra = {}, std::optional<int> goToPage = std::nullopt,
        std::optional<std::vector<int>> select = std::nullopt, bool keepScroll = false) override;
    [[nodiscard]] QCoro::Task<bool> ReplaceAsync(reader::PdfTabViewModel *old,
        std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> document, int page,
        std::shared_ptr<reader::EditHistory> history, bool keepScroll) override;
    // Handed on to the reader's marks area (EditingServices::SaveMarks).
    [[nodiscard]] QCoro::Task<bool> SaveMarksAsync(
        std::vector<quorin::pdfengine::PdfPageEdit> edits, int pageIndex, std::optional<QString> selectId) override;
    // One undo (true) or redo step of the selected tab; nothing while busy or at the history's end.
    [[nodiscard]] QCoro::Task<> StepAsync(bool undo);
    // A new tab over document, parented like the reader's tabs; a null history makes a new one, recorded
    // in this run's work folder for a later run to give back should this one crash.
    [[nodiscard]] reader::PdfTabViewModel *CreateTab(
        std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> document, std::optional<QString> path,
        std::shared_ptr<reader::EditHistory> history);

    // Saving and writing new files (EditingSave.cpp). The targets are never the file of an open tab or
    // one of its working copies.

    [[nodiscard]] QCoro::Task<bool> SaveAsAsync(reader::PdfTabViewModel *tab);
    // Copies what the tab shows to path, verified, and shows the saved file in the tab with a new history.
    [[nodiscard]] QCoro::Task<bool> SaveToAsync(reader::PdfTabViewModel *tab, QString path);
    [[nodiscard]] QCoro::Task<> SaveTabAsAsync(reader::PdfTabViewModel *tab);
    // Writes the pages (zero-based, in that order) of what the tab shows to path; the written path, or
    // none after a refusal or a reported failure. The tab stays as it was.
    [[nodiscard]] QCoro::Task<std::optional<QString>> WritePagesAsync(
        reader::PdfTabViewModel *tab, QString path, std::vector<int> pages, bool overwriteAllowed);
    [[nodiscard]] QCoro::Task<> ExtractPagesAsync();
    [[nodiscard]] QCoro::Task<> SplitAsync();
    // Writes the parts of SplitGroups into folder, never replacing a file; stops at the first failure.
    // Answers the paths written.
    [[nodiscard]] QCoro::Task<QStringList> SplitToAsync(reader::PdfTabViewModel *tab, QString folder);
    [[nodiscard]] std::vector<std::vector<int>> SplitGroups(const reader::PdfTabViewModel &tab) const;
    // The choices of the next split.
    [[nodiscard]] reader::SplitChoice *Split() const { return m_split; }

    // Page operations (EditingPages.cpp); each is one change of the selected tab.

    [[nodiscard]] QCoro::Task<bool> RotatePagesAsync(int turns);
    [[nodiscard]] QCoro::Task<bool> DeletePagesAsync();
    [[nodiscard]] QCoro::Task<bool> DuplicatePagesAsync();
    [[nodiscard]] QCoro::Task<bool> MovePagesAsync(int step);
    // Drops the target pages before page target (zero-based; the page count drops them at the end).
    [[nodiscard]] QCoro::Task<bool> MovePagesToAsync(int target);
    // For the thumbnail drag of the view.
    Q_INVOKABLE void movePagesTo(int target);
    [[nodiscard]] QCoro::Task<bool> ReversePagesAsync();
    [[nodiscard]] QCoro::Task<bool> InsertBlankPageAsync();
    [[nodiscard]] QCoro::Task<> InsertFromFileAsync();
    [[nodiscard]] QCoro::Task<> CombineFilesAsync();
    [[nodiscard]] QCoro::Task<> InsertImagesAsync();
    // Inserts every page of the files after the target pages, or at the end.
    [[nodiscard]] QCoro::Task<bool> InsertFilesAsync(QStringList files, bool atEnd);
    [[nodiscard]] QCoro::Task<bool> InsertImageFilesAsync(QStringList images);
    [[nodiscard]] QCoro::Task<> ReplacePagesAsync();
    // Replaces the target pages by pages of file; asks which when range is none.
    [[nodiscard]] QCoro::Task<bool> ReplacePagesWithAsync(QString file, std::optional<QString> range);
    [[nodiscard]] QCoro::Task<> InterleaveAsync();
    [[nodiscard]] QCoro::Task<bool> InterleaveWithAsync(QString path);
    [[nodiscard]] bool InterleaveReverse() const { return m_interleaveReverse; }
    void SetInterleaveReverse(bool value);

    // The page-tools panel (EditingTools.cpp): crop, resize, numbers, header and footer, watermark, and its
    // apply action: the panel's edits on its pages of the selected tab, the page plan unchanged.

    [[nodiscard]] PageEditOptions *Edit() const { return m_edit; }
    [[nodiscard]] QCoro::Task<bool> ApplyEditAsync();
    // Opens a tool ("0" to "4", clamped) of the panel for the selected pages on the ribbon's Edit tab.
    void OpenEditTool(const QString &parameter);
    void ChooseTool(int index);

Q_SIGNALS:
    void SelectedPagesChanged();
    // CanUndo, CanRedo or IsModified may have changed.
    void EditStateChanged();
    void InterleaveReverseChanged();
    // The view selects these thumbnails after a change.
    void SelectionRestoreRequested(const QList<int> &pages);
    // The view opens the flyout of that page tool.
    void EditToolRequested(int tool);

private:
    void DeclareCommands();
    void InitPageTools();
    void UpdateSelectedPagesText();
    [[nodiscard]] QCoro::Task<bool> ApplyAsync(
        reader::PdfTabViewModel *tab, reader::PlannedChange change, DocumentList extra = {});
    // Refuses an output onto a taken file with a warning; true when path may be written.
    [[nodiscard]] bool AcceptOutput(const QString &path) const;
    // Puts tab at old's place in the strip, selects it and closes old; a failure to close old is logged.
    [[nodiscard]] QCoro::Task<> SwapTabAsync(reader::PdfTabViewModel *old, reader::PdfTabViewModel *tab);
    void ReportError(const QString &title, const QString &message) const;
    void ReportWarning(const QString &title, const QString &message) const;

    reader::DocumentContext &m_document;
    EditingServices m_services;
    PageEditOptions *m_edit; // child of this controller
    std::vector<int> m_selectedPages;
    reader::SplitChoice *m_split; // child of this controller
    bool m_interleaveReverse = false;
};

} // namespace lumivelle::editing
