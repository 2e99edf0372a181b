#pragma once

#include "app/Ocr/OcrSettings.h"
#include "engine/ocr/PdfOcrRunner.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <array>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

namespace quorin::ui {
class AsyncRelayCommand;
class RelayCommand;
} // namespace quorin::ui
namespace quorin::ui::services {
class IDialogService;
}

namespace lumivelle {

class OcrLanguageOption;
class OcrStore;

// The OCR dialog: finds Tesseract (or explains how to install it), lists the installed languages for the
// user to tick, takes the pages, the resolution and whether pages with text are included, remembers these
// choices in the store and runs the recognition the reader hands in while it shows progress. It does no
// OCR itself; Result is the outcome of a finished run, read by the reader once the window has closed.
// UI thread only.
class OcrViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the reader")
    Q_PROPERTY(int pageCount READ PageCount CONSTANT)
    Q_PROPERTY(int currentPage READ CurrentPage CONSTANT)
    Q_PROPERTY(QList<QObject *> languages READ LanguagesList NOTIFY LanguagesChanged)
    Q_PROPERTY(QList<QObject *> visibleLanguages READ VisibleLanguagesList NOTIFY VisibleLanguagesChanged)
    Q_PROPERTY(bool hasManyLanguages READ HasManyLanguages NOTIFY LanguagesChanged)
    Q_PROPERTY(QString languageFilter READ LanguageFilter WRITE SetLanguageFilter NOTIFY LanguageFilterChanged)
    Q_PROPERTY(QString executable READ ExecutableText NOTIFY ExecutableChanged)
    Q_PROPERTY(bool isMissing READ IsMissing NOTIFY ExecutableChanged)
    Q_PROPERTY(bool isFound READ IsFound NOTIFY ExecutableChanged)
    Q_PROPERTY(QString engineText READ EngineText NOTIFY ExecutableChanged)
    Q_PROPERTY(int scopeIndex READ ScopeIndex WRITE SetScopeIndex NOTIFY ScopeIndexChanged)
    Q_PROPERTY(QString rangeText READ RangeText WRITE SetRangeText NOTIFY RangeTextChanged)
    Q_PROPERTY(bool isRange READ IsRange NOTIFY ScopeIndexChanged)
    Q_PROPERTY(int resolutionIndex READ ResolutionIndex WRITE SetResolutionIndex NOTIFY ResolutionIndexChanged)
    Q_PROPERTY(bool includePagesWithText READ IncludePagesWithText WRITE SetIncludePagesWithText NOTIFY
            IncludePagesWithTextChanged)
    Q_PROPERTY(bool isRunning READ IsRunning NOTIFY IsRunningChanged)
    Q_PROPERTY(bool isSetup READ IsSetup NOTIFY IsRunningChanged)
    Q_PROPERTY(bool showOptions READ ShowOptions NOTIFY ShowOptionsChanged)
    Q_PROPERTY(bool showProblem READ ShowProblem NOTIFY ProblemChanged)
    Q_PROPERTY(double progress READ Progress NOTIFY ProgressChanged)
    Q_PROPERTY(QString progressText READ ProgressText NOTIFY ProgressTextChanged)
    Q_PROPERTY(QString error READ Error NOTIFY ErrorChanged)
    Q_PROPERTY(bool hasError READ HasError NOTIFY ErrorChanged)
    Q_PROPERTY(QString problem READ Problem NOTIFY ProblemChanged)
    Q_PROPERTY(bool hasProblem READ HasProblem NOTIFY ProblemChanged)
    Q_PROPERTY(QString installPage READ InstallPage CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *checkAgainCommand READ CheckAgainCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *chooseTesseractCommand READ ChooseTesseractCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *addLanguageCommand READ AddLanguageCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *recognizeCommand READ RecognizeCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *cancelCommand READ CancelCommand CONSTANT)
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    // The work behind Recognize: the request, the Tesseract program, the model folder, a sink for the
    // count of finished pages (called on the UI thread) and the run's stop token.
    using RecognizeFunction = std::function<QCoro::Task<quorin::pdfengine::ocr::OcrRunResult>(
        quorin::pdfengine::ocr::OcrRunRequest request, QString program, QString modelFolder,
        quorin::pdfengine::ocr::PdfOcrRunner::Progress progress, std::stop_token stop)>;

