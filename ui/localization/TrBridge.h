#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

namespace quorin::localization {
class Localizer;
}

namespace quorin::ui::localization {

// The localizer as QML sees it. `revision` grows at every change of language or tables; the Tr singleton
// reads it in t() before returning a text, so every binding that calls Tr.t("key") depends on it and is
// evaluated again when the language changes. Lives on the UI thread, where the localizer announces changes.
class TrBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TrBridge)
    QML_SINGLETON
    Q_PROPERTY(int revision READ Revision NOTIFY RevisionChanged)
    Q_PROPERTY(bool isRightToLeft READ IsRightToLeft NOTIFY RevisionChanged)
    Q_PROPERTY(QString cultureName READ CultureName NOTIFY RevisionChanged)

public:
    explicit TrBridge(quorin::localization::Localizer &localizer, QObject *parent = nullptr);

    // The engine's singleton over Localizer::Current().
    static TrBridge *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    [[nodiscard]] int Revision() const { return m_revision; }
    [[nodiscard]] bool IsRightToLeft() const;
    [[nodiscard]] QString CultureName() const;

    // The text under key in the current language; the key in "⟦…⟧" when it is missing everywhere.
    Q_INVOKABLE QString text(const QString &key) const;
    // The text with its "{0}" placeholders filled; a missing argument gives the key in "⟦…⟧" rather than
    // an error in the view.
    Q_INVOKABLE QString format(const QString &key, const QVariantList &args) const;
    // The plural form for count, with count as {0}.
    Q_INVOKABLE QString plural(const QString &key, qint64 count, const QVariantList &args = {}) const;

Q_SIGNALS:
    void RevisionChanged();

private:
    quorin::localization::Localizer &m_localizer;
    int m_revision = 0;
};

} // namespace quorin::ui::localization
