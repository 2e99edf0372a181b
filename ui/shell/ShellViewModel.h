#pragma once

#include "ui/services/DelayedCall.h"
#include "ui/shell/NotificationAction.h"
#include "ui/shell/NotificationSeverity.h"
#include "ui/shell/ObjectRefListModel.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorin::core {
class ILogger;
}
namespace quorin::core::settings {
struct AppSettings;
}
namespace quorin::jobs {
struct JobSnapshot;
}
namespace quorin::ui {
class RelayCommand;
}
namespace quorin::ui::hosting {
class QuorinContext;
}
namespace quorin::ui::services {
class SensitiveClipboard;
}

namespace quorin::ui::shell {

class CommandPaletteViewModel;
class NavigationGroup;
class NotificationItem;
class PageViewModel;
class ShellCommand;
struct ShellState;

// The shell's three footer pages (Jobs, Settings, About), made by whoever supplies them.
struct FooterPageFactory {
    std::function<std::unique_ptr<PageViewModel>(hosting::QuorinContext &)> Jobs;
    std::function<std::unique_ptr<PageViewModel>(hosting::QuorinContext &)> Settings;
    std::function<std::unique_ptr<PageViewModel>(hosting::QuorinContext &)> About;
};

// The state behind the main window: pages and navigation groups, the selection and its activation, the
// commands and the palette, the routing of dropped files, the close decision, the shell state that is
// saved between runs, the summary of running jobs, and the notification sink with its toasts. Created once
// at start-up; UI thread only. Changes that arrive on other threads (saved settings, job updates) are posted
// to the UI thread first.
class ShellViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created at start-up")
    Q_PROPERTY(quorin::ui::shell::PageViewModel *selectedPage READ SelectedPage WRITE SetSelectedPage NOTIFY SelectedPageChanged)
    Q_PROPERTY(quorin::ui::shell::PageViewModel *selectedMainPage READ SelectedMainPage WRITE SetSelectedMainPage NOTIFY SelectedMainPageChanged)
    Q_PROPERTY(quorin::ui::shell::PageViewModel *selectedFooterPage READ SelectedFooterPage WRITE SetSelectedFooterPage NOTIFY SelectedFooterPageChanged)
    Q_PROPERTY(quorin::ui::shell::ObjectRefListModel *pages READ Pages CONSTANT)
    Q_PROPERTY(quorin::ui::shell::ObjectRefListModel *footerPages READ FooterPages CONSTANT)
    Q_PROPERTY(quorin::ui::shell::ObjectRefListModel *navigationGroups READ NavigationGroups CONSTANT)
    Q_PROPERTY(quorin::ui::shell::CommandPaletteViewModel *palette READ Palette CONSTANT)
    Q_PROPERTY(bool isSidebarCollapsed READ IsSidebarCollapsed WRITE SetIsSidebarCollapsed NOTIFY IsSidebarCollapsedChanged)
    Q_PROPERTY(double sidebarWidth READ SidebarWidth WRITE SetSidebarWidth NOTIFY SidebarWidthChanged)
    Q_PROPERTY(QString statusText READ StatusText WRITE SetStatusText NOTIFY StatusTextChanged)
    Q_PROPERTY(QString productName READ ProductName CONSTANT)
    Q_PROPERTY(QString productIcon READ ProductIcon CONSTANT)
    Q_PROPERTY(QString tagline READ Tagline NOTIFY TaglineChanged)
    Q_PROPERTY(bool hasTagline READ HasTagline NOTIFY TaglineChanged)
    Q_PROPERTY(QString windowTitle READ WindowTitle NOTIFY WindowTitleChanged)
    Q_PROPERTY(QString paletteGestureText READ PaletteGestureText NOTIFY PaletteGestureTextChanged)
    Q_PROPERTY(bool isRightToLeft READ IsRightToLeft NOTIFY IsRightToLeftChanged)
    Q_PROPERTY(int activeJobCount READ ActiveJobCount NOTIFY ActiveJobCountChanged)
    Q_PROPERTY(double overallJobProgress READ OverallJobProgress NOTIFY OverallJobProgressChanged)
    Q_PROPERTY(bool hasActiveJobs READ HasActiveJobs NOTIFY HasActiveJobsChanged)
    Q_PROPERTY(QString jobsSummaryText READ JobsSummaryText NOTIFY JobsSummaryTextChanged)
    Q_PROPERTY(quorin::ui::shell::ObjectRefListModel *notifications READ Notifications CONSTANT)
    Q_PROPERTY(quorin::ui::shell::ObjectRefListModel *toasts READ Toasts CONSTANT)
    Q_PROPERTY(int unreadNotifications READ UnreadNotifications NOTIFY UnreadNotificationsChanged)
    Q_PROPERTY(bool isNotificationCenterOpen READ IsNotificationCenterOpen WRITE SetIsNotificationCenterOpen NOTIFY IsNotificationCenterOpenChanged)
    Q_PROPERTY(QString announcement READ Announcement NOTIFY AnnouncementChanged)
    Q_PROPERTY(quorin::ui::RelayCommand *toggleSidebarCommand READ ToggleSidebarCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *openJobsCommand READ OpenJobsCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *toggleNotificationCenterCommand READ ToggleNotificationCenterCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *clearNotificationsCommand READ ClearNotificationsCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *dismissToastCommand READ DismissToastCommand CONSTANT)
    Q_MOC_INCLUDE("ui/RelayCommand.h")
    Q_MOC_INCLUDE("ui/shell/CommandPaletteViewModel.h")
    Q_MOC_INCLUDE("ui/shell/PageViewModel.h")

public:
    static constexpr const char *StateKey = "shell";
    static constexpr double MinSidebarWidth = 180.0;
    static constexpr double MaxSidebarWidth = 440.0;
    static constexpr int MaxNotifications = 100;
    static constexpr int MaxRecentPages = 12;
    static constexpr auto ToastDuration = std::chrono::seconds(6);
    // Errors and notices that offer actions ("saved" notices among them) stay on screen this long.
    static constexpr auto LongToastDuration = std::chrono::seconds(12);