    static constexpr std::array<int, 3> Resolutions {200, 300, 400};
    // Above this many installed languages the list gets a find box.
    static constexpr int ManyLanguages = 12;
    static constexpr int PageSegmentation = 3;

    // Loads the settings from store and looks for Tesseract and its languages at once. store and dialogs
    // must outlive the model; currentPage is one-based.
    OcrViewModel(OcrStore &store, quorin::ui::services::IDialogService &dialogs, int pageCount, int currentPage,
        RecognizeFunction recognize, QObject *parent = nullptr);
    ~OcrViewModel() override;

    [[nodiscard]] int PageCount() const { return m_pageCount; }
    [[nodiscard]] int CurrentPage() const { return m_currentPage; }
    // Every installed language, the selected ones first, then by name; owned by the model.
    [[nodiscard]] const std::vector<OcrLanguageOption *> &Languages() const { return m_languages; }
    [[nodiscard]] QList<QObject *> LanguagesList() const;
    // The languages the list shows: the selected ones and those the filter matches.
    [[nodiscard]] const std::vector<OcrLanguageOption *> &VisibleLanguages() const { return m_visible; }
    [[nodiscard]] QList<QObject *> VisibleLanguagesList() const;
    [[nodiscard]] bool HasManyLanguages() const { return m_languages.size() > std::size_t(ManyLanguages); }
    [[nodiscard]] const QString &LanguageFilter() const { return m_languageFilter; }
    void SetLanguageFilter(const QString &value);
    // The full path of the Tesseract program found, or none.
    [[nodiscard]] const std::optional<QString> &Executable() const { return m_executable; }
    [[nodiscard]] QString ExecutableText() const { return m_executable.value_or(QString()); }
    [[nodiscard]] bool IsMissing() const { return !m_executable.has_value(); }
    [[nodiscard]] bool IsFound() const { return m_executable.has_value(); }
    // "Tesseract: <its folder>", empty while none is found.
    [[nodiscard]] QString EngineText() const;
    // 0 every page, 1 the current page, 2 the pages of RangeText.
    [[nodiscard]] int ScopeIndex() const { return m_scopeIndex; }
    void SetScopeIndex(int value);
    [[nodiscard]] const QString &RangeText() const { return m_rangeText; }
    void SetRangeText(const QString &value);
    [[nodiscard]] bool IsRange() const { return m_scopeIndex == 2; }
    // Into Resolutions: 200, 300 or 400 dpi.
    [[nodiscard]] int ResolutionIndex() const { return m_resolutionIndex; }
    void SetResolutionIndex(int value);
    [[nodiscard]] bool IncludePagesWithText() const { return m_includePagesWithText; }
    void SetIncludePagesWithText(bool value);
    [[nodiscard]] bool IsRunning() const { return m_isRunning; }
    [[nodiscard]] bool IsSetup() const { return !m_isRunning; }
    [[nodiscard]] bool ShowOptions() const { return IsFound() && !m_isRunning; }
    [[nodiscard]] bool ShowProblem() const { return HasProblem() && ShowOptions(); }
    // The share of the requested pages finished, 0 to 1, and the line that says so.
    [[nodiscard]] double Progress() const { return m_progress; }
    [[nodiscard]] const QString &ProgressText() const { return m_progressText; }
    // The message of the last failure; empty when none.
    [[nodiscard]] const QString &Error() const { return m_error; }
    [[nodiscard]] bool HasError() const { return !m_error.isEmpty(); }
    // The codes of the ticked languages, in list order.
    [[nodiscard]] QStringList SelectedLanguages() const;
    // Why Recognize cannot run yet, in the current language; empty when the input is valid.
    [[nodiscard]] QString Problem() const;
    [[nodiscard]] bool HasProblem() const { return !Problem().isEmpty(); }
    // The zero-based pages to recognise: the current page, the parsed range, or else every page.
    [[nodiscard]] std::vector<int> Pages() const;
    // The outcome of a finished run; none after a cancel, a failure or a close without a run.
    [[nodiscard]] const std::optional<quorin::pdfengine::ocr::OcrRunResult> &Result() const { return m_result; }
    // The web page that explains how to install Tesseract.
    [[nodiscard]] static QString InstallPage();

