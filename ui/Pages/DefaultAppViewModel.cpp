/*
 * Tracks two facts, whether the desktop already opens the file type with this application and
 * whether the user declined the offer, and derives the prompt from them. Refresh asks the desktop
 * synchronously, while RefreshInBackground does so on the pool; both end in SetIsDefault, which
 * announces a change. SuggestAfterOpening raises the notice, whose actions are the same command
 * objects that the properties expose. Those lead to MakeDefaultAsync or to Dismiss, which also
 * writes the state store.
 */
#include "ui/Pages/DefaultAppViewModel.h"

#include "platform/core/ProductInfo.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/integration/IFileAssociations.h"
#include "platform/localization/Localizer.h"
#include "platform/storage/StateStore.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/Pages/DefaultAppState.h"
#include "ui/RelayCommand.h"
#include "ui/SafetyNet.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/shell/ShellViewModel.h"

#include <QPointer>

namespace quorin::ui::pages {

namespace {

localization::Localizer &L()
{
    return localization::Localizer::Current();
}

} // namespace

DefaultAppViewModel::DefaultAppViewModel(hosting::QuorinContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_makeDefaultCommand(new AsyncRelayCommand([this](std::stop_token) { return MakeDefaultAsync(); }, this))
    , m_dismissCommand(new RelayCommand([this] { Dismiss(); }, this))
{
    const std::optional<DefaultAppState> stored
        = m_context.State().Get<DefaultAppState>(QLatin1String(DefaultAppState::StateName));
    m_promptDismissed = stored && stored->PromptDismissed;
    Refresh();
    // The status text is announced separately because it also changes with the default state, not
    // only with the language.
    connect(&L(), &localization::Localizer::TextsChanged, this, [this] {
        Q_EMIT TextsChanged();
        Q_EMIT StatusTextChanged();
    });
}

bool DefaultAppViewModel::IsAvailable() const
{
    return m_context.FileAssociations()->IsSupported() && m_context.Product().DefaultFileType.has_value();
}

QString DefaultAppViewModel::FileType() const
{
    return m_context.Product().DefaultFileType.value_or(QString());
}

QString DefaultAppViewModel::Title() const
{
    return L().Format(QStringLiteral("defaultApp.title"), {FileType()});
}

QString DefaultAppViewModel::Description() const
{
    return L().Format(QStringLiteral("defaultApp.desc"), {FileType(), m_context.Product().DisplayName});
}

QString DefaultAppViewModel::StatusText() const
{
    return m_isDefault
        ? L().Format(QStringLiteral("defaultApp.isDefault"), {m_context.Product().DisplayName, FileType()})
        : L().Format(QStringLiteral("defaultApp.notDefault"), {FileType()});
}

void DefaultAppViewModel::Refresh()
{
    // Where the offer is unavailable the state becomes false without asking the desktop, so
    // IsDefault is not called with an empty type.
    SetIsDefault(IsAvailable() && m_context.FileAssociations()->IsDefault(FileType()));
}

void DefaultAppViewModel::RefreshInBackground()
{
    if (IsAvailable()) {
        StartAndReport(RefreshAsync(), QStringLiteral("asking the desktop for the default application"));
    }
}

QCoro::Task<> DefaultAppViewModel::RefreshAsync()
{
    // This object may be destroyed while the pool works, so members are touched after the await
    // only if the pointer still holds. The lambda shares ownership of the associations and carries
    // its own copy of the type, read on the calling thread, and so needs nothing from this object.
    QPointer self(this);
    const std::shared_ptr<core::platform::IFileAssociations> associations = m_context.FileAssociations();
    const bool isDefault
        = co_await core::RunOnPool([associations, type = FileType()] { return associations->IsDefault(type); });
    if (self) {
        SetIsDefault(isDefault);
    }
}

void DefaultAppViewModel::SuggestAfterOpening()
{
    // ShowPrompt reads the cached state, so it is brought up to date first; otherwise a choice
    // made meanwhile in the desktop's settings could still raise the offer.
    Refresh();
    if (m_suggested || !ShowPrompt() || m_context.Shell() == nullptr) {
        return;
    }
    // Set only once every condition has passed: a call made before the shell exists, for instance,
    // does not use up the one offer of the run.
    m_suggested = true;
    const QString title = L().Format(QStringLiteral("defaultApp.ask"), {FileType(), m_context.Product().DisplayName});
    m_context.Shell()->Notify(shell::NotificationSeverity::Info, title, Description(),
        {shell::NotificationAction {
             .Text = L().Get(QStringLiteral("defaultApp.action")), .Command = m_makeDefaultCommand},
            shell::NotificationAction {
                .Text = L().Get(QStringLiteral("defaultApp.notNow")), .Command = m_dismissCommand}});
}

QCoro::Task<> DefaultAppViewModel::MakeDefaultAsync()
{
    QPointer self(this);
    const std::shared_ptr<core::platform::IFileAssociations> associations = m_context.FileAssociations();
    // Stays false when the offer is unavailable, so that case goes on to the settings just like a
    // refusal by the desktop.
    bool taken = false;
    if (IsAvailable()) {
        taken = co_await core::RunOnPool([associations, type = FileType()] { return associations->MakeDefault(type); });
    }
    if (!self) {
        co_return;
    }
    if (taken) {
        // Asks the desktop again instead of assuming that the reported success made this
        // application the default.
        Refresh();
        co_return;
    }
    // The settings are tried first; the shell matters only if they did not open, and without one
    // the failure goes unreported.
    if (associations->OpenDefaultAppSettings() || m_context.Shell() == nullptr) {
        co_return; // the user decides in the desktop's settings; the next activation refreshes the state
    }
    m_context.Shell()->Notify(
        shell::NotificationSeverity::Error, L().Get(QStringLiteral("defaultApp.failed")), QString());
}

void DefaultAppViewModel::Dismiss()
{
    // Updates the flag first, which hides the prompt at once, and then stores the choice.
    SetPromptDismissed(true);
    m_context.State().Set(QLatin1String(DefaultAppState::StateName), DefaultAppState {.PromptDismissed = true});
}

void DefaultAppViewModel::SetIsDefault(bool value)
{
    if (m_isDefault == value) {
        return;
    }
    m_isDefault = value;
    Q_EMIT IsDefaultChanged();
    Q_EMIT StatusTextChanged();
    // The prompt depends on both flags, so both setters announce it, even when the other flag
    // keeps it hidden and its value stays the same.
    Q_EMIT ShowPromptChanged();
}

void DefaultAppViewModel::SetPromptDismissed(bool value)
{
    if (m_promptDismissed == value) {
        return;
    }
    m_promptDismissed = value;
    Q_EMIT PromptDismissedChanged();
    Q_EMIT ShowPromptChanged();
}

} // namespace quorin::ui::pages