    // Sets context.Shell() to this object before the module's pages are created.
    ShellViewModel(hosting::QuorinContext &context, const FooterPageFactory &footerPages,
                   services::DelayedCall timer = services::UiTimer(), QObject *parent = nullptr);
    ~ShellViewModel() override;

    [[nodiscard]] hosting::QuorinContext &Context() const { return m_context; }
    [[nodiscard]] RefList<PageViewModel> *Pages() const { return m_pages; }
    [[nodiscard]] RefList<PageViewModel> *FooterPages() const { return m_footerPages; }
    [[nodiscard]] RefList<NavigationGroup> *NavigationGroups() const { return m_groups; }
    // The main pages followed by the footer pages.
    [[nodiscard]] QList<PageViewModel *> AllPages() const;
    [[nodiscard]] PageViewModel *JobsPage() const { return m_jobsPage; }
    [[nodiscard]] PageViewModel *SettingsPage() const { return m_settingsPage; }
    [[nodiscard]] PageViewModel *AboutPage() const { return m_aboutPage; }
    [[nodiscard]] CommandPaletteViewModel *Palette() const { return m_palette; }
    [[nodiscard]] const QList<ShellCommand *> &Commands() const { return m_commands; }
    // Created on first use; it asks the context for the dialog service at every copy.
    [[nodiscard]] services::SensitiveClipboard &SensitiveClipboard();

