#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorin::ui::shell {

// The base of every page shown in the main window's page host: the product's pages and the shell's own
// footer pages. Its title and description follow the language; the settable members are set once, while
// the page is built, and announce nothing. UI thread only.
class PageViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Pages are created by the product module or the shell")
    Q_PROPERTY(QString id READ Id CONSTANT)
    Q_PROPERTY(QString title READ Title NOTIFY TitleChanged)
    Q_PROPERTY(QString description READ Description NOTIFY DescriptionChanged)
    Q_PROPERTY(QString iconResourceKey READ IconResourceKey CONSTANT)

public:
    PageViewModel(QString id, QString titleKey, QString iconResourceKey, QObject *parent = nullptr);

    [[nodiscard]] const QString &Id() const { return m_id; }
    [[nodiscard]] const QString &TitleKey() const { return m_titleKey; }
    [[nodiscard]] const QString &IconResourceKey() const { return m_iconResourceKey; }
    [[nodiscard]] QString Title() const;
    // Empty when the page has no description key.
    [[nodiscard]] QString Description() const;

    [[nodiscard]] const std::optional<QString> &NavigationGroupKey() const { return m_navigationGroupKey; }
    void SetNavigationGroupKey(std::optional<QString> value) { m_navigationGroupKey = std::move(value); }
    [[nodiscard]] bool ShowInNavigation() const { return m_showInNavigation; }
    void SetShowInNavigation(bool value) { m_showInNavigation = value; }
    [[nodiscard]] const std::optional<QString> &ParentPageId() const { return m_parentPageId; }
    void SetParentPageId(std::optional<QString> value) { m_parentPageId = std::move(value); }
    [[nodiscard]] const std::optional<QString> &CatalogCategoryKey() const { return m_catalogCategoryKey; }
    void SetCatalogCategoryKey(std::optional<QString> value) { m_catalogCategoryKey = std::move(value); }
    [[nodiscard]] const std::optional<QString> &DescriptionKey() const { return m_descriptionKey; }
    void SetDescriptionKey(std::optional<QString> value) { m_descriptionKey = std::move(value); }

    // The page has just become the selected page.
    virtual void OnActivated() {}
    // The page has just stopped being selected; called after the new page's activation.
    virtual void OnDeactivated() {}
    // Files were dropped on the main window; true when the page took them.
    [[nodiscard]] virtual QCoro::Task<bool> HandleFilesDroppedAsync(QStringList paths);
    // The main window is about to close; false keeps it open.
    [[nodiscard]] virtual QCoro::Task<bool> CanCloseAsync();
    // The name of the document the page shows, with its changed mark, for the window title; empty when the
    // page shows none. A page that shows documents announces changes with DocumentTitleChanged.
    [[nodiscard]] virtual QString DocumentTitle() const { return {}; }

Q_SIGNALS:
    void TitleChanged();
    void DescriptionChanged();
    void DocumentTitleChanged();

protected:
    // After the page has re-announced its title and description for a new language.
    virtual void OnLanguageChanged() {}

private:
    void LanguageChanged();

    QString m_id;
    QString m_titleKey;
    QString m_iconResourceKey;
    std::optional<QString> m_navigationGroupKey;
    bool m_showInNavigation = true;
    std::optional<QString> m_parentPageId;
    std::optional<QString> m_catalogCategoryKey;
    std::optional<QString> m_descriptionKey;
};

} // namespace quorin::ui::shell
