/*
 * Shows the stored settings for editing and saves each edit at once. A setter compares, stores the
 * value, hands Save a small function that changes one field, and signals. LoadFrom sends stored
 * settings through the same setters with m_loading set, which keeps Save and ApplyAppearance from
 * acting, so showing values does not write them back. A save made anywhere returns through the
 * service's Changed signal and is posted to the UI thread as another LoadFrom. The longer actions
 * are coroutines that ask through a dialog first where needed, and several run inside RunAsync,
 * which turns expected failures into a notice.
 */
#include "ui/Pages/SettingsPageViewModel.h"

#include "platform/core/Errors.h"
#include "platform/core/ProductInfo.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/diagnostics/DiagnosticReport.h"
#include "platform/localization/Localizer.h"
#include "platform/storage/QuorinDatabase.h"
#include "platform/storage/SettingsService.h"
#include "platform/storage/Sqlite.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/Pages/DefaultAppViewModel.h"
#include "ui/RelayCommand.h"
#include "ui/UiDispatcher.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/hosting/QuorinRendering.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/ShellViewModel.h"
#include "ui/theming/ThemeCatalog.h"
#include "ui/theming/ThemeManager.h"
#include "ui/theming/ThemeResources.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QThread>

#include <cmath>

namespace quorin::ui::pages {

namespace {

using core::settings::AppSettings;

localization::Localizer &L()
{
    return localization::Localizer::Current();
}

// "Deutsch (German)": the culture's own name for its language, then the English one.
QString CultureLabel(const QString &culture)
{
    const QLocale locale(culture);
    return locale.nativeLanguageName() + QStringLiteral(" (") + QLocale::languageToString(locale.language())
        + QLatin1Char(')');
}

// Also used by LoadFrom to make an entry for a stored delay that the list does not offer.
Choice ClipboardChoice(int seconds)
{
    return Choice {.Value = seconds, .Label = L().Format(QStringLiteral("settings.clipboard.seconds"), {seconds})};
}

// Returns a copy, so the result stays valid after the searched vector is gone.
template<typename T, typename Match>
std::optional<T> FirstOf(const std::vector<T> &items, Match match)
{
    const auto found = std::find_if(items.begin(), items.end(), match);
    return found == items.end() ? std::nullopt : std::optional<T>(*found);
}

// Compares whole items, label included, so a choice built in another language is not found. No
// item and an item outside the list both give -1.
template<typename T>
int IndexIn(const ValueListModel<T> &list, const std::optional<T> &item)
{
    if (!item) {
        return -1;
    }
    const std::vector<T> items = list.Items();
    const auto found = std::find(items.begin(), items.end(), *item);
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

// An index outside the list, such as the -1 a view uses for no selection, becomes an empty
// optional instead of an out-of-range read.
template<typename T>
std::optional<T> ItemAt(const ValueListModel<T> &list, int index)
{
    return index >= 0 && index < list.Count() ? std::optional<T>(list.At(index)) : std::nullopt;
}

// The failures a data action reports to the user as its outcome; anything else is a fault for the
// safety net.
bool IsExpectedFailure(const std::exception &error)
{
    // A dynamic_cast on a pointer also accepts derived exception types and gives null for the
    // rest, so the order of these tests does not matter.
    return dynamic_cast<const core::IOException *>(&error) != nullptr
        || dynamic_cast<const core::UnauthorizedAccessException *>(&error) != nullptr
        || dynamic_cast<const core::InvalidDataException *>(&error) != nullptr
        || dynamic_cast<const storage::SqliteException *>(&error) != nullptr;
}

const std::vector<services::FileFilter> &JsonFilter()
{
    static const std::vector<services::FileFilter> filter {{QStringLiteral("JSON"), {QStringLiteral("*.json")}}};
    return filter;
}

} // namespace

SettingsPageViewModel::SettingsPageViewModel(hosting::QuorinContext &context, QObject *parent)
    : PageViewModel(QLatin1String(PageId), QStringLiteral("page.settings"), QStringLiteral("Icon.Settings"), parent)
    , m_context(context)
    , m_themes(new ValueListModel<ThemeChoice>(this))
    , m_accents(new ValueListModel<AccentChoice>(this))
    , m_languages(new ValueListModel<Choice>(this))
    , m_clipboardClearChoices(new ValueListModel<Choice>(this))
    , m_browseOutputFolderCommand(
          new AsyncRelayCommand([this](std::stop_token) { return BrowseOutputFolderAsync(); }, this))
    , m_clearOutputFolderCommand(new RelayCommand([this] { SetDefaultOutputFolder(QString()); }, this))
    , m_exportSettingsCommand(new AsyncRelayCommand([this](std::stop_token) { return ExportSettingsAsync(); }, this))
    , m_importSettingsCommand(new AsyncRelayCommand([this](std::stop_token) { return ImportSettingsAsync(); }, this))
    , m_restoreDefaultsCommand(new AsyncRelayCommand([this](std::stop_token) { return RestoreDefaultsAsync(); }, this))
    , m_openDataFolderCommand(new AsyncRelayCommand(
          [this](std::stop_token) { return m_context.Dialogs().OpenFolderInSystemAsync(DataFolder()); }, this))
    , m_backupDatabaseCommand(new AsyncRelayCommand([this](std::stop_token) { return BackupDatabaseAsync(); }, this))
    , m_exportDiagnosticsCommand(
          new AsyncRelayCommand([this](std::stop_token) { return ExportDiagnosticsAsync(); }, this))
    , m_deleteAllDataCommand(new AsyncRelayCommand(
          [this](std::stop_token) { return DeleteAllDataAsync(); }, [this] { return !m_dataWipePending; }, this))
{
    // The lists have to be filled before the first load, because LoadFrom looks its selections up
    // in them and takes the first language as fallback.
    BuildChoices();
    LoadFrom(m_context.Settings().Current());
    // Saves happen on any thread and handlers of other parts run inside them: the reload always waits
    // for the UI thread's queue.
    connect(
        &m_context.Settings(), &storage::SettingsService::Changed, this,
        [this](const AppSettings &saved) {
            // The direct connection runs this on the saving thread, so it touches no page state
            // and just posts a copy of the settings.
            PostTo(
                this, [this, saved] { LoadFrom(saved); }, QStringLiteral("showing the saved settings"));
        },
        Qt::DirectConnection);
}

void SettingsPageViewModel::BuildAppearanceChoices()
{
    std::vector<ThemeChoice> themes;
    for (const theming::QuorinThemeDefinition &theme : theming::ThemeCatalog::All()) {
        const theming::ThemePreview &preview = theme.Preview;
        themes.push_back(ThemeChoice {.Value = theme.Id,
            .Label = L().Get(theme.NameKey),
            .WindowBrush = QColor(preview.Window),
            .SidebarBrush = QColor(preview.Sidebar),
            .SurfaceBrush = QColor(preview.Surface),
            .TextBrush = QColor(preview.Text),
            .SecondaryTextBrush = QColor(preview.SecondaryText),
            .AccentBrush = QColor(preview.Accent)});
    }
    m_themes->Reset(themes);

    // Clearing the accent in a copy makes EffectiveAccent answer as if the user had chosen none,
    // which is the colour the automatic swatch has to show. The stored settings are not changed.
    AppSettings automatic = m_context.Settings().Current();
    automatic.AccentColor.clear();
    std::vector<AccentChoice> accents {AccentChoice {.Value = QString(),
        .Label = L().Get(QStringLiteral("settings.accent.auto")),
        .Brush = QColor(theming::ThemeManager::EffectiveAccent(automatic, m_context.Product().AccentColor))}};
    for (const QString &preset : theming::ThemeCatalog::AccentPresets()) {
        accents.push_back(AccentChoice {.Value = preset,
            .Label = L().Format(QStringLiteral("settings.accent.color"), {preset}),
            .Brush = QColor(preset)});
    }
    m_accents->Reset(accents);
}

// Labels are translated here, once, so the lists have to be built again after a language change.
// The system language must stay first, since LoadFrom falls back to the front entry.
void SettingsPageViewModel::BuildChoices()
{
    BuildAppearanceChoices();
    const localization::Localizer &localizer = m_context.Localizer();
    std::vector<Choice> languages {Choice {.Value = QString(), .Label = L().Get(QStringLiteral("language.system"))}};
    for (const QString &culture : localizer.AvailableCultures()) {
        const QString label = CultureLabel(culture);
        // A culture that is not marked as reviewed has its label wrapped in the preview text; its
        // value stays the plain culture name.
        languages.push_back(Choice {.Value = culture,
            .Label = localizer.IsReviewed(culture) ? label : L().Format(QStringLiteral("language.preview"), {label})});
    }
    languages.push_back(Choice {.Value = localization::Localizer::PseudoCulture.toString(),
        .Label = L().Get(QStringLiteral("language.pseudo"))});
    // The 0 entry is added by hand because it needs its own wording rather than the one with a
    // number of seconds.
    std::vector<Choice> delays {Choice {.Value = 0, .Label = L().Get(QStringLiteral("settings.clipboard.never"))}};
    for (const int seconds : ClipboardDelays) {
        delays.push_back(ClipboardChoice(seconds));
    }
    m_languages->Reset(languages);
    m_clipboardClearChoices->Reset(delays);
}

// An accent outside the presets leaves no swatch selected and shows up in the custom field alone.
// An empty accent equals the automatic entry's empty value, so that swatch is selected.
void SettingsPageViewModel::LoadAppearance(const AppSettings &settings)
{
    const std::vector<ThemeChoice> themes = m_themes->Items();
    SetSelectedTheme(FirstOf(themes, [&](const ThemeChoice &choice) { return choice.Value == settings.Theme; }));
    const std::vector<AccentChoice> accents = m_accents->Items();
    SetSelectedAccent(FirstOf(accents, [&](const AccentChoice &choice) {
        return choice.Value.compare(settings.AccentColor, Qt::CaseInsensitive) == 0;
    }));
    SetCustomAccent(settings.AccentColor);
    // ApplyAppearance returns early during a load and sends no signal, so it is sent here.
    Q_EMIT EffectiveAccentBrushChanged();
}

void SettingsPageViewModel::LoadFrom(const AppSettings &settings)
{
    // A plain flag, not a counter: the end of this method clears it whatever it was before. Every
    // setter call that must not save has to come before that point.
    m_loading = true;
    LoadAppearance(settings);
    const std::vector<Choice> languages = m_languages->Items();
    // A stored language that is not in the list is shown as the system language. Since this is a
    // load, the stored name is not overwritten.
    SetSelectedLanguage(FirstOf(languages, [&](const Choice &choice) {
        return choice.Value.toString().compare(settings.Language, Qt::CaseInsensitive) == 0;
    }).value_or(languages.front()));
    SetMaxConcurrentJobs(settings.MaxConcurrentJobs);
    SetWorkerMemoryLimit(settings.WorkerMemoryLimitMegabytes);
    SetDefaultOutputFolder(settings.DefaultOutputFolder);
    SetShowNotifications(settings.ShowNotifications);
    const std::vector<Choice> delays = m_clipboardClearChoices->Items();
    const int seconds = settings.SensitiveClipboardClearSeconds;
    // A delay outside the list, say 45 seconds, gets an entry of its own, so the page shows the
    // real value. That entry is not in the list, so its index is -1 while its text is still
    // available.
    SetSelectedClipboardClear(FirstOf(delays, [&](const Choice &choice) {
        return choice.Value.toInt() == seconds;
    }).value_or(ClipboardChoice(seconds)));
    SetRestoreWorkspace(settings.RestoreWorkspace);
    SetHardwareAcceleration(settings.HardwareAcceleration);
    m_loading = false;
}

// The change is applied to the settings as they are now, not to values kept by the page, so a
// field saved elsewhere in the meantime survives. If the result equals the current settings
// nothing is written, which also keeps a repeated value from setting off another save and reload.
void SettingsPageViewModel::Save(const Change &change)
{
    if (m_loading) {
        return;
    }
    const AppSettings current = m_context.Settings().Current();
    const AppSettings next = change(current);
    if (next == current) {
        return;
    }
    m_context.Settings().Save(next);
}

// Reads the stored settings rather than the page's fields, so setters must call it after Save.
// Without theme resources there is nothing to apply to.
void SettingsPageViewModel::ApplyAppearance()
{
    theming::ThemeResources *resources = theming::ThemeResources::Current();
    if (m_loading || resources == nullptr) {
        return;
    }
    theming::ThemeManager::ApplyAppearance(resources, m_context.Settings().Current(), m_context.Product().AccentColor);
    Q_EMIT EffectiveAccentBrushChanged();
}

// LoadFrom leaves the theme resources alone because its setters run with m_loading set. Import and
// restore therefore apply the theme through this method, which does not look at that flag.
void SettingsPageViewModel::ApplyGlobal(const AppSettings &settings)
{
    if (theming::ThemeResources *resources = theming::ThemeResources::Current()) {
        theming::ThemeManager::Apply(resources, settings.Theme);
    }
}

// An empty value clears the selection and is signalled, but the stored theme stays as it was.
void SettingsPageViewModel::SetSelectedTheme(const std::optional<ThemeChoice> &value)
{
    if (m_selectedTheme == value) {
        return;
    }
    m_selectedTheme = value;
    if (value) {
        Save([theme = value->Value](AppSettings s) {
            s.Theme = theme;
            return s;
        });
        ApplyAppearance();
    }
    Q_EMIT SelectedThemeChanged();
}

void SettingsPageViewModel::SetSelectedAccent(const std::optional<AccentChoice> &value)
{
    if (m_selectedAccent == value) {
        return;
    }
    m_selectedAccent = value;
    if (value) {
        Save([accent = value->Value](AppSettings s) {
            s.AccentColor = accent;
            return s;
        });
        // Keeps the custom field equal to the chosen swatch. For "#3a7bd5" the first save stores
        // that text, then SetCustomAccent saves it as "#3A7BD5". During a load LoadAppearance
        // fills the field itself.
        if (!m_loading) {
            SetCustomAccent(value->Value);
        }
        ApplyAppearance();
    }
    Q_EMIT SelectedAccentChanged();
}

// Text that is not yet a colour is kept and signalled, so the user can go on typing, but the last
// saved accent stays in force. A valid "#3a7bd5" is saved in upper case, and the reload after the
// save then shows it that way and picks the matching swatch if there is one.
void SettingsPageViewModel::SetCustomAccent(const QString &value)
{
    if (m_customAccent == value) {
        return;
    }
    m_customAccent = value;
    if (!m_loading && AppSettings::IsHexColor(value)) {
        Save([accent = value.toUpper()](AppSettings s) {
            s.AccentColor = accent;
            return s;
        });
        ApplyAppearance();
    }
    Q_EMIT CustomAccentChanged();
}

// An empty field counts as valid because it stands for the automatic accent.
bool SettingsPageViewModel::CustomAccentInvalid() const
{
    return !m_customAccent.isEmpty() && !AppSettings::IsHexColor(m_customAccent);
}

// Computed from the stored settings, so it does not follow custom text that has not been saved.
QColor SettingsPageViewModel::EffectiveAccentBrush() const
{
    return QColor(
        theming::ThemeManager::EffectiveAccent(m_context.Settings().Current(), m_context.Product().AccentColor));
}

void SettingsPageViewModel::SetSelectedLanguage(const std::optional<Choice> &value)
{
    if (m_selectedLanguage == value) {
        return;
    }
    m_selectedLanguage = value;
    if (value) {
        Save([language = value->Value.toString()](AppSettings s) {
            s.Language = language;
            return s;
        });
    }
    Q_EMIT SelectedLanguageChanged();
}

void SettingsPageViewModel::SetMaxConcurrentJobs(std::optional<double> value)
{
    if (m_maxConcurrentJobs == value) {
        return;
    }
    m_maxConcurrentJobs = value;
    // The field keeps what was entered while the saved number is cut to a whole one within range:
    // 3.7 gives 3, -2 gives 0 and an empty field gives 0.
    const double wanted = std::clamp(std::trunc(value.value_or(0)), 0.0, double(AppSettings::MaxConcurrentJobsLimit));
    Save([jobs = static_cast<qint32>(wanted)](AppSettings s) {
        s.MaxConcurrentJobs = jobs;
        return s;
    });
    // The hint reads the stored settings, so this signal has to follow Save.
    Q_EMIT ConcurrencyHintChanged();
    Q_EMIT MaxConcurrentJobsChanged();
}

void SettingsPageViewModel::SetWorkerMemoryLimit(int megabytes)
{
    // Clamped before the comparison, so a request above the maximum while the limit is already
    // there counts as no change: no save and no signal.
    const int wanted = std::clamp(megabytes, AppSettings::WorkerMemoryLimitMegabytesMinimum,
        AppSettings::WorkerMemoryLimitMegabytesMaximum);
    if (m_workerMemoryLimit == wanted) {
        return;
    }
    m_workerMemoryLimit = wanted;
    Save([wanted](AppSettings s) {
        s.WorkerMemoryLimitMegabytes = wanted;
        return s;
    });
    Q_EMIT WorkerMemoryLimitChanged();
}

QString SettingsPageViewModel::ConcurrencyHint() const
{
    return L().Format(QStringLiteral("settings.concurrency.hint"),
        {QThread::idealThreadCount(), m_context.Settings().Current().EffectiveMaxConcurrentJobs()});
}

// An empty string means no fixed folder, which is how the clear command resets it. The displayed
// text derives from this field, hence its own signal.
void SettingsPageViewModel::SetDefaultOutputFolder(const QString &value)
{
    if (m_defaultOutputFolder == value) {
        return;
    }
    m_defaultOutputFolder = value;
    Q_EMIT OutputFolderTextChanged();
    Save([value](AppSettings s) {
        s.DefaultOutputFolder = value;
        return s;
    });
    Q_EMIT DefaultOutputFolderChanged();
}

QString SettingsPageViewModel::OutputFolderText() const
{
    return m_defaultOutputFolder.isEmpty() ? L().Get(QStringLiteral("settings.output.next")) : m_defaultOutputFolder;
}

void SettingsPageViewModel::SetShowNotifications(bool value)
{
    if (m_showNotifications == value) {
        return;
    }
    m_showNotifications = value;
    Save([value](AppSettings s) {
        s.ShowNotifications = value;
        return s;
    });
    Q_EMIT ShowNotificationsChanged();
}

// Takes a whole Choice, which need not come from the list, and saves just its number of seconds.
void SettingsPageViewModel::SetSelectedClipboardClear(const std::optional<Choice> &value)
{
    if (m_selectedClipboardClear == value) {
        return;
    }
    m_selectedClipboardClear = value;
    if (value) {
        Save([seconds = value->Value.toInt()](AppSettings s) {
            s.SensitiveClipboardClearSeconds = seconds;
            return s;
        });
    }
    Q_EMIT SelectedClipboardClearChanged();
}

void SettingsPageViewModel::SetRestoreWorkspace(bool value)
{
    if (m_restoreWorkspace == value) {
        return;
    }
    m_restoreWorkspace = value;
    Save([value](AppSettings s) {
        s.RestoreWorkspace = value;
        return s;
    });
    Q_EMIT RestoreWorkspaceChanged();
}

void SettingsPageViewModel::SetHardwareAcceleration(bool value)
{
    if (m_hardwareAcceleration == value) {
        return;
    }
    m_hardwareAcceleration = value;
    Save([value](AppSettings s) {
        s.HardwareAcceleration = value;
        return s;
    });
    Q_EMIT HardwareAccelerationChanged();
}

// Compares the wanted setting with what the rendering reports; switching the option back makes the
// two agree and the need for a restart disappears.
bool SettingsPageViewModel::HardwareAccelerationRestartNeeded() const
{
    return m_hardwareAcceleration != hosting::QuorinRendering::HardwareAccelerated();
}

QString SettingsPageViewModel::DataFolder() const
{
    return m_context.Paths().Root();
}

// The object belongs to the context, so the caller must not delete it.
DefaultAppViewModel *SettingsPageViewModel::DefaultApp() const
{
    return &m_context.DefaultApp();
}

int SettingsPageViewModel::SelectedThemeIndex() const
{
    return IndexIn(*m_themes, m_selectedTheme);
}

void SettingsPageViewModel::SetSelectedThemeIndex(int index)
{
    SetSelectedTheme(ItemAt(*m_themes, index));
}

// Gives -1 for a custom accent, since no swatch holds it.
int SettingsPageViewModel::SelectedAccentIndex() const
{
    return IndexIn(*m_accents, m_selectedAccent);
}

// With -1 the selection is cleared and nothing is saved, so a custom accent is not lost when a
// view reports no selection.
void SettingsPageViewModel::SetSelectedAccentIndex(int index)
{
    SetSelectedAccent(ItemAt(*m_accents, index));
}

int SettingsPageViewModel::SelectedLanguageIndex() const
{
    return IndexIn(*m_languages, m_selectedLanguage);
}

void SettingsPageViewModel::SetSelectedLanguageIndex(int index)
{
    SetSelectedLanguage(ItemAt(*m_languages, index));
}

int SettingsPageViewModel::SelectedClipboardClearIndex() const
{
    return IndexIn(*m_clipboardClearChoices, m_selectedClipboardClear);
}

void SettingsPageViewModel::SetSelectedClipboardClearIndex(int index)
{
    SetSelectedClipboardClear(ItemAt(*m_clipboardClearChoices, index));
}

// Lets the view show a delay that is not in the list, where the index alone would be -1.
QString SettingsPageViewModel::SelectedClipboardClearText() const
{
    return m_selectedClipboardClear ? m_selectedClipboardClear->Label : QString();
}

// The settings are loaded again on each activation, without saving, so the fields match the store
// whatever was left in them.
void SettingsPageViewModel::OnActivated()
{
    m_context.DefaultApp().Refresh();
    LoadFrom(m_context.Settings().Current());
}

void SettingsPageViewModel::OnLanguageChanged()
{
    // Set here already so that a view writing an index back while the lists are reset cannot save
    // it. LoadFrom clears the flag at its end, so that call must stay.
    m_loading = true;
    // The rebuilt lists replace the old choices, whose labels are in the old language.
    m_selectedTheme.reset();
    // Emptying the selections makes the setters see a change even where a label is the same in
    // both languages, so their signals go out and views look up their index in the rebuilt lists.
    m_selectedAccent.reset();
    m_selectedLanguage.reset();
    m_selectedClipboardClear.reset();
    BuildChoices();
    LoadFrom(m_context.Settings().Current());
    // The number and the folder are usually unchanged, so their setters send no signal, yet the
    // texts made from them are translated and must be read again.
    Q_EMIT ConcurrencyHintChanged();
    Q_EMIT OutputFolderTextChanged();
}

// The C locale keeps the digits plain whatever the user's language. For the id "demo" on 5 March
// 2031 at 14:07 the name is "demo-diagnostics-20310305-1407.zip".
QString SettingsPageViewModel::DiagnosticsFileName(const QString &productId, const QDateTime &now)
{
    return productId + QStringLiteral("-diagnostics-") + QLocale::c().toString(now, QStringLiteral("yyyyMMdd-HHmm"))
        + QStringLiteral(".zip");
}

// Does nothing while the context has no shell.
void SettingsPageViewModel::NotifySuccess(const QString &titleKey)
{
    if (shell::ShellViewModel *shell = m_context.Shell()) {
        shell->Notify(shell::NotificationSeverity::Success, L().Get(titleKey), QString());
    }
}

void SettingsPageViewModel::NotifyError(const QString &titleKey, const QString &message)
{
    if (shell::ShellViewModel *shell = m_context.Shell()) {
        shell->Notify(shell::NotificationSeverity::Error, L().Get(titleKey), message);
    }
}

// The action is taken by value so that it lives in this coroutine's frame; a lambda that is itself
// a coroutine reads its captures from there after each wait. Without a success key the action
// reports its own success.
QCoro::Task<> SettingsPageViewModel::RunAsync(std::function<QCoro::Task<>()> action, std::optional<QString> successKey)
{
    QPointer self(this);
    try {
        co_await action();
        if (self && successKey) {
            self->NotifySuccess(*successKey);
        }
    } catch (const std::exception &error) {
        // Other exceptions go on unchanged to whoever awaits this task, here the command that
        // started it.
        if (!IsExpectedFailure(error)) {
            throw;
        }
        if (self) {
            self->NotifyError(QStringLiteral("error.operation.title"), core::ExceptionMessage(error));
        }
    }
}

QCoro::Task<> SettingsPageViewModel::BrowseOutputFolderAsync()
{
    QPointer self(this);
    const std::optional<QString> folder
        = co_await m_context.Dialogs().OpenFolderAsync(L().Get(QStringLiteral("settings.output.choose")));
    // A cancelled dialog gives no folder and leaves the setting alone. Otherwise the normal setter
    // is used, so the choice is saved and signalled like a typed one.
    if (self && folder) {
        self->SetDefaultOutputFolder(*folder);
    }
}

QCoro::Task<> SettingsPageViewModel::ExportSettingsAsync()
{
    const std::optional<QString> path
        = co_await m_context.Dialogs().SaveFileAsync(L().Get(QStringLiteral("settings.export")),
            m_context.Product().Id + QStringLiteral("-settings.json"), JsonFilter());
    if (!path) {
        co_return;
    }
    // The action captures the service and the path, not the page, so the export itself uses no
    // page state.
    storage::SettingsService *settings = &m_context.Settings();
    co_await RunAsync(
        [settings, path = *path] { return settings->ExportAsync(path, {}); }, QStringLiteral("settings.export.done"));
}

QCoro::Task<> SettingsPageViewModel::ImportSettingsAsync()
{
    QPointer self(this);
    const QStringList files
        = co_await m_context.Dialogs().OpenFilesAsync(L().Get(QStringLiteral("settings.import")), false, JsonFilter());
    if (!self || files.isEmpty()) {
        co_return;
    }
    co_await RunAsync(
        [self, file = files.first()]() -> QCoro::Task<> {
            // If the import throws, the lines below are skipped: theme and fields stay as they are
            // and RunAsync shows the error.
            const AppSettings imported = co_await self->m_context.Settings().ImportAsync(file, {});
            // Checked again because the page may have been destroyed while the file was read.
            if (self) {
                ApplyGlobal(imported);
                self->LoadFrom(imported);
            }
        },
        QStringLiteral("settings.import.done"));
}

QCoro::Task<> SettingsPageViewModel::RestoreDefaultsAsync()
{
    QPointer self(this);
    const bool confirmed = co_await m_context.Dialogs().ConfirmAsync(L().Get(QStringLiteral("settings.reset")),
        L().Get(QStringLiteral("settings.reset.confirm")), L().Get(QStringLiteral("settings.reset")),
        L().Get(QStringLiteral("common.cancel")));
    if (!self || !confirmed) {
        co_return;
    }
    // Saved first because the next two lines read the stored settings back. The fields are loaded
    // here directly, so they are right before the success notice appears.
    m_context.Settings().Save(AppSettings());
    ApplyGlobal(m_context.Settings().Current());
    LoadFrom(m_context.Settings().Current());
    NotifySuccess(QStringLiteral("settings.reset.done"));
}

QCoro::Task<> SettingsPageViewModel::BackupDatabaseAsync()
{
    QPointer self(this);
    // Database and folder are captured up front, so the work on the pool thread does not reach
    // into the page or its context.
    co_await RunAsync(
        [self, database = m_context.Database(), folder = m_context.Paths().Backups()]() -> QCoro::Task<> {
            const QString copy = co_await core::RunOnPool([database, folder] { return database->Backup(folder); });
            if (self && self->m_context.Shell() != nullptr) {
                // This notice names the copy's path, which RunAsync cannot know; that is why no
                // success key is passed.
                self->m_context.Shell()->NotifySaved(L().Get(QStringLiteral("settings.backup.done")), copy);
            }
        },
        std::nullopt);
}

QCoro::Task<> SettingsPageViewModel::ExportDiagnosticsAsync()
{
    const std::optional<QString> path
        = co_await m_context.Dialogs().SaveFileAsync(L().Get(QStringLiteral("settings.diagnostics.export")),
            DiagnosticsFileName(m_context.Product().Id, QDateTime::currentDateTime()),
            std::vector<services::FileFilter> {{QStringLiteral("ZIP"), {QStringLiteral("*.zip")}}});
    if (!path) {
        co_return;
    }
    // Product and paths are copied into the action, so creating the report does not depend on the
    // page.
    co_await RunAsync(
        [path = *path, product = m_context.Product(), paths = m_context.Paths()] {
            return core::diagnostics::DiagnosticReport::CreateAsync(path, product, paths, {});
        },
        QStringLiteral("settings.diagnostics.done"));
}

// Deletes nothing itself: it asks the context for the wipe and then asks the shell to exit.
// Without a confirmation, or if the page is gone by then, nothing happens.
QCoro::Task<> SettingsPageViewModel::DeleteAllDataAsync()
{
    QPointer self(this);
    const bool confirmed = co_await m_context.Dialogs().ConfirmAsync(L().Get(QStringLiteral("settings.wipe.title")),
        L().Format(QStringLiteral("settings.wipe.confirm"), {DataFolder()}),
        L().Get(QStringLiteral("settings.wipe.action")), L().Get(QStringLiteral("common.cancel")));
    if (!self || !confirmed) {
        co_return;
    }
    try {
        m_context.RequestDataWipe();
    } catch (const core::IOException &error) {
        NotifyError(QStringLiteral("settings.wipe.failed"), core::ExceptionMessage(error));
        co_return;
    }
    // Set only after the request went through, so a failed one can be tried again. It has to come
    // before RaiseCanExecuteChanged, because the command's condition reads this flag.
    m_dataWipePending = true;
    Q_EMIT DataWipePendingChanged();
    m_deleteAllDataCommand->RaiseCanExecuteChanged();
    NotifySuccess(QStringLiteral("settings.wipe.done"));
    // Requested last, after the flag and the notice are in place.
    if (m_context.Shell() != nullptr) {
        m_context.Shell()->RequestExit();
    }
}

} // namespace quorin::ui::pages
