#pragma once

#include "platform/core/Json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorin::ui::shell {

// What the shell remembers between runs: the selected page, the sidebar, the folded navigation groups
// and the main window's placement. Stored whole in the state store under the name "shell".
struct ShellState {
    std::optional<QString> SelectedPageId;
    bool SidebarCollapsed = false;
    double Width = 0;
    double Height = 0;
    qint32 X = 0;
    qint32 Y = 0;
    bool Maximized = false;
    double SidebarWidth = 0; // 0 or less: the theme's default width
    std::optional<QStringList> CollapsedGroups;

    friend bool operator==(const ShellState &, const ShellState &) = default;
};

// Every member is written, in declaration order, with its camelCase key. Reading takes the known keys and
// skips the rest; a missing key keeps the default, while a member of the wrong type (a null or a string for
// a number, a fraction for a coordinate) refuses the whole document with a json type error.
void to_json(core::Json &json, const ShellState &state);
void from_json(const core::Json &json, ShellState &state);

} // namespace quorin::ui::shell