    // Looks for Tesseract again and rebuilds the language list, keeping the ticked languages.
    void Refresh();
    void CheckAgain();
    // Asks for the folder that holds the program. A folder without one is refused with a message and
    // nothing is saved, even when Tesseract is found elsewhere.
    [[nodiscard]] QCoro::Task<> ChooseTesseractAsync();
    // Copies language files the user picked into the store's model folder and ticks them.
    [[nodiscard]] QCoro::Task<> AddLanguageAsync();
    // Saves the choices, then runs the recognition until it finishes (the window is asked to close), is
    // cancelled or fails (Error says why).
    [[nodiscard]] QCoro::Task<> RecognizeAsync();
    // Stops a running recognition; when none runs, asks the window to close.
    void Cancel();

    [[nodiscard]] quorin::ui::RelayCommand *CheckAgainCommand() const { return m_checkAgainCommand; }
    [[nodiscard]] quorin::ui::AsyncRelayCommand *ChooseTesseractCommand() const { return m_chooseCommand; }
    [[nodiscard]] quorin::ui::AsyncRelayCommand *AddLanguageCommand() const { return m_addLanguageCommand; }
    [[nodiscard]] quorin::ui::AsyncRelayCommand *RecognizeCommand() const { return m_recognizeCommand; }
    [[nodiscard]] quorin::ui::RelayCommand *CancelCommand() const { return m_cancelCommand; }

Q_SIGNALS:
    void LanguagesChanged();
    void VisibleLanguagesChanged();
    void LanguageFilterChanged();
    void ExecutableChanged();
    void ScopeIndexChanged();
    void RangeTextChanged();
    void ResolutionIndexChanged();
    void IncludePagesWithTextChanged();
    void IsRunningChanged();
    void ShowOptionsChanged();
    void ProgressChanged();
    void ProgressTextChanged();
    void ErrorChanged();
    // Problem, HasProblem or ShowProblem may have changed.
    void ProblemChanged();
    void closeRequested();

private:
    void SetExecutable(std::optional<QString> value);
    void SetIsRunning(bool value);
    void SetProgress(int finished, int total);
    void SetError(const QString &value);
    void Filter();
    void RaiseProblem();
    // Empties Languages; its options are deleted once the list no longer shows them.
    void DropLanguages();
    // The languages to tick when the list is built afresh.
    [[nodiscard]] QStringList WantedLanguages() const;
    [[nodiscard]] std::vector<OcrLanguageOption *> BuildLanguages(const QStringList &wanted);
    // Saves the settings record; a file-system failure becomes Error and is not raised.
    [[nodiscard]] QCoro::Task<> SaveSettingsAsync();

    OcrStore &m_store;
    quorin::ui::services::IDialogService &m_dialogs;
    int m_pageCount;
    int m_currentPage;
    RecognizeFunction m_recognize;
    OcrSettings m_settings;
    std::vector<OcrLanguageOption *> m_languages; // children of this model
    std::vector<OcrLanguageOption *> m_visible;
    QString m_languageFilter;
    std::optional<QString> m_executable;
    int m_scopeIndex = 0;
    QString m_rangeText;
    int m_resolutionIndex = 1;
    bool m_includePagesWithText = false;
    bool m_isRunning = false;
    double m_progress = 0;
    QString m_progressText;
    QString m_error;
    std::optional<quorin::pdfengine::ocr::OcrRunResult> m_result;
    // Set only while a run is in progress: stops it.
    std::optional<std::stop_source> m_stop;
    quorin::ui::RelayCommand *m_checkAgainCommand;
    quorin::ui::AsyncRelayCommand *m_chooseCommand;
    quorin::ui::AsyncRelayCommand *m_addLanguageCommand;
    quorin::ui::AsyncRelayCommand *m_recognizeCommand;
    quorin::ui::RelayCommand *m_cancelCommand;
};

} // namespace lumivelle
