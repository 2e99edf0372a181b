#pragma once

#include "ui/shell/PageViewModel.h"

#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace quorin::ui {
class AsyncRelayCommand;
}
namespace quorin::ui::hosting {
class QuorinContext;
}
namespace quorin::ui::updates {
class UpdateService;
}

namespace quorin::ui::pages {

// The about page: the product's identity, version and website, a copyable system summary, the privacy
// promise and the credits with the UI toolkit's version. Every property is read from the product when
// it is asked for. UI thread only.
class AboutPageViewModel : public shell::PageViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the shell")
    Q_PROPERTY(QString productName READ ProductName CONSTANT)
    Q_PROPERTY(QString productIconKey READ ProductIconKey CONSTANT)
    Q_PROPERTY(QString versionText READ VersionText NOTIFY VersionTextChanged)
    Q_PROPERTY(bool hasWebsite READ HasWebsite CONSTANT)
    Q_PROPERTY(QString websiteText READ WebsiteText CONSTANT)
    Q_PROPERTY(QString websiteTip READ WebsiteTip NOTIFY WebsiteTipChanged)
    Q_PROPERTY(QString uiFrameworkText READ UiFrameworkText CONSTANT)
    Q_PROPERTY(QObject *updates READ UpdatesObject NOTIFY UpdatesChanged)
    Q_PROPERTY(bool hasUpdates READ HasUpdates NOTIFY UpdatesChanged)
    Q_PROPERTY(QString updatesText READ UpdatesText NOTIFY UpdatesTextChanged)
    Q_PROPERTY(bool updatesManaged READ UpdatesManaged NOTIFY UpdatesChanged)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *openWebsiteCommand READ OpenWebsiteCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *copyDiagnosticsSummaryCommand READ CopyDiagnosticsSummaryCommand CONSTANT)
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")

public:
    static constexpr const char *PageId = "about";

    explicit AboutPageViewModel(hosting::QuorinContext &context, QObject *parent = nullptr);

    [[nodiscard]] QString ProductName() const;
    // The icon resource key of the product's mark.
    [[nodiscard]] QString ProductIconKey() const;
    [[nodiscard]] QString VersionText() const;
    [[nodiscard]] bool HasWebsite() const;
    // The website's host and path without trailing slashes; empty without a website.
    [[nodiscard]] QString WebsiteText() const;
    [[nodiscard]] QString WebsiteTip() const;
    // "Qt" and the toolkit's version, without build metadata after a "+".
    [[nodiscard]] QString UiFrameworkText() const;
    [[nodiscard]] static QString UiFrameworkText(const QString &version);
    // The run's update service; null when this copy is not updated from here.
    [[nodiscard]] updates::UpdateService *Updates() const;
    [[nodiscard]] QObject *UpdatesObject() const;
    [[nodiscard]] bool HasUpdates() const { return Updates() != nullptr; }
    // Where this copy looks for new versions (the host of the build's own feed); empty without updates.
    [[nodiscard]] QString UpdatesText() const;
    // No update service, but a package manager installed this copy: it brings the new versions.
    [[nodiscard]] bool UpdatesManaged() const;

    [[nodiscard]] AsyncRelayCommand *OpenWebsiteCommand() const { return m_openWebsiteCommand; }
    [[nodiscard]] AsyncRelayCommand *CopyDiagnosticsSummaryCommand() const { return m_copyDiagnosticsSummaryCommand; }

    // Hands the website to the desktop's browser; nothing without a website.
    void OpenWebsite();
    // Puts the plain system summary on the clipboard (not treated as a secret).
    [[nodiscard]] QCoro::Task<> CopyDiagnosticsSummaryAsync();

Q_SIGNALS:
    void VersionTextChanged();
    void WebsiteTipChanged();
    void UpdatesChanged();
    void UpdatesTextChanged();

protected:
    void OnLanguageChanged() override;

private:
    hosting::QuorinContext &m_context;
    AsyncRelayCommand *m_openWebsiteCommand;
    AsyncRelayCommand *m_copyDiagnosticsSummaryCommand;
};

} // namespace quorin::ui::pages
