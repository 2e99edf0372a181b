#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorin::ui::tools {

class ToolPageViewModel;

// One field of a tool page's mode: an input, a result or a note. It holds the localisation keys of its
// texts and reads them through the process-wide localizer at every read, so Refresh() is all a language
// change needs. The layout picks the field's template by Kind(). A field belongs to one page for its
// whole life; UI thread only.
class ToolField : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Fields are made by their tool page")
    Q_PROPERTY(QString kind READ Kind CONSTANT)
    Q_PROPERTY(QString label READ Label NOTIFY TextsChanged)
    Q_PROPERTY(QString hint READ Hint NOTIFY TextsChanged)
    Q_PROPERTY(bool hasHint READ HasHint NOTIFY TextsChanged)
    Q_PROPERTY(bool isVisible READ IsVisible WRITE SetIsVisible NOTIFY IsVisibleChanged)

public:
    ToolField(ToolPageViewModel *page, QString labelKey, std::optional<QString> hintKey);

    // The name of the layout's template for this field: "text", "choice", "toggle", "number", "path",
    // "note", "output" or "list".
    [[nodiscard]] virtual QString Kind() const = 0;

    [[nodiscard]] ToolPageViewModel *Page() const { return m_page; }
    [[nodiscard]] const QString &LabelKey() const { return m_labelKey; }
    [[nodiscard]] const std::optional<QString> &HintKey() const { return m_hintKey; }
    // Set while the page is built; announces nothing.
    void SetHintKey(std::optional<QString> value) { m_hintKey = std::move(value); }

    [[nodiscard]] QString Label() const;
    // Empty when the field has no hint.
    [[nodiscard]] QString Hint() const;
    [[nodiscard]] bool HasHint() const { return m_hintKey.has_value(); }
    [[nodiscard]] bool IsVisible() const { return m_isVisible; }
    void SetIsVisible(bool value);

    // Announces every text again, so that bound views read them in the current language.
    void Refresh();
    // Resets the value; the kinds whose value a page keeps across "clear all" leave it as it is.
    virtual void Clear() { }
    [[nodiscard]] QString ToString() const { return Label(); }

Q_SIGNALS:
    void TextsChanged();
    void IsVisibleChanged();

private:
    ToolPageViewModel *m_page;
    QString m_labelKey;
    std::optional<QString> m_hintKey;
    bool m_isVisible = true;
};

} // namespace quorin::ui::tools
