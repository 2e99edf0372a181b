#pragma once

#include "app/Batch/PdfBatchAction.h"
#include "app/Batch/PdfBatchPayload.h"
#include "app/Batch/SavedWorkflow.h"
#include "app/ToolDialogs/ProtectSettings.h"
#include "ui/ObjectListModel.h"
#include "ui/commands/FeatureController.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace quorin::ui::hosting {
class QuorinContext;
}
namespace lumivelle {
class OcrLanguageOption;
class OcrStore;
} // namespace lumivelle

namespace lumivelle::batch {

class BatchFile;
class FolderWatcher;
class WorkflowStep;
class WorkflowStore;

// The batch page's work: a list of PDF files, one action with its settings or a workflow of several
// steps, an output folder, a name suffix and a policy for results that exist. Start enqueues one
// "pdf.batch" job for all listed files; the page itself never touches the files. Workflows are saved by
// name in workflows.json, and a watched folder turns every PDF that settles in it into a job of its own,
// also after a restart (watch.json). Its commands are declared once (the view binds them by name:
// "startCommand", "moveStepUpCommand" with the step as parameter …).
//
// Passwords typed on the page reach a job only through PdfBatchSecrets (in memory); they are never part
// of a payload, a workflow, the watch file or the log. A workflow that needs passwords the page does not
// hold asks for them at Start; a watched folder refuses steps that need passwords.
//
// UI thread only. The folder watcher calls back on its own thread; each hand-over is posted here.
class BatchController : public quorin::ui::commands::FeatureController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the batch page")
    Q_PROPERTY(quorin::ui::ObjectListModelBase *files READ FilesModel CONSTANT)
    Q_PROPERTY(lumivelle::batch::BatchFile *selectedFile READ SelectedFile WRITE SetSelectedFile NOTIFY
            SelectedFileChanged)
    Q_PROPERTY(bool hasFiles READ HasFiles NOTIFY FilesChanged)
    Q_PROPERTY(bool hasNoFiles READ HasNoFiles NOTIFY FilesChanged)
    Q_PROPERTY(QString summary READ Summary NOTIFY FilesChanged)
    Q_PROPERTY(int actionIndex READ ActionIndex WRITE SetActionIndex NOTIFY ActionIndexChanged)
    Q_PROPERTY(bool isCompress READ IsCompress NOTIFY ActionIndexChanged)
    Q_PROPERTY(bool isProtect READ IsProtect NOTIFY ActionIndexChanged)
    Q_PROPERTY(bool isRemovePassword READ IsRemovePassword NOTIFY ActionIndexChanged)
    Q_PROPERTY(bool isImages READ IsImages NOTIFY ActionIndexChanged)
    Q_PROPERTY(bool isStamp READ IsStamp NOTIFY ActionIndexChanged)
    Q_PROPERTY(bool isWatermark READ IsWatermark NOTIFY ActionIndexChanged)
    Q_PROPERTY(bool isOcr READ IsOcr NOTIFY ActionIndexChanged)
    Q_PROPERTY(QString actionNote READ ActionNote NOTIFY ActionIndexChanged)
    Q_PROPERTY(int level READ Level WRITE SetLevel NOTIFY LevelChanged)
    Q_PROPERTY(bool removeMetadata READ RemoveMetadata WRITE SetRemoveMetadata NOTIFY RemoveMetadataChanged)
    Q_PROPERTY(QString openPassword READ OpenPassword WRITE SetOpenPassword NOTIFY OpenPasswordChanged)
    Q_PROPERTY(QString permissionsPassword READ PermissionsPassword WRITE SetPermissionsPassword NOTIFY
            PermissionsPasswordChanged)
    Q_PROPERTY(int printIndex READ PrintIndex WRITE SetPrintIndex NOTIFY PrintIndexChanged)
    Q_PROPERTY(bool allowCopy READ AllowCopy WRITE SetAllowCopy NOTIFY AllowCopyChanged)
    Q_PROPERTY(bool allowEdit READ AllowEdit WRITE SetAllowEdit NOTIFY AllowEditChanged)
    Q_PROPERTY(QString inputPassword READ InputPassword WRITE SetInputPassword NOTIFY InputPasswordChanged)
    Q_PROPERTY(int imageFormat READ ImageFormat WRITE SetImageFormat NOTIFY ImageFormatChanged)
    Q_PROPERTY(int resolutionIndex READ ResolutionIndex WRITE SetResolutionIndex NOTIFY ResolutionIndexChanged)
    Q_PROPERTY(QString stampText READ StampText WRITE SetStampText NOTIFY StampTextChanged)
    Q_PROPERTY(int positionIndex READ PositionIndex WRITE SetPositionIndex NOTIFY PositionIndexChanged)
    // The size in points, or null when the box is empty (then 10 is used).
    Q_PROPERTY(QVariant fontSize READ FontSizeValue WRITE SetFontSizeValue NOTIFY FontSizeChanged)
    Q_PROPERTY(QString outputFolder READ OutputFolder WRITE SetOutputFolder NOTIFY OutputFolderChanged)
    Q_PROPERTY(QString suffix READ Suffix WRITE SetSuffix NOTIFY SuffixChanged)
    Q_PROPERTY(int existingIndex READ ExistingIndex WRITE SetExistingIndex NOTIFY ExistingIndexChanged)
    Q_PROPERTY(quorin::ui::ObjectListModelBase *ocrLanguages READ OcrLanguagesModel CONSTANT)
    Q_PROPERTY(bool ocrMissing READ OcrMissing NOTIFY OcrExecutableChanged)
    Q_PROPERTY(QString problem READ Problem NOTIFY ProblemChanged)
    Q_PROPERTY(bool hasProblem READ HasProblem NOTIFY ProblemChanged)
    Q_PROPERTY(quorin::ui::ObjectListModelBase *steps READ StepsModel CONSTANT)
    Q_PROPERTY(bool hasSteps READ HasSteps NOTIFY StepsChanged)
    Q_PROPERTY(bool hasNoSteps READ HasNoSteps NOTIFY StepsChanged)
    Q_PROPERTY(QStringList workflowNames READ WorkflowNames NOTIFY WorkflowsChanged)
    Q_PROPERTY(bool hasWorkflows READ HasWorkflows NOTIFY WorkflowsChanged)
    // Into workflowNames; -1 when none is selected.
    Q_PROPERTY(int selectedWorkflowIndex READ SelectedWorkflowIndex WRITE SetSelectedWorkflowIndex NOTIFY
            SelectedWorkflowChanged)
    Q_PROPERTY(QString watchFolder READ WatchFolder WRITE SetWatchFolder NOTIFY WatchFolderChanged)
    Q_PROPERTY(int intervalMinutes READ IntervalMinutes WRITE SetIntervalMinutes NOTIFY IntervalMinutesChanged)
    Q_PROPERTY(bool isWatching READ IsWatching NOTIFY IsWatchingChanged)
    Q_PROPERTY(bool isNotWatching READ IsNotWatching NOTIFY IsWatchingChanged)
    Q_PROPERTY(QString watchStatus READ WatchStatus NOTIFY IsWatchingChanged)
    Q_PROPERTY(QStringList watchLog READ WatchLog NOTIFY WatchLogChanged)
    Q_MOC_INCLUDE("app/Batch/BatchFile.h")

public:
    static constexpr int ActionCount = 10;
    static constexpr double DefaultFontSize = 10;
    static constexpr int MaxWatchLogLines = 50;
    static constexpr int MinIntervalMinutes = 1;
    static constexpr int MaxIntervalMinutes = 1440;