    [[nodiscard]] PageViewModel *SelectedPage() const { return m_selectedPage; }
    void SetSelectedPage(PageViewModel *page);
    [[nodiscard]] PageViewModel *SelectedMainPage() const;
    void SetSelectedMainPage(PageViewModel *page);
    [[nodiscard]] PageViewModel *SelectedFooterPage() const;
    void SetSelectedFooterPage(PageViewModel *page);
    [[nodiscard]] const QStringList &RecentPageIds() const { return m_recentPageIds; }
    [[nodiscard]] bool IsSidebarCollapsed() const { return m_isSidebarCollapsed; }
    void SetIsSidebarCollapsed(bool value);
    [[nodiscard]] double SidebarWidth() const { return m_sidebarWidth; }
    void SetSidebarWidth(double value);
    [[nodiscard]] const QString &StatusText() const { return m_statusText; }
    void SetStatusText(const QString &value);
    [[nodiscard]] QString ProductName() const;
    // The key of the title bar's mark: the product's icon when the icon set has it, else the first main
    // page's, else the settings page's.
    [[nodiscard]] QString ProductIcon() const;
    [[nodiscard]] QString Tagline() const;
    [[nodiscard]] bool HasTagline() const { return !Tagline().isEmpty(); }
    // The selected page's document, an en dash and the product name while the page shows a document;
    // otherwise the product name with its tagline.
    [[nodiscard]] QString WindowTitle() const;
    [[nodiscard]] QString PaletteGestureText() const;
    [[nodiscard]] bool IsRightToLeft() const;

    // The unfinished jobs as of the latest job update; both stay 0 until the first update arrives.
    [[nodiscard]] int ActiveJobCount() const { return m_activeJobCount; }
    // Mean progress of the unfinished jobs, in per cent.
    [[nodiscard]] double OverallJobProgress() const { return m_overallJobProgress; }
    [[nodiscard]] bool HasActiveJobs() const { return m_activeJobCount > 0; }
    [[nodiscard]] QString JobsSummaryText() const;

    // Selects the first page with that id; nothing when there is none.
    void Navigate(const QString &pageId);
    // Offers the paths to the selected page, then to every main page in order; warns when nobody takes them.
    [[nodiscard]] QCoro::Task<> HandleDroppedFilesAsync(QStringList paths);
    // Asks every page in order; the first that refuses is selected and the answer is false. While jobs
    // run, the user decides whether to exit anyway.
    [[nodiscard]] QCoro::Task<bool> CanCloseAsync();
    // Cancels every job; while jobs run, only after the user confirmed it.
    [[nodiscard]] QCoro::Task<> CancelAllJobsAsync();
    [[nodiscard]] ShellState CaptureState(double width, double height, qint32 x, qint32 y, bool maximized) const;
    void RequestExit() { Q_EMIT ExitRequested(); }

    // The notification sink. Titles and messages arrive localised.
    void Notify(NotificationSeverity severity, const QString &title, const QString &message);
    // A notice with the caller's actions: each runs the caller's command and then takes the toast away; the
    // first is the primary one. The actions stay usable from the notification centre after the toast left.
    NotificationItem *Notify(NotificationSeverity severity, const QString &title, const QString &message,
                             const std::vector<NotificationAction> &actions);
    // A file was written: the notice offers to reveal it. Without a message, the file name is shown.
    NotificationItem *NotifySaved(const QString &title, const QString &path, const std::optional<QString> &message = {});
    // Files were written into a folder: the notice offers to open it. Without a message, the folder is shown.
    NotificationItem *NotifySavedFolder(const QString &title, const QString &folder,
                                        const std::optional<QString> &message = {});

    [[nodiscard]] RefList<NotificationItem> *Notifications() const { return m_notifications; }
    [[nodiscard]] RefList<NotificationItem> *Toasts() const { return m_toasts; }
    // The toast list of the active secondary window, or null while the main window is active.
    [[nodiscard]] ObjectRefListModel *ActiveToasts() const { return m_activeToasts; }
    void SetActiveToasts(ObjectRefListModel *toasts) { m_activeToasts = toasts; }
    [[nodiscard]] int UnreadNotifications() const { return m_notifications->Count(); }
    [[nodiscard]] bool IsNotificationCenterOpen() const { return m_isNotificationCenterOpen; }
    void SetIsNotificationCenterOpen(bool value);
    [[nodiscard]] const QString &Announcement() const { return m_announcement; }

