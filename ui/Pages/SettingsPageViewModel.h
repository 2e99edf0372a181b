/*
 * Declares the bindable state and commands of a settings form. Each editable field is a cached
 * copy of a stored value, with a getter, a setter and a change signal that makes QML read it
 * again. Lists have two faces over one object: C++ uses the typed model and an optional choice,
 * while QML gets the model's base class and a row index. Edits go out as functions that turn one
 * settings record into the next, and records come back in through the load methods. Longer actions
 * run as coroutines behind command objects, whose pointers stay constant for bindings.
 */
#pragma once

#include "platform/core/settings/AppSettings.h"
#include "ui/Pages/SettingsChoices.h"
#include "ui/ValueListModel.h"
#include "ui/shell/PageViewModel.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace quorin::ui {
// Forward declarations are enough for pointers in this header; the code that moc generates needs
// the complete types for the pointer properties, which the Q_MOC_INCLUDE lines in the class
// supply.
class AsyncRelayCommand;
class RelayCommand;
} // namespace quorin::ui
namespace quorin::ui::hosting {
class QuorinContext;
}

namespace quorin::ui::pages {

class DefaultAppViewModel;

// The settings page: edits the application settings one field at a time and saves each real change at
// once; theme and accent apply at once, the other effects follow from the settings service's change
// event. It also exports, imports and resets the settings, backs up the database, writes a diagnostic
// report and requests the deletion of all application data. Every saved record is loaded back (posted to
// the UI thread), so the page always shows the stored, normalised values. UI thread only.
class SettingsPageViewModel : public shell::PageViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the shell")
    Q_PROPERTY(quorin::ui::ValueListModelBase *themes READ ThemesModel CONSTANT)
    Q_PROPERTY(int selectedThemeIndex READ SelectedThemeIndex WRITE SetSelectedThemeIndex NOTIFY SelectedThemeChanged)
    Q_PROPERTY(quorin::ui::ValueListModelBase *accents READ AccentsModel CONSTANT)
    Q_PROPERTY(
        int selectedAccentIndex READ SelectedAccentIndex WRITE SetSelectedAccentIndex NOTIFY SelectedAccentChanged)
    Q_PROPERTY(QString customAccent READ CustomAccent WRITE SetCustomAccent NOTIFY CustomAccentChanged)
    Q_PROPERTY(bool customAccentInvalid READ CustomAccentInvalid NOTIFY CustomAccentChanged)
    Q_PROPERTY(QColor effectiveAccentBrush READ EffectiveAccentBrush NOTIFY EffectiveAccentBrushChanged)
    Q_PROPERTY(quorin::ui::ValueListModelBase *languages READ LanguagesModel CONSTANT)
    Q_PROPERTY(int selectedLanguageIndex READ SelectedLanguageIndex WRITE SetSelectedLanguageIndex NOTIFY
            SelectedLanguageChanged)
    Q_PROPERTY(double maxConcurrentJobs READ MaxConcurrentJobsValue WRITE SetMaxConcurrentJobsValue NOTIFY
            MaxConcurrentJobsChanged)
    Q_PROPERTY(QString concurrencyHint READ ConcurrencyHint NOTIFY ConcurrencyHintChanged)
    Q_PROPERTY(int workerMemoryLimit READ WorkerMemoryLimit WRITE SetWorkerMemoryLimit NOTIFY WorkerMemoryLimitChanged)
    Q_PROPERTY(QString defaultOutputFolder READ DefaultOutputFolder WRITE SetDefaultOutputFolder NOTIFY
            DefaultOutputFolderChanged)
    Q_PROPERTY(QString outputFolderText READ OutputFolderText NOTIFY OutputFolderTextChanged)
    Q_PROPERTY(bool showNotifications READ ShowNotifications WRITE SetShowNotifications NOTIFY ShowNotificationsChanged)
    Q_PROPERTY(quorin::ui::ValueListModelBase *clipboardClearChoices READ ClipboardClearChoicesModel CONSTANT)
    Q_PROPERTY(int selectedClipboardClearIndex READ SelectedClipboardClearIndex WRITE SetSelectedClipboardClearIndex
            NOTIFY SelectedClipboardClearChanged)
    Q_PROPERTY(QString selectedClipboardClearText READ SelectedClipboardClearText NOTIFY SelectedClipboardClearChanged)
    Q_PROPERTY(bool restoreWorkspace READ RestoreWorkspace WRITE SetRestoreWorkspace NOTIFY RestoreWorkspaceChanged)
    Q_PROPERTY(bool hardwareAcceleration READ HardwareAcceleration WRITE SetHardwareAcceleration NOTIFY
            HardwareAccelerationChanged)
    Q_PROPERTY(bool hardwareAccelerationRestartNeeded READ HardwareAccelerationRestartNeeded NOTIFY
            HardwareAccelerationChanged)
    Q_PROPERTY(QString dataFolder READ DataFolder CONSTANT)
    Q_PROPERTY(quorin::ui::pages::DefaultAppViewModel *defaultApp READ DefaultApp CONSTANT)
    Q_PROPERTY(bool dataWipePending READ DataWipePending NOTIFY DataWipePendingChanged)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *browseOutputFolderCommand READ BrowseOutputFolderCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *clearOutputFolderCommand READ ClearOutputFolderCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *exportSettingsCommand READ ExportSettingsCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *importSettingsCommand READ ImportSettingsCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *restoreDefaultsCommand READ RestoreDefaultsCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *openDataFolderCommand READ OpenDataFolderCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *backupDatabaseCommand READ BackupDatabaseCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *exportDiagnosticsCommand READ ExportDiagnosticsCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *deleteAllDataCommand READ DeleteAllDataCommand CONSTANT)
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")
    Q_MOC_INCLUDE("ui/RelayCommand.h")
    Q_MOC_INCLUDE("ui/Pages/DefaultAppViewModel.h")