    // Loads the saved workflows and the watch set-up, and resumes watching when it was on, its folder
    // exists and its workflow has a step.
    explicit BatchController(quorin::ui::hosting::QuorinContext &context, QObject *parent = nullptr);
    // Stops the watcher; the stored set-up stays, so a watch that was on resumes at the next start.
    ~BatchController() override;

    // Files.
    [[nodiscard]] const quorin::ui::ObjectListModel<BatchFile> &Files() const { return *m_files; }
    [[nodiscard]] quorin::ui::ObjectListModelBase *FilesModel() const { return m_files; }
    [[nodiscard]] BatchFile *SelectedFile() const { return m_selectedFile; }
    void SetSelectedFile(BatchFile *value);
    [[nodiscard]] bool HasFiles() const { return m_files->Count() > 0; }
    [[nodiscard]] bool HasNoFiles() const { return !HasFiles(); }
    [[nodiscard]] QString Summary() const;
    // Adds each path that ends in ".pdf" (any case), names an existing file and is not listed yet (paths
    // compared exactly); then, when the output folder is empty, it becomes the first file's folder plus
    // "Processed".
    void AddFiles(const QStringList &paths);
    // Paths dropped on the window: a folder stands for the PDFs directly in it.
    void AddDropped(const QStringList &paths);

