/*
 * Supplies the about page with texts and flags computed on demand from the context's product, its
 * update service and the localizer. Nothing computed is cached, so keeping the page current means
 * emitting the right change signal: the constructor forwards the context's UpdatesChanged, and
 * OnLanguageChanged re-announces the translated texts. The two commands wrap OpenWebsite and
 * CopyDiagnosticsSummaryAsync and are children of the view model.
 */
#include "ui/Pages/AboutPageViewModel.h"

#include "platform/core/ProductInfo.h"
#include "platform/core/diagnostics/DiagnosticReport.h"
#include "platform/localization/Localizer.h"
#include "platform/updates/InstallChannel.h"
#include "platform/updates/UpdateKeys.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/updates/UpdateService.h"

#include <QDesktopServices>

namespace quorin::ui::pages {

namespace {

localization::Localizer &L()
{
    return localization::Localizer::Current();
}

} // namespace

AboutPageViewModel::AboutPageViewModel(hosting::QuorinContext &context, QObject *parent)
    : PageViewModel(QLatin1String(PageId), QStringLiteral("page.about"), QStringLiteral("Icon.Info"), parent)
    , m_context(context)
    , m_openWebsiteCommand(new AsyncRelayCommand(
          [this](std::stop_token) -> QCoro::Task<> {
              OpenWebsite();
              // Makes the lambda a coroutine, which the command's task type needs although the
              // work itself is synchronous.
              co_return;
          },
          this))
    , m_copyDiagnosticsSummaryCommand(
          new AsyncRelayCommand([this](std::stop_token) { return CopyDiagnosticsSummaryAsync(); }, this))
{
    // The service is made once the main window exists, after this page.
    connect(&m_context, &hosting::QuorinContext::UpdatesChanged, this, &AboutPageViewModel::UpdatesChanged);
    // The text has its own notify signal because a language switch changes it as well, without any
    // change to the service.
    connect(&m_context, &hosting::QuorinContext::UpdatesChanged, this, &AboutPageViewModel::UpdatesTextChanged);
}

QString AboutPageViewModel::ProductName() const
{
    return m_context.Product().DisplayName;
}

QString AboutPageViewModel::ProductIconKey() const
{
    const QString &key = m_context.Product().IconResourceKey;
    return key.isEmpty() ? QStringLiteral("Icon.FileDocument") : key;
}

QString AboutPageViewModel::VersionText() const
{
    return L().Format(QStringLiteral("about.version"), {m_context.Product().VersionText()});
}

bool AboutPageViewModel::HasWebsite() const
{
    return m_context.Product().Website.has_value();
}

QString AboutPageViewModel::WebsiteText() const
{
    const std::optional<QUrl> &website = m_context.Product().Website;
    if (!website) {
        return QString();
    }
    // Leaves out the scheme, port and query. A path of "/docs/" shows as the host followed by
    // "/docs", and a bare "/" leaves the host alone.
    QString text = website->host() + website->path();
    while (text.endsWith(QLatin1Char('/'))) {
        text.chop(1);
    }
    return text;
}

QString AboutPageViewModel::WebsiteTip() const
{
    return L().Format(QStringLiteral("about.website.tip"), {WebsiteText()});
}

QString AboutPageViewModel::UiFrameworkText() const
{
    // qVersion() reports the Qt library loaded at run time, which can differ from the one compiled
    // against.
    return UiFrameworkText(QString::fromLatin1(qVersion()));
}

QString AboutPageViewModel::UiFrameworkText(const QString &version)
{
    // Takes the part before the first "+": "1.2+abc" becomes "Qt 1.2", and a version without a "+"
    // is kept whole.
    const QString release = version.section(QLatin1Char('+'), 0, 0);
    return release.isEmpty() ? QStringLiteral("Qt ") : QStringLiteral("Qt ") + release;
}

updates::UpdateService *AboutPageViewModel::Updates() const
{
    return m_context.Updates();
}

QObject *AboutPageViewModel::UpdatesObject() const
{
    // The property is declared as a plain QObject pointer and the header only forward-declares the
    // service, so the conversion has to happen here, where the full type is known.
    return Updates();
}

QString AboutPageViewModel::UpdatesText() const
{
    const std::optional<QUrl> feed = core::updates::UpdateKeys::ConfiguredFeed();
    // A running service alone is not enough: without a configured feed there is no host to name.
    if (!HasUpdates() || !feed) {
        return QString();
    }
    return L().Format(QStringLiteral("about.updates.text"), {feed->host()});
}

bool AboutPageViewModel::UpdatesManaged() const
{
    const core::updates::InstallChannel channel = core::updates::InstallChannels::Current();
    // Only the deb and rpm channels count as managed, and a live update service takes precedence
    // over either.
    return !HasUpdates()
        && (channel == core::updates::InstallChannel::LinuxDeb || channel == core::updates::InstallChannel::LinuxRpm);
}

void AboutPageViewModel::OpenWebsite()
{
    if (const std::optional<QUrl> &website = m_context.Product().Website) {
        QDesktopServices::openUrl(*website); // whether a browser started is not the page's concern
    }
}

QCoro::Task<> AboutPageViewModel::CopyDiagnosticsSummaryAsync()
{
    co_await m_context.Dialogs().CopyTextAsync(
        core::diagnostics::DiagnosticReport::BuildSystemSummary(m_context.Product()));
}

void AboutPageViewModel::OnLanguageChanged()
{
    // Covers just the properties that go through the localizer; a new translated property needs
    // its signal added here, or it keeps the old language on screen.
    Q_EMIT VersionTextChanged();
    Q_EMIT WebsiteTipChanged();
    Q_EMIT UpdatesTextChanged();
}

} // namespace quorin::ui::pages