public:
    static constexpr const char *PageId = "settings";
    // The offered clipboard-clearing delays, after "never".
    static constexpr int ClipboardDelays[] = {15, 30, 60, 120};

    explicit SettingsPageViewModel(hosting::QuorinContext &context, QObject *parent = nullptr);

    // Refers to the same object that ThemesModel() hands to QML, so C++ and the view work on one
    // list.
    [[nodiscard]] ValueListModel<ThemeChoice> &Themes() const { return *m_themes; }
    // Empty means that nothing is selected. The choice is returned as a copy, so it stays valid
    // when the selection changes later.
    [[nodiscard]] std::optional<ThemeChoice> SelectedTheme() const { return m_selectedTheme; }
    void SetSelectedTheme(const std::optional<ThemeChoice> &value);
    [[nodiscard]] ValueListModel<AccentChoice> &Accents() const { return *m_accents; }
    [[nodiscard]] std::optional<AccentChoice> SelectedAccent() const { return m_selectedAccent; }
    void SetSelectedAccent(const std::optional<AccentChoice> &value);
    // The reference is to the field itself, so its text changes with the next edit; copy it to
    // keep the old value.
    [[nodiscard]] const QString &CustomAccent() const { return m_customAccent; }
    void SetCustomAccent(const QString &value);
    // Not empty and not "#" with six hexadecimal digits.
    [[nodiscard]] bool CustomAccentInvalid() const;
    // The accent the stored settings give, with the product's accent as the last fallback.
    [[nodiscard]] QColor EffectiveAccentBrush() const;
    [[nodiscard]] ValueListModel<Choice> &Languages() const { return *m_languages; }
    [[nodiscard]] std::optional<Choice> SelectedLanguage() const { return m_selectedLanguage; }
    void SetSelectedLanguage(const std::optional<Choice> &value);
    // No number counts as 0 (automatic); fractions are truncated when saved.
    [[nodiscard]] std::optional<double> MaxConcurrentJobs() const { return m_maxConcurrentJobs; }
    void SetMaxConcurrentJobs(std::optional<double> value);
    // Reports the width that the stored settings give, not the one being edited.
    [[nodiscard]] QString ConcurrencyHint() const;
    // Megabytes for each document worker, kept within the record's range; workers started after the next
    // start of the program use it.
    [[nodiscard]] int WorkerMemoryLimit() const { return m_workerMemoryLimit; }
    void SetWorkerMemoryLimit(int megabytes);
    [[nodiscard]] const QString &DefaultOutputFolder() const { return m_defaultOutputFolder; }
    void SetDefaultOutputFolder(const QString &value);
    // No field stores this text, so it is worked out when read; OutputFolderTextChanged has to be
    // emitted whenever something it is built from changes.
    [[nodiscard]] QString OutputFolderText() const;
    [[nodiscard]] bool ShowNotifications() const { return m_showNotifications; }
    void SetShowNotifications(bool value);
    [[nodiscard]] ValueListModel<Choice> &ClipboardClearChoices() const { return *m_clipboardClearChoices; }
    [[nodiscard]] std::optional<Choice> SelectedClipboardClear() const { return m_selectedClipboardClear; }
    void SetSelectedClipboardClear(const std::optional<Choice> &value);
    [[nodiscard]] bool RestoreWorkspace() const { return m_restoreWorkspace; }
    void SetRestoreWorkspace(bool value);
    [[nodiscard]] bool HardwareAcceleration() const { return m_hardwareAcceleration; }
    void SetHardwareAcceleration(bool value);
    // The choice differs from what the process draws with, which changes only at the next start.
    [[nodiscard]] bool HardwareAccelerationRestartNeeded() const;
    // The property is CONSTANT, so bindings do not follow it: the path must stay the same for as
    // long as the page exists.
    [[nodiscard]] QString DataFolder() const;
    [[nodiscard]] DefaultAppViewModel *DefaultApp() const;
    // Set once deleting all data was confirmed and requested; never cleared.
    [[nodiscard]] bool DataWipePending() const { return m_dataWipePending; }

    [[nodiscard]] AsyncRelayCommand *BrowseOutputFolderCommand() const { return m_browseOutputFolderCommand; }
    [[nodiscard]] RelayCommand *ClearOutputFolderCommand() const { return m_clearOutputFolderCommand; }
    [[nodiscard]] AsyncRelayCommand *ExportSettingsCommand() const { return m_exportSettingsCommand; }
    [[nodiscard]] AsyncRelayCommand *ImportSettingsCommand() const { return m_importSettingsCommand; }
    [[nodiscard]] AsyncRelayCommand *RestoreDefaultsCommand() const { return m_restoreDefaultsCommand; }
    [[nodiscard]] AsyncRelayCommand *OpenDataFolderCommand() const { return m_openDataFolderCommand; }
    [[nodiscard]] AsyncRelayCommand *BackupDatabaseCommand() const { return m_backupDatabaseCommand; }
    [[nodiscard]] AsyncRelayCommand *ExportDiagnosticsCommand() const { return m_exportDiagnosticsCommand; }
    [[nodiscard]] AsyncRelayCommand *DeleteAllDataCommand() const { return m_deleteAllDataCommand; }

    // The suggested name of a diagnostic report written at local time now.
    [[nodiscard]] static QString DiagnosticsFileName(const QString &productId, const QDateTime &now);

    void OnActivated() override;