    [[nodiscard]] RelayCommand *ToggleSidebarCommand() const { return m_toggleSidebarCommand; }
    [[nodiscard]] RelayCommand *OpenJobsCommand() const { return m_openJobsCommand; }
    [[nodiscard]] RelayCommand *ToggleNotificationCenterCommand() const { return m_toggleNotificationCenterCommand; }
    [[nodiscard]] RelayCommand *ClearNotificationsCommand() const { return m_clearNotificationsCommand; }
    [[nodiscard]] RelayCommand *DismissToastCommand() const { return m_dismissToastCommand; }

Q_SIGNALS:
    void SelectedPageChanging();
    void SelectedPageChanged();
    void SelectedMainPageChanged();
    void SelectedFooterPageChanged();
    void IsSidebarCollapsedChanged();
    void SidebarWidthChanged();
    void StatusTextChanged();
    void TaglineChanged();
    void WindowTitleChanged();
    void PaletteGestureTextChanged();
    void IsRightToLeftChanged();
    void ActiveJobCountChanged();
    void OverallJobProgressChanged();
    void HasActiveJobsChanged();
    void JobsSummaryTextChanged();
    void CommandsChanged();
    void UnreadNotificationsChanged();
    void IsNotificationCenterOpenChanged();
    void AnnouncementChanged();
    void FullScreenToggleRequested();
    void ExitRequested();

private:
    void CreatePages(const FooterPageFactory &footerPages);
    void BuildNavigationGroups();
    void RegisterBuiltInCommands();
    void AddCommand(const QString &id, const QString &titleKey, QObject *command,
                    std::optional<QString> gesture = std::nullopt);
    void ApplyShortcutOverrides(const core::settings::AppSettings &settings);
    void SubscribeToChanges();
    void Restore();
    void OnJobUpdated(const jobs::JobSnapshot &snapshot);
    void SetActiveJobCount(int value);
    void SetOverallJobProgress(double value);
    void NotifyJobFinished(const jobs::JobSnapshot &snapshot);
    void RememberRecent(const QString &pageId);
    void SetAnnouncement(const QString &value);
    void Show(NotificationItem *item, std::chrono::seconds duration);
    NotificationItem *ShowSaved(const QString &title, const QString &message,
                                std::function<QCoro::Task<>()> open);
    void RemoveToast(NotificationItem *item);
    void ReleaseIfUnlisted(NotificationItem *item);

    hosting::QuorinContext &m_context;
    std::shared_ptr<core::ILogger> m_logger;
    services::DelayedCall m_timer;
    RefList<PageViewModel> *m_pages;
    RefList<PageViewModel> *m_footerPages;
    RefList<NavigationGroup> *m_groups;
    RefList<NotificationItem> *m_notifications;
    RefList<NotificationItem> *m_toasts;
    ObjectRefListModel *m_activeToasts = nullptr;
    PageViewModel *m_jobsPage = nullptr;
    PageViewModel *m_settingsPage = nullptr;
    PageViewModel *m_aboutPage = nullptr;
    CommandPaletteViewModel *m_palette;
    QList<ShellCommand *> m_commands;
    services::SensitiveClipboard *m_sensitiveClipboard = nullptr;
    RelayCommand *m_toggleSidebarCommand;
    RelayCommand *m_openJobsCommand;
    RelayCommand *m_toggleNotificationCenterCommand;
    RelayCommand *m_clearNotificationsCommand;
    RelayCommand *m_dismissToastCommand;
    PageViewModel *m_selectedPage = nullptr;
    QStringList m_recentPageIds;
    bool m_isSidebarCollapsed = false;
    double m_sidebarWidth = 0;
    QString m_statusText;
    bool m_isNotificationCenterOpen = false;
    QString m_announcement;
    int m_activeJobCount = 0;
    double m_overallJobProgress = 0;
};

} // namespace quorin::ui::shell