    // The action and its settings.
    [[nodiscard]] int ActionIndex() const { return m_actionIndex; }
    // A new action also replaces the suffix with its own, loads the OCR set-up for OCR and gives the
    // stamp text the action's default where it still holds the other's.
    void SetActionIndex(int value);
    [[nodiscard]] PdfBatchAction Action() const;
    [[nodiscard]] bool IsCompress() const { return Action() == PdfBatchAction::Compress; }
    [[nodiscard]] bool IsProtect() const { return Action() == PdfBatchAction::Protect; }
    [[nodiscard]] bool IsRemovePassword() const { return Action() == PdfBatchAction::RemovePassword; }
    [[nodiscard]] bool IsImages() const { return Action() == PdfBatchAction::ExportImages; }
    [[nodiscard]] bool IsStamp() const { return IsWatermark() || Action() == PdfBatchAction::PageNumbers; }
    [[nodiscard]] bool IsWatermark() const { return Action() == PdfBatchAction::Watermark; }
    [[nodiscard]] bool IsOcr() const { return Action() == PdfBatchAction::Ocr; }
    [[nodiscard]] QString ActionNote() const;
    [[nodiscard]] int Level() const { return m_level; }
    void SetLevel(int value);
    [[nodiscard]] bool RemoveMetadata() const { return m_removeMetadata; }
    void SetRemoveMetadata(bool value);
    [[nodiscard]] const QString &OpenPassword() const { return m_protect.OpenPassword; }
    void SetOpenPassword(const QString &value);
    [[nodiscard]] const QString &PermissionsPassword() const { return m_protect.PermissionsPassword; }
    void SetPermissionsPassword(const QString &value);
    [[nodiscard]] int PrintIndex() const { return m_protect.PrintIndex; }
    void SetPrintIndex(int value);
    [[nodiscard]] bool AllowCopy() const { return m_protect.AllowCopy; }
    void SetAllowCopy(bool value);
    [[nodiscard]] bool AllowEdit() const { return m_protect.AllowEdit; }
    void SetAllowEdit(bool value);
    [[nodiscard]] const QString &InputPassword() const { return m_inputPassword; }
    void SetInputPassword(const QString &value);
    [[nodiscard]] int ImageFormat() const { return m_imageFormat; }
    void SetImageFormat(int value);
    [[nodiscard]] int ResolutionIndex() const { return m_resolutionIndex; }
    void SetResolutionIndex(int value);
    [[nodiscard]] const QString &StampText() const { return m_stampText; }
    void SetStampText(const QString &value);
    [[nodiscard]] int PositionIndex() const { return m_positionIndex; }
    void SetPositionIndex(int value);
    [[nodiscard]] std::optional<double> FontSize() const { return m_fontSize; }
    void SetFontSize(std::optional<double> value);
    [[nodiscard]] const QString &OutputFolder() const { return m_outputFolder; }
    void SetOutputFolder(const QString &value);
    [[nodiscard]] const QString &Suffix() const { return m_suffix; }
    void SetSuffix(const QString &value);
    [[nodiscard]] int ExistingIndex() const { return m_existingIndex; }
    void SetExistingIndex(int value);

    // Text recognition: the installed languages (the wanted ones ticked) and the program, once OCR was
    // chosen.
    [[nodiscard]] const quorin::ui::ObjectListModel<OcrLanguageOption> &OcrLanguages() const { return *m_ocrLanguages; }
    [[nodiscard]] quorin::ui::ObjectListModelBase *OcrLanguagesModel() const { return m_ocrLanguages; }
    [[nodiscard]] const std::optional<QString> &OcrExecutable() const { return m_ocrExecutable; }
    [[nodiscard]] bool OcrMissing() const { return !m_ocrExecutable.has_value(); }
    // Finds Tesseract from the saved OCR settings (or the usual places) and lists its languages, the
    // ones ticked now (or else the saved ones, or else "eng") ticked and first.
    void LoadOcr();