Q_SIGNALS:
    // The change signals carry no value. QML answers one by calling the READ accessor, so the new
    // state must be in place before the signal is emitted.
    void SelectedThemeChanged();
    void SelectedAccentChanged();
    // Notifies both customAccent and customAccentInvalid, so the validity must already match the
    // new text when this is emitted.
    void CustomAccentChanged();
    // Separate from the selection and custom text signals because the brush follows the stored
    // settings, which can still hold the old accent while an edit is under way.
    void EffectiveAccentBrushChanged();
    void SelectedLanguageChanged();
    void MaxConcurrentJobsChanged();
    // Separate from MaxConcurrentJobsChanged because the hint depends on the stored settings and
    // the number on the edit, so the two can change at different moments.
    void ConcurrencyHintChanged();
    void WorkerMemoryLimitChanged();
    void DefaultOutputFolderChanged();
    void OutputFolderTextChanged();
    void ShowNotificationsChanged();
    // Notifies the index and the text together; one emission refreshes both bindings.
    void SelectedClipboardClearChanged();
    void RestoreWorkspaceChanged();
    // Also notifies hardwareAccelerationRestartNeeded, which compares this choice with the running
    // state and so can flip with each change of it.
    void HardwareAccelerationChanged();
    void DataWipePendingChanged();

protected:
    void OnLanguageChanged() override;

