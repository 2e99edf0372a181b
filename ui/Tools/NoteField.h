#pragma once

#include "ui/Tools/ToolField.h"
#include "ui/Tools/ToolSeverity.h"

namespace quorin::ui::tools {

// A message line in a mode, coloured by its severity. Its text is stored as given (it starts as the
// label's text) and is not translated again when the language changes; an empty note is hidden.
class NoteField : public ToolField
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Fields are made by their tool page")
    Q_PROPERTY(QString text READ Text WRITE SetText NOTIFY TextChanged)
    Q_PROPERTY(bool isError READ IsError NOTIFY SeverityChanged)
    Q_PROPERTY(bool isWarning READ IsWarning NOTIFY SeverityChanged)
    Q_PROPERTY(bool isSuccess READ IsSuccess NOTIFY SeverityChanged)
    Q_PROPERTY(bool isInfo READ IsInfo NOTIFY SeverityChanged)

public:
    NoteField(ToolPageViewModel *page, QString labelKey, ToolSeverity severity);

    [[nodiscard]] QString Kind() const override { return QStringLiteral("note"); }

    [[nodiscard]] ToolSeverity Severity() const { return m_severity; }
    void SetSeverity(ToolSeverity value);
    [[nodiscard]] const QString &Text() const { return m_text; }
    void SetText(const QString &value);
    [[nodiscard]] bool IsError() const { return m_severity == ToolSeverity::Error; }
    [[nodiscard]] bool IsWarning() const { return m_severity == ToolSeverity::Warning; }
    [[nodiscard]] bool IsSuccess() const { return m_severity == ToolSeverity::Success; }
    // None reads as information on a note.
    [[nodiscard]] bool IsInfo() const { return m_severity == ToolSeverity::None || m_severity == ToolSeverity::Info; }

    // Shows text with that severity, or hides the note when text is empty.
    void Set(ToolSeverity severity, const QString &text);

Q_SIGNALS:
    void SeverityChanged();
    void TextChanged();

private:
    ToolSeverity m_severity;
    QString m_text;
};

} // namespace quorin::ui::tools