    // The first thing wrong with the current action's settings, "" when they are valid.
    [[nodiscard]] QString Problem() const;
    [[nodiscard]] bool HasProblem() const { return !Problem().isEmpty(); }

    // The current action and settings as a payload.
    [[nodiscard]] PdfBatchPayload BuildPayload(const QStringList &inputs, const QString &outputFolder,
        const QString &secret, std::optional<std::vector<PdfBatchPayload>> steps = std::nullopt) const;
    [[nodiscard]] bool CanStart() const;
    // Enqueues one job for every listed file and announces it. A workflow with a password step the page
    // holds no passwords for asks for them first; a cancelled or incomplete answer starts nothing.
    [[nodiscard]] QCoro::Task<> StartAsync();

    // Workflow steps.
    [[nodiscard]] const quorin::ui::ObjectListModel<WorkflowStep> &Steps() const { return *m_steps; }
    [[nodiscard]] quorin::ui::ObjectListModelBase *StepsModel() const { return m_steps; }
    [[nodiscard]] bool HasSteps() const { return m_steps->Count() > 0; }
    [[nodiscard]] bool HasNoSteps() const { return !HasSteps(); }
    // The current settings valid, no final step (password, pictures) yet, and removing a password only
    // as the first step.
    [[nodiscard]] bool CanAddStep() const;
    void AddStep();
    void RemoveStep(const WorkflowStep *step);
    // One place up; nothing for the first step or a final one.
    void MoveStepUp(const WorkflowStep *step);
    void ClearSteps();

    // Saved workflows.
    [[nodiscard]] const std::vector<SavedWorkflow> &Workflows() const { return m_workflows; }
    [[nodiscard]] QStringList WorkflowNames() const;
    [[nodiscard]] bool HasWorkflows() const { return !m_workflows.empty(); }
    [[nodiscard]] int SelectedWorkflowIndex() const { return m_selectedWorkflow; }
    // Selecting one puts its steps and suffix on the page; the action and its settings stay.
    void SetSelectedWorkflowIndex(int value);
    // Saves the steps and suffix under name, replacing a workflow of the same name in any letter case,
    // selects it and announces it. Failures to write the file end the task.
    [[nodiscard]] QCoro::Task<> SaveWorkflowAsAsync(QString name);
    [[nodiscard]] QCoro::Task<> DeleteWorkflowAsync();

    // The watched folder.
    [[nodiscard]] const QString &WatchFolder() const { return m_watchFolder; }
    void SetWatchFolder(const QString &value);
    [[nodiscard]] int IntervalMinutes() const { return m_intervalMinutes; }
    void SetIntervalMinutes(int value);
    [[nodiscard]] bool IsWatching() const { return m_isWatching; }
    [[nodiscard]] bool IsNotWatching() const { return !m_isWatching; }
    [[nodiscard]] QString WatchStatus() const;
    // Newest first, at most MaxWatchLogLines.
    [[nodiscard]] const QStringList &WatchLog() const { return m_watchLog; }
    [[nodiscard]] bool CanStartWatching() const;
    // Checks the set-up (no password steps, an existing folder, an output folder other than the watched
    // one; warnings otherwise), stores it and starts watching.
    [[nodiscard]] QCoro::Task<> StartWatchingAsync();
    [[nodiscard]] QCoro::Task<> StopWatchingAsync();
    // Watches settings.Folder with a new watcher (the current one goes).
    void Watch(const WatchSettings &settings);
    // The job of one watched file.
    void Enqueue(const WatchSettings &settings, const QString &file);


Q_SIGNALS:
    void FilesChanged();
    void SelectedFileChanged();
    void ActionIndexChanged();
    void LevelChanged();
    void RemoveMetadataChanged();
    void OpenPasswordChanged();
    void PermissionsPasswordChanged();
    void PrintIndexChanged();
    void AllowCopyChanged();
    void AllowEditChanged();
    void InputPasswordChanged();
    void ImageFormatChanged();
    void ResolutionIndexChanged();
    void StampTextChanged();
    void PositionIndexChanged();
    void FontSizeChanged();
    void OutputFolderChanged();
    void SuffixChanged();
    void ExistingIndexChanged();
    void OcrExecutableChanged();
    void ProblemChanged();
    void StepsChanged();
    void WorkflowsChanged();
    void SelectedWorkflowChanged();
    void WatchFolderChanged();
    void IntervalMinutesChanged();
    void IsWatchingChanged();
    void WatchLogChanged();

private:
    // The passwords a start hands to the job.
    struct Passwords {
        QString Input;
        QString Open;
        QString Permissions;
    };

