/*
 * Drives the main window: it owns the pages and commands, tracks the selected page, sums up the
 * running jobs and shows notices. The constructor builds these in a fixed order, pages before
 * commands before shortcuts, then subscribes to changes and restores the saved state last. Page
 * changes all go through SetSelectedPage, and notices all go through Show. Settings and job
 * changes can start on other threads and are moved to this object's thread before they touch view
 * state. A notice can be in the notification list and in a toast list at once, and it is deleted
 * when it has left the lists checked by ReleaseIfUnlisted.
 */
#include "ui/shell/ShellViewModel.h"

#include "platform/core/Errors.h"
#include "platform/core/ProductInfo.h"
#include "platform/core/logging/Logging.h"
#include "platform/core/settings/AppSettings.h"
#include "platform/jobs/JobQueue.h"
#include "platform/jobs/JobUpdatesAdapter.h"
#include "platform/localization/Localizer.h"
#include "platform/storage/SettingsService.h"
#include "platform/storage/StateStore.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/Pages/JobsPageViewModel.h"
#include "ui/RelayCommand.h"
#include "ui/SafetyNet.h"
#include "ui/UiDispatcher.h"
#include "ui/hosting/IProductModule.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/services/SensitiveClipboard.h"
#include "ui/shell/CommandPaletteViewModel.h"
#include "ui/shell/NavigationGroup.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/PageViewModel.h"
#include "ui/shell/ShellCommand.h"
#include "ui/shell/ShellState.h"
#include "ui/theming/IconSet.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace quorin::ui::shell {

namespace {

localization::Localizer &L()
{
    return localization::Localizer::Current();
}

// Moves a page from its unique_ptr into QObject ownership: owner deletes it from now on, and the
// returned pointer is only a reference. The text in what serves the error message alone.
PageViewModel *Adopt(std::unique_ptr<PageViewModel> page, QObject *owner, const char *what)
{
    if (!page) {
        throw core::InvalidOperationException(QStringLiteral("The %1 page was not created.").arg(QLatin1String(what)));
    }
    page->setParent(owner);
    return page.release();
}

// Runs a command object's "execute()". The shared command types check canExecute themselves and offer no
// way around it, so a caller's command that refuses does not run.
void ExecuteCommand(QObject *command)
{
    if (command != nullptr) {
        // The direct connection runs the command before this returns, so Notify can count on the
        // action having been started when it removes the toast.
        QMetaObject::invokeMethod(command, "execute", Qt::DirectConnection);
    }
}

// Whether a command object can run now: it still exists, and says so when it has a "canExecute".
bool CanRun(const QObject *command)
{
    if (command == nullptr) {
        return false;
    }
    // A missing property gives an invalid value and counts as runnable, unlike in
    // ShellCommand::TryExecute, where it counts as not executable.
    const QVariant canExecute = command->property("canExecute");
    return !canExecute.isValid() || canExecute.toBool();
}

// Tells wrapper whenever what CanRun says of command may have changed.
void FollowCanRun(QObject *command, RelayCommand *wrapper)
{
    if (command == nullptr) {
        return;
    }
    // Qt clears QPointers before it emits destroyed, so a wrapper whose check holds the command in
    // a QPointer already sees null when it is asked again.
    QObject::connect(command, &QObject::destroyed, wrapper, &RelayCommand::RaiseCanExecuteChanged);
    const QMetaObject *type = command->metaObject();
    // The command is known only as a QObject, so its notify signal is found through the
    // meta-object at run time. It is chained to the wrapper's CanExecuteChanged(), which is looked
    // up by that exact text: renaming the signal would still compile but break the link.
    const int index = type->indexOfProperty("canExecute");
    if (index >= 0 && type->property(index).hasNotifySignal()) {
        QObject::connect(command, type->property(index).notifySignal(), wrapper,
            wrapper->metaObject()->method(wrapper->metaObject()->indexOfSignal("CanExecuteChanged()")));
    }
}

} // namespace

