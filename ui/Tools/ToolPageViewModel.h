#pragma once

#include "platform/core/Errors.h"
#include "ui/ObjectListModel.h"
#include "ui/Tools/ChoiceField.h"
#include "ui/Tools/ListField.h"
#include "ui/Tools/NoteField.h"
#include "ui/Tools/NumberField.h"
#include "ui/Tools/OutputField.h"
#include "ui/Tools/PathField.h"
#include "ui/Tools/TextField.h"
#include "ui/Tools/ToggleField.h"
#include "ui/Tools/ToolAction.h"
#include "ui/Tools/ToolMode.h"
#include "ui/shell/PageViewModel.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <stop_token>

namespace quorin::ui {
class RelayCommand;
}
namespace quorin::ui::hosting {
class QuorinContext;
}

namespace quorin::ui::tools {

// The base of a declarative tool page. A concrete tool declares its modes, fields and actions in its
// constructor through the factory methods and supplies each action's work; this class runs the work
// (busy flag, error text, cancellation), copies and saves results with the rules for secrets, clears the
// page, offers samples, masks revealed secrets when the user leaves, and leads back to its hub.
// Everything runs on the UI thread; work decides itself where its heavy part runs.
class ToolPageViewModel : public shell::PageViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Tool pages are made by the product module")
    Q_PROPERTY(QString category READ Category NOTIFY CategoryChanged)
    Q_PROPERTY(bool isSensitive READ IsSensitive CONSTANT)
    Q_PROPERTY(quorin::ui::ObjectListModelBase *modes READ ModesModel CONSTANT)
    Q_PROPERTY(bool hasModes READ HasModes NOTIFY HasModesChanged)
    Q_PROPERTY(
        quorin::ui::tools::ToolMode *selectedMode READ SelectedMode WRITE SetSelectedMode NOTIFY SelectedModeChanged)
    Q_PROPERTY(int selectedModeIndex READ SelectedModeIndex WRITE SetSelectedModeIndex NOTIFY SelectedModeChanged)
    Q_PROPERTY(bool isBusy READ IsBusy NOTIFY IsBusyChanged)
    Q_PROPERTY(QString error READ Error NOTIFY ErrorChanged)
    Q_PROPERTY(bool hasError READ HasError NOTIFY ErrorChanged)
    Q_PROPERTY(QString sensitiveBanner READ SensitiveBanner NOTIFY SensitiveBannerChanged)
    Q_PROPERTY(bool hasParent READ HasParent NOTIFY HasParentChanged)
    Q_PROPERTY(quorin::ui::RelayCommand *clearAllCommand READ ClearAllCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *backToHubCommand READ BackToHubCommand CONSTANT)
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    // The work of an action or a sample; it sees the command's cancellation through the token.
    using Work = std::function<QCoro::Task<>(std::stop_token stop)>;
    // Opens a text as a new document of the product's editor under the given file name.
    using EditorHandler = std::function<void(const QString &text, const QString &fileName)>;

    [[nodiscard]] hosting::QuorinContext &Context() const { return m_context; }
    [[nodiscard]] const QString &CategoryKey() const { return m_categoryKey; }
    [[nodiscard]] QString Category() const;
    // Extra search words for the hub.
    [[nodiscard]] const QString &Keywords() const { return m_keywords; }
    [[nodiscard]] bool IsSensitive() const { return m_isSensitive; }
    [[nodiscard]] const EditorHandler &OpenInEditor() const { return m_openInEditor; }
    // Settable at any time; announces nothing (JSON results read it when asked whether they can open).
    void SetOpenInEditor(EditorHandler handler) { m_openInEditor = std::move(handler); }

    [[nodiscard]] ObjectListModel<ToolMode> &Modes() const { return *m_modes; }
    // More than one mode: a single mode needs no selector.
    [[nodiscard]] bool HasModes() const { return m_modes->Count() > 1; }
    [[nodiscard]] ToolMode *SelectedMode() const { return m_selectedMode; }
    // Another mode empties the error; the mode already selected changes nothing.
    void SetSelectedMode(ToolMode *mode);
    [[nodiscard]] int SelectedModeIndex() const;
    void SetSelectedModeIndex(int index);
    [[nodiscard]] bool IsBusy() const { return m_isBusy; }
    [[nodiscard]] const QString &Error() const { return m_error; }
    [[nodiscard]] bool HasError() const { return !m_error.isEmpty(); }
    // Shows a message in the result card's error callout; an empty message hides it.
    void ShowError(const QString &message);
    [[nodiscard]] QString SensitiveBanner() const;
    [[nodiscard]] bool HasParent() const { return ParentPageId().has_value(); }
    [[nodiscard]] RelayCommand *ClearAllCommand() const { return m_clearAllCommand; }
    [[nodiscard]] RelayCommand *BackToHubCommand() const { return m_backToHubCommand; }

