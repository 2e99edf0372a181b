#pragma once

#include "ui/Tools/ToolSeverity.h"

#include <QObject>
#include <QString>

namespace quorin::ui {
class AsyncRelayCommand;
}

namespace quorin::ui::tools {

class ToolPageViewModel;

// One line of a list result: a name, a value and an optional status. A sensitive row shows "•••" in
// place of its value, but copies the real value through the sensitive clipboard. Immutable.
class ToolRow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ Name CONSTANT)
    Q_PROPERTY(QString value READ Value CONSTANT)
    Q_PROPERTY(QString shownValue READ ShownValue CONSTANT)
    Q_PROPERTY(bool isSensitive READ IsSensitive CONSTANT)
    Q_PROPERTY(bool hasStatus READ HasStatus CONSTANT)
    Q_PROPERTY(bool isError READ IsError CONSTANT)
    Q_PROPERTY(bool isWarning READ IsWarning CONSTANT)
    Q_PROPERTY(bool isSuccess READ IsSuccess CONSTANT)
    Q_PROPERTY(bool isInfo READ IsInfo CONSTANT)
    Q_PROPERTY(QString severityText READ SeverityText CONSTANT)
    Q_PROPERTY(bool canCopy READ CanCopy CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *copyCommand READ CopyCommand CONSTANT)
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")

public:
    // The masked form of a sensitive value: three bullets.
    static constexpr QStringView Mask = u"\u2022\u2022\u2022";

    ToolRow(ToolPageViewModel *page, QString name, QString value, ToolSeverity severity = ToolSeverity::None,
        bool isSensitive = false);

    [[nodiscard]] ToolPageViewModel *Page() const { return m_page; }
    [[nodiscard]] const QString &Name() const { return m_name; }
    [[nodiscard]] const QString &Value() const { return m_value; }
    // The value, or the mask when the row is sensitive.
    [[nodiscard]] QString ShownValue() const;
    [[nodiscard]] ToolSeverity Severity() const { return m_severity; }
    [[nodiscard]] bool IsSensitive() const { return m_isSensitive; }
    [[nodiscard]] bool HasStatus() const { return m_severity != ToolSeverity::None; }
    [[nodiscard]] bool IsError() const { return m_severity == ToolSeverity::Error; }
    [[nodiscard]] bool IsWarning() const { return m_severity == ToolSeverity::Warning; }
    [[nodiscard]] bool IsSuccess() const { return m_severity == ToolSeverity::Success; }
    // Unlike a note's, a row without severity is not information.
    [[nodiscard]] bool IsInfo() const { return m_severity == ToolSeverity::Info; }
    // The localised severity word; empty without severity.
    [[nodiscard]] QString SeverityText() const;
    [[nodiscard]] bool CanCopy() const { return !m_value.isEmpty(); }
    [[nodiscard]] AsyncRelayCommand *CopyCommand() const { return m_copyCommand; }

    // "name: value (severity)", with the mask for a sensitive value and no parentheses without severity;
    // what a copy of the whole list or a log would show, so a secret never appears in it.
    [[nodiscard]] QString ToString() const;

private:
    ToolPageViewModel *m_page;
    QString m_name;
    QString m_value;
    ToolSeverity m_severity;
    bool m_isSensitive;
    AsyncRelayCommand *m_copyCommand;
};

} // namespace quorin::ui::tools