private:
    using Change = std::function<core::settings::AppSettings(core::settings::AppSettings)>;

    // moc does not support class templates, so the property type is the plain base class of
    // ValueListModel. This accessor and those that follow can be private because the generated
    // property code is a member of this class.
    [[nodiscard]] ValueListModelBase *ThemesModel() const { return m_themes; }
    [[nodiscard]] ValueListModelBase *AccentsModel() const { return m_accents; }
    [[nodiscard]] ValueListModelBase *LanguagesModel() const { return m_languages; }
    [[nodiscard]] ValueListModelBase *ClipboardClearChoicesModel() const { return m_clipboardClearChoices; }
    // There is no index field: the row has to be derived from the selected choice and the model,
    // so it depends on the order in which the model is filled.
    [[nodiscard]] int SelectedThemeIndex() const;
    // Receives whatever the view writes. A Qt Quick ComboBox uses -1 for no current row, so the
    // index cannot be taken as a valid position without a check.
    void SetSelectedThemeIndex(int index);
    [[nodiscard]] int SelectedAccentIndex() const;
    void SetSelectedAccentIndex(int index);
    [[nodiscard]] int SelectedLanguageIndex() const;
    void SetSelectedLanguageIndex(int index);
    // A QML double has no empty state, so a missing number reads as 0: an empty field and a stored
    // 0 look the same to the view, while MaxConcurrentJobs() still tells them apart.
    [[nodiscard]] double MaxConcurrentJobsValue() const { return m_maxConcurrentJobs.value_or(0); }
    // The double converts to a filled optional, so a write from QML never clears the number; only
    // C++ callers can pass an empty one.
    void SetMaxConcurrentJobsValue(double value) { SetMaxConcurrentJobs(value); }
    [[nodiscard]] int SelectedClipboardClearIndex() const;
    void SetSelectedClipboardClearIndex(int index);
    [[nodiscard]] QString SelectedClipboardClearText() const;

    void BuildAppearanceChoices();
    void BuildChoices();
    void LoadAppearance(const core::settings::AppSettings &settings);
    // Since saved records are loaded back, filling the fields here must not count as a user edit,
    // or each load could set off another save.
    void LoadFrom(const core::settings::AppSettings &settings);
    // Takes a function instead of a finished record: change receives a settings record by value
    // and returns the new one. An edit should alter its own field and return the rest as received,
    // because a freshly built record would reset the other settings.
    void Save(const Change &change);
    void ApplyAppearance();
    // Static, so it has only the given record to work from and no access to the fields being
    // edited on a page.
    static void ApplyGlobal(const core::settings::AppSettings &settings);
    // The arguments are taken by value because a coroutine keeps its parameters in its frame,
    // while a reference could dangle after the first suspension. The captures of a lambda
    // coroutine live in the lambda object, so action must stay alive until the task it returned
    // has finished.
    [[nodiscard]] QCoro::Task<> RunAsync(std::function<QCoro::Task<>()> action, std::optional<QString> successKey);
    void NotifySuccess(const QString &titleKey);
    void NotifyError(const QString &titleKey, const QString &message);

    // These tasks must be awaited or handed to StartAndReport, or their exceptions are lost. As
    // member coroutines they keep a plain this pointer, so the page must still exist whenever one
    // resumes.
    [[nodiscard]] QCoro::Task<> BrowseOutputFolderAsync();
    [[nodiscard]] QCoro::Task<> ExportSettingsAsync();
    [[nodiscard]] QCoro::Task<> ImportSettingsAsync();
    [[nodiscard]] QCoro::Task<> RestoreDefaultsAsync();
    [[nodiscard]] QCoro::Task<> BackupDatabaseAsync();
    [[nodiscard]] QCoro::Task<> ExportDiagnosticsAsync();
    [[nodiscard]] QCoro::Task<> DeleteAllDataAsync();

    // Held by reference, so the context must outlive the page.
    hosting::QuorinContext &m_context;
    bool m_loading = false;
    // The model and command pointers have no default value, so the constructor must set each of
    // them; Themes() and the other typed accessors dereference theirs without a null test.
    ValueListModel<ThemeChoice> *m_themes;
    ValueListModel<AccentChoice> *m_accents;
    ValueListModel<Choice> *m_languages;
    ValueListModel<Choice> *m_clipboardClearChoices;
    // Holds a copy of the choice, not a row, so it survives a refill of the model; its display
    // data can then be older than the model's.
    std::optional<ThemeChoice> m_selectedTheme;
    std::optional<AccentChoice> m_selectedAccent;
    QString m_customAccent;
    std::optional<Choice> m_selectedLanguage;
    // Empty is a state of its own, distinct from 0, and is the initial one.
    std::optional<double> m_maxConcurrentJobs;
    int m_workerMemoryLimit = 0;
    QString m_defaultOutputFolder;
    bool m_showNotifications = false;
    std::optional<Choice> m_selectedClipboardClear;
    bool m_restoreWorkspace = false;
    // The chosen value, not the one the process draws with; the two may differ until the next
    // start.
    bool m_hardwareAcceleration = false;
    bool m_dataWipePending = false;
    // QML does not watch CONSTANT properties for changes, so a command replaced after the view was
    // bound would leave the view on the old pointer.
    AsyncRelayCommand *m_browseOutputFolderCommand;
    RelayCommand *m_clearOutputFolderCommand;
    AsyncRelayCommand *m_exportSettingsCommand;
    AsyncRelayCommand *m_importSettingsCommand;
    AsyncRelayCommand *m_restoreDefaultsCommand;
    // The one asynchronous command without a matching coroutine method in this class; its action
    // is given where the command is created.
    AsyncRelayCommand *m_openDataFolderCommand;
    AsyncRelayCommand *m_backupDatabaseCommand;
    AsyncRelayCommand *m_exportDiagnosticsCommand;
    AsyncRelayCommand *m_deleteAllDataCommand;
};

} // namespace quorin::ui::pages