    // Runs work unless a run is already going (then it returns at once and changes nothing). While it runs
    // the page is busy and its error empty; a cancellation shows "Cancelled.", any other failure
    // DescribeError's text. After a successful run with markRun, the selected mode counts as run. Failures
    // of the work never reach the caller; a null work is an ArgumentNullException.
    [[nodiscard]] QCoro::Task<> RunAsync(Work work, bool markRun, std::stop_token stop = {});
    // Copies text through the sensitive clipboard and says so in the status bar; an empty text does
    // nothing. Clipboard failures reach the caller.
    [[nodiscard]] QCoro::Task<> CopyAsync(QString text, bool sensitive);
    // Asks for a target (and first, for a sensitive result, whether to write a secret unencrypted), then
    // writes the result's text atomically as a run of this page. A declined question or a cancelled picker
    // ends quietly; a failed write shows in the error and leaves no partial file.
    [[nodiscard]] QCoro::Task<> SaveOutputAsync(OutputField *output);
    // Empties every text, output and list field and unmarks every mode; other kinds keep their values.
    void ClearAll();
    // Shows the parent page, when there is one.
    void BackToHub();
    // A new, private folder for sample inputs under the temporary folder; nothing here deletes it.
    [[nodiscard]] QString SampleFolder() const;
    // Adds the samples the first time it is called on this page.
    void EnsureSamples();

    void OnActivated() override;
    // Masks every revealed secret input and result again; values stay.
    void OnDeactivated() override;

    // The input of mode at position index among those of kind T with that label key.
    // ArgumentNullException for a null mode, ArgumentOutOfRangeException when there is no such input.
    template<typename T>
    [[nodiscard]] static T *In(const ToolMode *mode, const QString &labelKey, int index = 0)
    {
        if (mode == nullptr) {
            throw core::ArgumentNullException(QStringLiteral("mode"));
        }
        int seen = 0;
        for (int row = 0; row < mode->Inputs().Count(); ++row) {
            auto *field = qobject_cast<T *>(mode->Inputs().At(row));
            if (field != nullptr && field->LabelKey() == labelKey && seen++ == index) {
                return field;
            }
        }
        throw core::ArgumentOutOfRangeException(QStringLiteral("index"));
    }

Q_SIGNALS:
    void CategoryChanged();
    void HasModesChanged();
    void SelectedModeChanged();
    void IsBusyChanged();
    void ErrorChanged();
    void SensitiveBannerChanged();
    void HasParentChanged();

protected:
    ToolPageViewModel(hosting::QuorinContext &context, const QString &id, const QString &titleKey,
        const QString &iconKey, const QString &descriptionKey, QString categoryKey, bool isSensitive);

    void OnLanguageChanged() override;
    // Adds sample actions with Sample(); nothing here.
    virtual void AddSamples() { }
    // The error text of a failed run: the failure's message.
    [[nodiscard]] virtual QString DescribeError(const std::exception &error) const;

    // Set while the page is built.
    void SetKeywords(QString keywords) { m_keywords = std::move(keywords); }

    // Factories: each makes one object of this page; only Mode and Sample add what they make.
    // A new mode, appended and selected when it is the first.
    ToolMode *Mode(const QString &titleKey, std::optional<QString> emptyKey = std::nullopt);
    [[nodiscard]] std::unique_ptr<TextField> Text(
        const QString &labelKey, TextFieldOptions options = {}, std::optional<QString> hintKey = std::nullopt);
    [[nodiscard]] std::unique_ptr<ChoiceField> Choice(
        const QString &labelKey, const std::vector<ChoiceSpec> &choices, std::optional<QString> hintKey = std::nullopt);
    [[nodiscard]] std::unique_ptr<ToggleField> Toggle(
        const QString &labelKey, bool isOn = false, std::optional<QString> hintKey = std::nullopt);
    [[nodiscard]] std::unique_ptr<NumberField> Number(const QString &labelKey, std::optional<double> value,
        double minimum, double maximum, std::optional<QString> hintKey = std::nullopt, double increment = 1);
    [[nodiscard]] std::unique_ptr<PathField> PathInput(const QString &labelKey, PathKind kind,
        PathFieldOptions options = {}, std::optional<QString> hintKey = std::nullopt);
    [[nodiscard]] std::unique_ptr<OutputField> Output(
        const QString &labelKey, OutputFieldOptions options = {}, std::optional<QString> hintKey = std::nullopt);
    [[nodiscard]] std::unique_ptr<NoteField> Note(const QString &textKey, ToolSeverity severity = ToolSeverity::Info);
    [[nodiscard]] std::unique_ptr<ListField> List(
        const QString &labelKey, std::optional<QString> hintKey = std::nullopt);
    // An action whose command runs the work as a run of this page that marks the selected mode as run.
    [[nodiscard]] std::unique_ptr<ToolAction> Action(
        const QString &labelKey, const QString &iconKey, Work run, bool primary = false);
    // Appends a "Sample" action to mode whose run fills the inputs without marking the mode as run.
    // ArgumentNullException for a null mode.
    void Sample(ToolMode *mode, Work fill);
    void Sample(ToolMode *mode, const std::function<void()> &fill);

    // The first mode with that title key; InvalidOperationException when there is none.
    [[nodiscard]] ToolMode *ModeOf(const QString &titleKey) const;

private:
    [[nodiscard]] ObjectListModelBase *ModesModel() const { return m_modes; }
    void SetIsBusy(bool value);
    void SetError(const QString &value);
    void SetStatus(const QString &text) const;
    [[nodiscard]] QCoro::Task<> WriteOutputAsync(QPointer<OutputField> output, QString path, std::stop_token stop);

    hosting::QuorinContext &m_context;
    QString m_categoryKey;
    QString m_keywords;
    bool m_isSensitive;
    EditorHandler m_openInEditor;
    ObjectListModel<ToolMode> *m_modes;
    ToolMode *m_selectedMode = nullptr;
    bool m_isBusy = false;
    QString m_error;
    bool m_samplesAdded = false;
    RelayCommand *m_clearAllCommand;
    RelayCommand *m_backToHubCommand;
};

} // namespace quorin::ui::tools