    // Stores value in field and announces it; when it changed the validation, also Problem and the
    // commands that read it. False when the value was already there.
    template<typename T>
    bool Set(T &field, T value, void (BatchController::*changed)(), bool affectsProblem)
    {
        if (field == value) {
            return false;
        }
        field = std::move(value);
        Q_EMIT(this->*changed)();
        if (affectsProblem) {
            RaiseProblem();
        }
        return true;
    }
    void RaiseProblem();
    void RemoveSelectedFile();
    void ApplyAction();
    [[nodiscard]] QVariant FontSizeValue() const;
    void SetFontSizeValue(const QVariant &value);
    [[nodiscard]] QString OutputProblem() const;
    [[nodiscard]] std::vector<PdfBatchPayload> StepPayloads() const;
    // Whether a step needs passwords (protecting, removing a password), which are never stored.
    [[nodiscard]] static bool NeedPasswords(const std::vector<PdfBatchPayload> &steps);
    // The passwords of this start: the page's, or for a workflow that needs ones the page lacks, the
    // user's answers; nothing when the user cancelled or an answer is missing (a warning says which).
    [[nodiscard]] QCoro::Task<std::optional<Passwords>> PasswordsForStartAsync(std::vector<PdfBatchPayload> steps);
    [[nodiscard]] QCoro::Task<std::optional<QString>> AskPasswordAsync(QString messageKey);
    [[nodiscard]] QCoro::Task<> AddFilesFromDialogAsync();
    [[nodiscard]] QCoro::Task<> AddFolderAsync();
    [[nodiscard]] QCoro::Task<> ChooseFolderAsync();
    [[nodiscard]] QCoro::Task<> OpenOutputAsync();
    [[nodiscard]] QCoro::Task<> ChooseTesseractAsync();
    [[nodiscard]] QCoro::Task<> SaveWorkflowAsync();
    [[nodiscard]] QCoro::Task<> ChooseWatchFolderAsync();
    void SetIsWatching(bool value);
    void ResumeWatching();
    void Warn(const QString &titleKey, const QString &messageKey) const;
    [[nodiscard]] std::unique_ptr<WorkflowStore> Store() const;
    [[nodiscard]] std::unique_ptr<OcrStore> Ocr() const;

    quorin::ui::hosting::QuorinContext &m_context;
    quorin::ui::ObjectListModel<BatchFile> *m_files; // children of this page, like the other models
    BatchFile *m_selectedFile = nullptr; // an item of m_files
    int m_actionIndex = 0;
    int m_level = 1;
    bool m_removeMetadata = false;
    // The protect step's choices; its permissions password also serves for removing passwords.
    tooldialogs::ProtectSettings m_protect;
    QString m_inputPassword;
    int m_imageFormat = 0;
    int m_resolutionIndex = 1;
    QString m_stampText;
    int m_positionIndex = 5;
    std::optional<double> m_fontSize = DefaultFontSize;
    QString m_outputFolder;
    QString m_suffix;
    int m_existingIndex = 0;
    quorin::ui::ObjectListModel<OcrLanguageOption> *m_ocrLanguages;
    std::optional<QString> m_ocrExecutable;
    quorin::ui::ObjectListModel<WorkflowStep> *m_steps;
    std::vector<SavedWorkflow> m_workflows;
    int m_selectedWorkflow = -1;
    QString m_watchFolder;
    int m_intervalMinutes = WatchSettings::DefaultIntervalMinutes;
    bool m_isWatching = false;
    QStringList m_watchLog;
    std::unique_ptr<FolderWatcher> m_watcher;
};

} // namespace lumivelle::batch
