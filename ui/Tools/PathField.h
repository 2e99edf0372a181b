#pragma once

#include "ui/Tools/PathKind.h"
#include "ui/Tools/ToolField.h"
#include "ui/services/FileFilter.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

namespace quorin::ui {
class AsyncRelayCommand;
}

namespace quorin::ui::tools {

// What a tool page sets when it makes a path input.
struct PathFieldOptions {
    std::optional<std::vector<services::FileFilter>> Filters;
    // The file name a save picker suggests; "output" when absent or when it gives nothing.
    std::function<std::optional<QString>()> SuggestName;
};

// A path typed in or chosen with the picker that Kind() names; the picker's title is the field's label.
class PathField : public ToolField
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Fields are made by their tool page")
    Q_PROPERTY(QString path READ Path WRITE SetPath NOTIFY PathChanged)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *browseCommand READ BrowseCommand CONSTANT)
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")

public:
    PathField(ToolPageViewModel *page, QString labelKey, std::optional<QString> hintKey, PathKind kind,
        PathFieldOptions options = {});

    [[nodiscard]] QString Kind() const override { return QStringLiteral("path"); }
    [[nodiscard]] PathKind PickerKind() const { return m_kind; }
    [[nodiscard]] const std::optional<std::vector<services::FileFilter>> &Filters() const { return m_options.Filters; }
    [[nodiscard]] const QString &Path() const { return m_path; }
    void SetPath(const QString &value);
    [[nodiscard]] AsyncRelayCommand *BrowseCommand() const { return m_browseCommand; }

    // Opens the picker; a chosen path replaces Path, a cancelled picker changes nothing.
    [[nodiscard]] QCoro::Task<> BrowseAsync();

Q_SIGNALS:
    void PathChanged();

private:
    [[nodiscard]] QCoro::Task<std::optional<QString>> PickAsync();

    PathKind m_kind;
    PathFieldOptions m_options;
    QString m_path;
    AsyncRelayCommand *m_browseCommand;
};

} // namespace quorin::ui::tools