ShellViewModel::ShellViewModel(hosting::QuorinContext &context, const FooterPageFactory &footerPages,
                               services::DelayedCall timer, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_logger(context.CreateLogger(QStringLiteral("Shell")))
    , m_timer(std::move(timer))
    , m_pages(new RefList<PageViewModel>(this))
    , m_footerPages(new RefList<PageViewModel>(this))
    , m_groups(new RefList<NavigationGroup>(this))
    , m_notifications(new RefList<NotificationItem>(this))
    , m_toasts(new RefList<NotificationItem>(this))
    , m_palette(new CommandPaletteViewModel([this] { return m_commands; }, this))
    , m_toggleSidebarCommand(new RelayCommand([this] { SetIsSidebarCollapsed(!m_isSidebarCollapsed); }, this))
    , m_openJobsCommand(new RelayCommand([this] { SetSelectedPage(m_jobsPage); }, this))
    , m_toggleNotificationCenterCommand(
          new RelayCommand([this] { SetIsNotificationCenterOpen(!m_isNotificationCenterOpen); }, this))
    , m_clearNotificationsCommand(new RelayCommand(
          [this] {
              // The list is copied because the items are still needed after Clear. They are
              // released only once they are off the list, and one that is still showing as a toast
              // stays alive until the toast goes.
              const QList<NotificationItem *> cleared = m_notifications->Items();
              m_notifications->Clear();
              Q_EMIT UnreadNotificationsChanged();
              for (NotificationItem *item : cleared) {
                  ReleaseIfUnlisted(item);
              }
          },
          this))
    , m_dismissToastCommand(new RelayCommand(
          [this](const QVariant &parameter) {
              auto *item = qobject_cast<NotificationItem *>(parameter.value<QObject *>());
              // Remove reports whether the toast was listed, so a second dismissal of the same one
              // does nothing. The notice itself normally stays in the notification list.
              if (item != nullptr && m_toasts->Remove(item)) {
                  ReleaseIfUnlisted(item);
              }
          },
          this))
{
    // The factories below receive only the context, so the shell is registered there first. While
    // they run it is still incomplete: no page is selected and no saved state has been applied.
    m_context.SetShell(this);
    CreatePages(footerPages);
    RegisterBuiltInCommands();
    for (std::unique_ptr<ShellCommand> &command : m_context.Module().CreateCommands(m_context)) {
        // The shell becomes the owner before the unique_ptr lets go; m_commands holds plain
        // pointers. Module commands follow the built-in ones in that list.
        command->setParent(this);
        m_commands.append(command.release());
    }
    // A new ShellCommand has no active gesture, not even its default, so this has to follow the
    // last addition to m_commands.
    ApplyShortcutOverrides(m_context.Settings().Current());
    SubscribeToChanges();
    Restore();
    SetStatusText(L().Get(QStringLiteral("status.ready")));
}

ShellViewModel::~ShellViewModel()
{
    // Another shell may have registered itself in the meantime, and its entry must stay.
    if (m_context.Shell() == this) {
        m_context.SetShell(nullptr);
    }
}

void ShellViewModel::CreatePages(const FooterPageFactory &footerPages)
{
    for (std::unique_ptr<PageViewModel> &page : m_context.Module().CreatePages(m_context)) {
        PageViewModel *adopted = Adopt(std::move(page), this, "product");
        // Only the selected page's document names the window.
        connect(adopted, &PageViewModel::DocumentTitleChanged, this, [this, adopted] {
            if (adopted == m_selectedPage) {
                Q_EMIT WindowTitleChanged();
            }
        });
        m_pages->Append(adopted);
    }
    // The groups are made from the product's pages alone; the footer pages have a list of their
    // own and join no group.
    BuildNavigationGroups();
    m_jobsPage = Adopt(footerPages.Jobs(m_context), this, "jobs");
    m_settingsPage = Adopt(footerPages.Settings(m_context), this, "settings");
    m_aboutPage = Adopt(footerPages.About(m_context), this, "about");
    for (PageViewModel *page : {m_jobsPage, m_settingsPage, m_aboutPage}) {
        m_footerPages->Append(page);
    }
}

// Groups appear in the order in which their keys first occur, and pages with one key need not be
// neighbours: keys A, B, A give group A with the first and third page, then group B with the
// second. A page that is left out of the navigation stays in m_pages, so it can still be selected
// by its id.
void ShellViewModel::BuildNavigationGroups()
{
    for (PageViewModel *page : m_pages->Items()) {
        if (!page->ShowInNavigation()) {
            continue;
        }
        const QList<NavigationGroup *> groups = m_groups->Items();
        const auto found = std::find_if(groups.begin(), groups.end(), [page](const NavigationGroup *group) {
            return group->TitleKey() == page->NavigationGroupKey();
        });
        NavigationGroup *group = found != groups.end() ? *found : nullptr;
        if (group == nullptr) {
            group = new NavigationGroup(this, page->NavigationGroupKey());
            m_groups->Append(group);
        }
        group->Pages()->Append(page);
    }
}

void ShellViewModel::AddCommand(const QString &id, const QString &titleKey, QObject *command,
                                std::optional<QString> gesture)
{
    // The command arrives without a parent, and ShellCommand takes it over as its child.
    m_commands.append(new ShellCommand(id, titleKey, command, std::move(gesture), this));
}

// The lambdas look up pages and services when they run, not when they are registered. The ids are
// also the keys under which shortcut overrides are stored, so changing one cuts it off from the
// user's saved gesture.
void ShellViewModel::RegisterBuiltInCommands()
{
    AddCommand(QStringLiteral("app.palette"), QStringLiteral("cmd.palette"),
               new RelayCommand([this] { m_palette->Open(); }), QStringLiteral("Ctrl+Shift+P"));
    // The toggle command is wrapped in a new one because ShellCommand reparents what it is given,
    // while m_toggleSidebarCommand has to stay a child of this object. The notification and jobs
    // commands below do the same.
    AddCommand(QStringLiteral("app.sidebar"), QStringLiteral("cmd.sidebar"),
               new RelayCommand([this] { m_toggleSidebarCommand->Execute(); }), QStringLiteral("Ctrl+B"));
    AddCommand(QStringLiteral("app.fullscreen"), QStringLiteral("cmd.fullscreen"),
               new RelayCommand([this] { Q_EMIT FullScreenToggleRequested(); }), QStringLiteral("F11"));
    AddCommand(QStringLiteral("app.notifications"), QStringLiteral("cmd.notifications"),
               new RelayCommand([this] { m_toggleNotificationCenterCommand->Execute(); }));
    AddCommand(QStringLiteral("app.jobs"), QStringLiteral("cmd.jobs"),
               new RelayCommand([this] { m_openJobsCommand->Execute(); }), QStringLiteral("Ctrl+J"));
    // ShellCommand turns this gesture into "Ctrl+,". The alias keeps the comma from being confused
    // with the one that separates strokes in a key sequence.
    AddCommand(QStringLiteral("app.settings"), QStringLiteral("cmd.settings"),
               new RelayCommand([this] { SetSelectedPage(m_settingsPage); }), QStringLiteral("Ctrl+OemComma"));
    AddCommand(QStringLiteral("app.about"), QStringLiteral("cmd.about"),
               new RelayCommand([this] { SetSelectedPage(m_aboutPage); }));
    AddCommand(QStringLiteral("jobs.cancelAll"), QStringLiteral("cmd.cancelAllJobs"),
        new AsyncRelayCommand([this](std::stop_token) { return CancelAllJobsAsync(); }));
    AddCommand(QStringLiteral("app.logs"), QStringLiteral("cmd.openLogs"),
               new AsyncRelayCommand([this](std::stop_token) {
                   return m_context.Dialogs().OpenFolderInSystemAsync(m_context.Paths().Logs());
               }));
    AddCommand(QStringLiteral("app.diagnostics"), QStringLiteral("cmd.exportDiagnostics"),
               new RelayCommand([this] {
                   // The settings page is held as a plain PageViewModel, so its command is fetched
                   // by property name. If the page has no such property the result is null, which
                   // ExecuteCommand ignores.
                   ExecuteCommand(m_settingsPage->property("exportDiagnosticsCommand").value<QObject *>());
               }));
    AddCommand(QStringLiteral("app.exit"), QStringLiteral("cmd.exit"), new RelayCommand([this] { RequestExit(); }));
}

void ShellViewModel::ApplyShortcutOverrides(const core::settings::AppSettings &settings)
{
    // Settings without overrides are treated as an empty map and not skipped, so that commands
    // overridden earlier return to their defaults. The static object gives the reference below
    // something lasting to bind to.
    static const core::settings::ShortcutMap none;
    const core::settings::ShortcutMap &overrides = settings.ShortcutOverrides ? *settings.ShortcutOverrides : none;
    for (ShellCommand *command : std::as_const(m_commands)) {
        command->ApplyOverride(overrides);
    }
    Q_EMIT CommandsChanged();
    // The palette's gesture text is read from the command list, so it may have changed along with
    // the gestures.
    Q_EMIT PaletteGestureTextChanged();
}

void ShellViewModel::SubscribeToChanges()
{
    // Settings are saved on whichever thread saves them; the overrides touch view state, so they are
    // applied on the UI thread.
    connect(
        &m_context.Settings(), &storage::SettingsService::Changed, this,
        [this](const core::settings::AppSettings &settings) {
            // The settings are captured by value: the posted work runs later, when the object the
            // signal referred to may be gone.
            PostTo(this, [this, settings] { ApplyShortcutOverrides(settings); },
                   QStringLiteral("applying shortcut overrides"));
        },
        Qt::DirectConnection);
    // The queue announces changes on the thread that made them; the adapter hands them over on this
    // object's thread, in the order they were announced.
    auto *jobUpdates = new jobs::JobUpdatesAdapter(m_context.Jobs(), this);
    connect(jobUpdates, &jobs::JobUpdatesAdapter::JobUpdated, this,
            GuardedSlot(QStringLiteral("applying a job update"),
                        [this](const jobs::JobSnapshot &snapshot) { OnJobUpdated(snapshot); }));
    // These texts are put together on each read, so a change of language needs no more than the
    // signals.
    connect(&L(), &localization::Localizer::TextsChanged, this, [this] {
        Q_EMIT JobsSummaryTextChanged();
        Q_EMIT TaglineChanged();
        Q_EMIT WindowTitleChanged();
    });
    connect(&L(), &localization::Localizer::IsRightToLeftChanged, this, &ShellViewModel::IsRightToLeftChanged);
}

// Picks the opening page in this order: the module's start page, the page saved last time, the
// first product page, the settings page. An id that matches no page falls through to the next
// choice. The saved window size and position are not applied here.
void ShellViewModel::Restore()
{
    const bool restore = m_context.Settings().Current().RestoreWorkspace;
    // With restoring switched off the state stays empty, and the same path as on a first run is
    // taken.
    const std::optional<ShellState> state =
        restore ? m_context.State().Get<ShellState>(QLatin1String(StateKey)) : std::nullopt;
    PageViewModel *candidate = nullptr;
    if (state) {
        SetIsSidebarCollapsed(state->SidebarCollapsed);
        SetSidebarWidth(state->SidebarWidth);
        for (NavigationGroup *group : m_groups->Items()) {
            // This only folds groups and unfolds none. A group without a title key has nothing to
            // be remembered by, and CaptureState leaves it out as well.
            if (state->CollapsedGroups && group->TitleKey() && state->CollapsedGroups->contains(*group->TitleKey())) {
                group->SetIsExpanded(false);
            }
        }
        const QList<PageViewModel *> pages = AllPages();
        const auto found = std::find_if(pages.begin(), pages.end(), [&state](const PageViewModel *page) {
            return state->SelectedPageId && page->Id() == *state->SelectedPageId;
        });
        candidate = found != pages.end() ? *found : nullptr;
    }
    // The module may name the page to open on (a start given documents goes straight to them).
    if (const QString start = m_context.Module().StartPageId(); !start.isEmpty()) {
        const QList<PageViewModel *> pages = AllPages();
        const auto found = std::find_if(
            pages.begin(), pages.end(), [&start](const PageViewModel *page) { return page->Id() == start; });
        // An unknown start id keeps the restored page as the candidate.
        candidate = found != pages.end() ? *found : candidate;
    }
    if (candidate == nullptr) {
        candidate = m_pages->Count() > 0 ? m_pages->At(0) : m_settingsPage;
    }
    // No page has been selected until now, so this activates the first one and has none to
    // deactivate.
    SetSelectedPage(candidate);
}

// Product pages come before footer pages, so if two pages shared an id, a search from the front
// would find the product's page.
QList<PageViewModel *> ShellViewModel::AllPages() const
{
    return m_pages->Items() + m_footerPages->Items();
}

// Created on first use and then kept. The lambdas ask the context at the time of each call, so a
// new clearing delay in the settings applies without building the object again.
services::SensitiveClipboard &ShellViewModel::SensitiveClipboard()
{
    if (m_sensitiveClipboard == nullptr) {
        hosting::QuorinContext *context = &m_context;
        m_sensitiveClipboard = new services::SensitiveClipboard(
            [context]() -> services::IDialogService & { return context->Dialogs(); },
            [context] { return context->Settings().Current().SensitiveClipboardClearSeconds; }, m_timer, this);
    }
    return *m_sensitiveClipboard;
}

// Switches the page and tells everyone concerned in a fixed order. SelectedPageChanging goes out
// while the old page is still selected, which is the last chance to read it; SelectedPageChanged
// follows once both pages have been told. Selecting the current page again does nothing, so
// OnActivated is not repeated. A null page is accepted and leaves nothing selected.
void ShellViewModel::SetSelectedPage(PageViewModel *page)
{
    if (m_selectedPage == page) {
        return;
    }
    Q_EMIT SelectedPageChanging();
    PageViewModel *previous = std::exchange(m_selectedPage, page);
    // Both signals are sent on every switch, because moving between the lists sets one property
    // and turns the other null.
    Q_EMIT SelectedMainPageChanged();
    Q_EMIT SelectedFooterPageChanged();
    for (NavigationGroup *group : m_groups->Items()) {
        Q_EMIT group->SelectedChanged();
    }
    if (page != nullptr) {
        RememberRecent(page->Id());
        // The new page is activated before the old one is deactivated, so for a moment both count
        // as active. Pages that share something have to allow for this overlap.
        page->OnActivated();
    }
    if (previous != nullptr) {
        previous->OnDeactivated();
    }
    Q_EMIT SelectedPageChanged();
    Q_EMIT WindowTitleChanged();
}

// Keeps the most recently used page first and each id once: with A, B, C in the list, selecting C
// gives C, A, B. Beyond MaxRecentPages the ids used longest ago drop off the end.
void ShellViewModel::RememberRecent(const QString &pageId)
{
    m_recentPageIds.removeAll(pageId);
    m_recentPageIds.prepend(pageId);
    while (m_recentPageIds.size() > MaxRecentPages) {
        m_recentPageIds.removeLast();
    }
}

PageViewModel *ShellViewModel::SelectedMainPage() const
{
    return m_pages->Contains(m_selectedPage) ? m_selectedPage : nullptr;
}

void ShellViewModel::SetSelectedMainPage(PageViewModel *page)
{
    // SelectedMainPage reads null while a footer page is selected. A view that writes this null
    // back must not clear the real selection, so null is ignored here and in
    // SetSelectedFooterPage.
    if (page != nullptr) {
        SetSelectedPage(page);
    }
}

PageViewModel *ShellViewModel::SelectedFooterPage() const
{
    return m_footerPages->Contains(m_selectedPage) ? m_selectedPage : nullptr;
}

void ShellViewModel::SetSelectedFooterPage(PageViewModel *page)
{
    if (page != nullptr) {
        SetSelectedPage(page);
    }
}

void ShellViewModel::SetIsSidebarCollapsed(bool value)
{
    // Signalling only on a real change keeps two-way bindings from answering each other without
    // end; the other setters follow the same rule.
    if (m_isSidebarCollapsed != value) {
        m_isSidebarCollapsed = value;
        Q_EMIT IsSidebarCollapsedChanged();
    }
}

void ShellViewModel::SetSidebarWidth(double value)
{
    if (m_sidebarWidth != value) {
        m_sidebarWidth = value;
        Q_EMIT SidebarWidthChanged();
    }
}

void ShellViewModel::SetStatusText(const QString &value)
{
    if (m_statusText != value) {
        m_statusText = value;
        Q_EMIT StatusTextChanged();
    }
}

QString ShellViewModel::ProductName() const
{
    return m_context.Product().DisplayName;
}

// Takes the first usable key of the product and its first page, and falls back to the settings
// page's key without checking it.
QString ShellViewModel::ProductIcon() const
{
    const auto isIcon = [](const QString &key) {
        // The prefix "Icon." is five characters long, so "Icon.Home" is looked up in the icon set
        // as "Home". A key with the prefix but no known icon is rejected too.
        return key.startsWith(QLatin1String("Icon.")) && theming::IconSet::PathOf(key.mid(5)).has_value();
    };
    if (const QString &key = m_context.Product().IconResourceKey; isIcon(key)) {
        return key;
    }
    if (!m_pages->Items().isEmpty() && isIcon(m_pages->Items().first()->IconResourceKey())) {
        return m_pages->Items().first()->IconResourceKey();
    }
    return m_settingsPage->IconResourceKey();
}

QString ShellViewModel::Tagline() const
{
    const QString &key = m_context.Product().TaglineKey;
    return key.isEmpty() ? QString() : L().Get(key);
}

QString ShellViewModel::WindowTitle() const
{
    // A window showing a document is named after it first, as desktop programs do.
    const QString document = m_selectedPage != nullptr ? m_selectedPage->DocumentTitle() : QString();
    if (!document.isEmpty()) {
        // With a document "Report" and a product "Demo" the title reads "Report – Demo", and the
        // tagline is left out. Without a document, a tagline "Plan" gives "Demo - Plan".
        return document + QStringLiteral(" \u2013 ") + ProductName();
    }
    const QString tagline = Tagline();
    return tagline.isEmpty() ? ProductName() : ProductName() + QStringLiteral(" - ") + tagline;
}

QString ShellViewModel::PaletteGestureText() const
{
    // The result is empty both when the palette command is missing and when the user has removed
    // its gesture.
    for (const ShellCommand *command : m_commands) {
        if (command->Id() == QLatin1String("app.palette")) {
            return command->GestureText();
        }
    }
    return {};
}

bool ShellViewModel::IsRightToLeft() const
{
    return L().IsRightToLeft();
}

QString ShellViewModel::JobsSummaryText() const
{
    return m_activeJobCount <= 0 ? L().Get(QStringLiteral("jobs.none"))
                                 : L().Plural(QStringLiteral("jobs.active"), m_activeJobCount);
}

// Count and progress are worked out again from the whole queue instead of being adjusted by the
// one snapshot, so they cannot drift when updates overlap. The snapshot itself serves only the
// jobs page and the notice.
void ShellViewModel::OnJobUpdated(const jobs::JobSnapshot &snapshot)
{
    if (auto *jobsPage = qobject_cast<pages::JobsPageViewModel *>(m_jobsPage)) {
        jobsPage->Apply(snapshot);
    }
    int active = 0;
    double progress = 0;
    for (const jobs::JobSnapshot &job : m_context.Jobs()->Snapshot()) {
        if (!job.IsFinished()) {
            ++active;
            progress += job.Progress;
        }
    }
    SetActiveJobCount(active);
    // This is the mean over unfinished jobs, as a percentage: progress of 0.9 and 0.1 gives 50. A
    // finished job leaves the mean, so the figure can fall, here to 10 once the first is done.
    // With no active job it is 0, which also avoids a division by zero.
    SetOverallJobProgress(active > 0 ? progress / active * 100.0 : 0.0);
    // The notice comes last, so whoever reacts to it already finds the new count and progress.
    NotifyJobFinished(snapshot);
}

void ShellViewModel::SetActiveJobCount(int value)
{
    if (m_activeJobCount != value) {
        m_activeJobCount = value;
        // The flag and the summary text depend on the count, so they are announced together with
        // it.
        Q_EMIT HasActiveJobsChanged();
        Q_EMIT JobsSummaryTextChanged();
        Q_EMIT ActiveJobCountChanged();
    }
}

void ShellViewModel::SetOverallJobProgress(double value)
{
    if (m_overallJobProgress != value) {
        m_overallJobProgress = value;
        Q_EMIT OverallJobProgressChanged();
    }
}

// Only failed and completed jobs give a notice; a snapshot in another state passes silently. No
// earlier snapshot is remembered here, so the method relies on getting one update per finished
// job.
void ShellViewModel::NotifyJobFinished(const jobs::JobSnapshot &snapshot)
{
    const jobs::JobDefinition &job = snapshot.Definition;
    if (snapshot.State == jobs::JobState::Failed) {
        const QString title = L().Format(QStringLiteral("jobs.failed.title"), {job.DisplayName});
        Notify(NotificationSeverity::Error, title, snapshot.Error.value_or(QString()));
    } else if (snapshot.State == jobs::JobState::Completed) {
        const QString title = L().Get(QStringLiteral("jobs.completed.title"));
        // A job that names its output folder gets a notice with a button to open it; an empty name
        // is treated like none.
        if (job.OutputFolder && !job.OutputFolder->isEmpty()) {
            NotifySavedFolder(title, *job.OutputFolder, job.DisplayName);
        } else {
            Notify(NotificationSeverity::Success, title, job.DisplayName);
        }
    }
}

// Hidden and footer pages can be reached too. An unknown id leaves the selection alone.
void ShellViewModel::Navigate(const QString &pageId)
{
    for (PageViewModel *page : AllPages()) {
        if (page->Id() == pageId) {
            SetSelectedPage(page);
            return;
        }
    }
}

// Offers the files to the selected page first and then to the product pages in order, until one
// takes them. The paths are passed by value because the coroutine can outlive the caller's list.
QCoro::Task<> ShellViewModel::HandleDroppedFilesAsync(QStringList paths)
{
    if (paths.isEmpty()) {
        co_return;
    }
    // The shell may be destroyed while a page is being awaited. After each wait this pointer is
    // checked before a member is used again.
    QPointer self(this);
    if (QPointer<PageViewModel> selected = m_selectedPage; selected) {
        if (co_await selected->HandleFilesDroppedAsync(paths) || !self) {
            co_return;
        }
    }
    for (const QPointer<PageViewModel> &page : m_pages->Items()) {
        if (!page) {
            continue;
        }
        const bool taken = co_await page->HandleFilesDroppedAsync(paths);
        if (!self) {
            co_return;
        }
        // The page that took the files is brought to the front, provided that it still exists
        // after the wait.
        if (taken && page) {
            SetSelectedPage(page);
            co_return;
        }
    }
    Notify(NotificationSeverity::Warning, L().Get(QStringLiteral("drop.unsupported.title")),
           L().Get(QStringLiteral("drop.unsupported.message")));
}

// Asks the pages one after another and stops at the first refusal, so the user does not face
// several questions at once. Running jobs are asked about only when the pages have agreed. If the
// shell is gone after a wait, the answer is no.
QCoro::Task<bool> ShellViewModel::CanCloseAsync()
{
    QPointer self(this);
    for (const QPointer<PageViewModel> &page : AllPages()) {
        if (!page) {
            continue;
        }
        const bool canClose = co_await page->CanCloseAsync();
        if (!self) {
            co_return false;
        }
        if (!canClose) {
            // The page that refused is shown, so the user sees what is holding up the exit.
            SetSelectedPage(page);
            co_return false;
        }
    }
    // Counted only now, because the pages' questions can stay open for a long time and jobs may
    // finish or start meanwhile.
    const int running = m_context.Jobs()->ActiveCount();
    if (running <= 0) {
        co_return true;
    }
    co_return co_await m_context.Dialogs().ConfirmAsync(
        L().Get(QStringLiteral("exit.jobs.title")), L().Plural(QStringLiteral("exit.jobs.message"), running),
        L().Get(QStringLiteral("exit.jobs.confirm")), L().Get(QStringLiteral("common.cancel")));
}

QCoro::Task<> ShellViewModel::CancelAllJobsAsync()
{
    // The palette preselects its first row, and this command can be that row: Enter alone must never
    // throw away running work.
    const int running = m_context.Jobs()->ActiveCount();
    // With nothing running the question is skipped, and CancelAll below is still called.
    if (running > 0
        && !co_await m_context.Dialogs().ConfirmAsync(L().Get(QStringLiteral("jobs.cancelAll.title")),
            L().Plural(QStringLiteral("jobs.cancelAll.message"), running), L().Get(QStringLiteral("cmd.cancelAllJobs")),
            L().Get(QStringLiteral("jobs.cancelAll.keep")))) {
        co_return;
    }
    m_context.Jobs()->CancelAll();
}

// The counterpart of Restore. The caller supplies the window's placement because this object keeps
// no copy of it. The list of folded groups is set even when it is empty, so "none folded" is saved
// as an empty array and not as null.
ShellState ShellViewModel::CaptureState(double width, double height, qint32 x, qint32 y, bool maximized) const
{
    QStringList collapsed;
    for (const NavigationGroup *group : m_groups->Items()) {
        if (!group->IsExpanded() && group->TitleKey()) {
            collapsed.append(*group->TitleKey());
        }
    }
    return ShellState{
        .SelectedPageId = m_selectedPage != nullptr ? std::optional(m_selectedPage->Id()) : std::nullopt,
        .SidebarCollapsed = m_isSidebarCollapsed,
        .Width = width,
        .Height = height,
        .X = x,
        .Y = y,
        .Maximized = maximized,
        .SidebarWidth = m_sidebarWidth,
        .CollapsedGroups = collapsed,
    };
}

void ShellViewModel::SetIsNotificationCenterOpen(bool value)
{
    if (m_isNotificationCenterOpen != value) {
        m_isNotificationCenterOpen = value;
        Q_EMIT IsNotificationCenterOpenChanged();
    }
}

void ShellViewModel::SetAnnouncement(const QString &value)
{
    if (m_announcement != value) {
        m_announcement = value;
        Q_EMIT AnnouncementChanged();
    }
}

void ShellViewModel::Notify(NotificationSeverity severity, const QString &title, const QString &message)
{
    auto *item = new NotificationItem(severity, title, message, {}, this);
    // An error is given the longer time to be read; like every notice it stays in the notification centre.
    Show(item, item->IsError() ? LongToastDuration : ToastDuration);
}

NotificationItem *ShellViewModel::Notify(NotificationSeverity severity, const QString &title, const QString &message,
                                         const std::vector<NotificationAction> &actions)
{
    // The item does not exist yet while its actions are built; they reach it through this holder.
    auto shown = std::make_shared<QPointer<NotificationItem>>();
    std::vector<NotificationAction> wrapped;
    for (const NotificationAction &action : actions) {
        // The notice can outlive the caller's command. The QPointer then turns null, the button is
        // disabled through CanRun, and ExecuteCommand ignores a press that still gets through.
        QPointer<QObject> callerCommand = action.Command;
        // The button can be pressed while the caller's command can run (its document may close first).
        auto *command = new RelayCommand(
            [this, shown, callerCommand] {
                ExecuteCommand(callerCommand);
                RemoveToast(*shown);
            },
            [callerCommand] { return CanRun(callerCommand); });
        FollowCanRun(callerCommand, command);
        // The first action becomes the primary one, because wrapped is still empty when the flag
        // is set; the caller's own IsPrimary values are not used.
        wrapped.push_back(NotificationAction{.Text = action.Text, .Command = command, .IsPrimary = wrapped.empty()});
    }
    auto *item = new NotificationItem(severity, title, message, std::move(wrapped), this);
    *shown = item;
    // The toast leaves like any other, so it never hides the page for long; the notification centre keeps
    // the notice and its actions.
    Show(item, LongToastDuration);
    return item;
}

// Without a message the file name is shown: "/data/out/report.pdf" appears as "report.pdf". The
// path is copied into the action, since the button may be pressed long after this call.
NotificationItem *ShellViewModel::NotifySaved(const QString &title, const QString &path,
                                              const std::optional<QString> &message)
{
    hosting::QuorinContext *context = &m_context;
    return ShowSaved(title, message.value_or(QFileInfo(path).fileName()),
                     [context, path] { return context->Dialogs().RevealFileInSystemAsync(path); });
}

NotificationItem *ShellViewModel::NotifySavedFolder(const QString &title, const QString &folder,
                                                    const std::optional<QString> &message)
{
    hosting::QuorinContext *context = &m_context;
    // For a folder the default message is the full path, not just its last part.
    return ShowSaved(title, message.value_or(folder),
                     [context, folder] { return context->Dialogs().OpenFolderInSystemAsync(folder); });
}

NotificationItem *ShellViewModel::ShowSaved(const QString &title, const QString &message,
                                            std::function<QCoro::Task<>()> open)
{
    auto shown = std::make_shared<QPointer<NotificationItem>>();
    auto *command = new AsyncRelayCommand([this, shown, open = std::move(open)](std::stop_token) {
        // The toast goes before the folder is opened, not afterwards as in Notify, so it does not
        // linger while the system responds. The notice in the notification list keeps its button.
        RemoveToast(*shown);
        return open();
    });
    std::vector<NotificationAction> actions{NotificationAction{
        .Text = L().Get(QStringLiteral("notify.showInFolder")), .Command = command, .IsPrimary = true}};
    auto *item = new NotificationItem(NotificationSeverity::Success, title, message, std::move(actions), this);
    *shown = item;
    Show(item, LongToastDuration);
    return item;
}

// Every notice enters the notification list; whether it also appears as a toast is decided further
// down. The timer then takes away the toast and leaves the list entry in place.
void ShellViewModel::Show(NotificationItem *item, std::chrono::seconds duration)
{
    m_notifications->Insert(0, item);
    // New items go in at the front, so the oldest is at the end. An item dropped here may still be
    // on screen as a toast, which is why it is released conditionally and not deleted.
    while (m_notifications->Count() > MaxNotifications) {
        NotificationItem *oldest = m_notifications->At(m_notifications->Count() - 1);
        m_notifications->RemoveAt(m_notifications->Count() - 1);
        ReleaseIfUnlisted(oldest);
    }
    Q_EMIT UnreadNotificationsChanged();
    if (item->IsError()) {
        m_logger->Warning(u"User-facing error: {Title}: {Message}", item->Title(), item->Message());
    }
    // Switching notifications off suppresses the toast and its announcement, but errors are shown
    // regardless.
    if (!m_context.Settings().Current().ShowNotifications && !item->IsError()) {
        return;
    }
    // The list is chosen once, at the moment of showing. The timer works on this same list, so the
    // toast is found again even if another window has become active in between.
    ObjectRefListModel *target = m_activeToasts != nullptr ? m_activeToasts : m_toasts;
    target->Append(item);
    SetAnnouncement(item->AnnouncementText());
    m_timer(this, duration, [this, item = QPointer(item), target = QPointer(target)] {
        // By the time the timer fires the item may have been deleted, the list may have gone with
        // its window, or the toast may have been dismissed. In each case there is nothing left to
        // do.
        if (item && target && target->Remove(item)) {
            ReleaseIfUnlisted(item);
        }
    });
}

void ShellViewModel::RemoveToast(NotificationItem *item)
{
    // Actions reach their notice through a QPointer, which is null once the item has been deleted.
    if (item == nullptr) {
        return;
    }
    // The action may have been pressed in the main window or in the active secondary one, so both
    // lists are tried.
    m_toasts->Remove(item);
    if (m_activeToasts != nullptr) {
        m_activeToasts->Remove(item);
    }
    ReleaseIfUnlisted(item);
}

// Call this after taking the item off a list. Called earlier, it finds the item still listed and
// keeps it, and no later call is certain to follow.
void ShellViewModel::ReleaseIfUnlisted(NotificationItem *item)
{
    // Items live as long as some list shows them; deleteLater because an item's own action may be running.
    const bool listed = m_notifications->Contains(item) || m_toasts->Contains(item)
        || (m_activeToasts != nullptr && m_activeToasts->Contains(item));
    if (!listed) {
        item->deleteLater();
    }
}

} // namespace quorin::ui::shell
