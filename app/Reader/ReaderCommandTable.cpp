#include "app/Reader/ReaderCommandTable.h"

#include <algorithm>

namespace lumivelle::reader::ReaderCommandTable {

namespace {

constexpr CommandRow rows[] = {
    // Plain, no parameter.
    {"organizeCurrentCommand", CommandKind::Plain, Enabling::Always},
    // Plain, with a parameter.
    {"togglePinCommand", CommandKind::PlainWithParameter, Enabling::Always},
    {"showTabPropertiesCommand", CommandKind::PlainWithParameter, Enabling::Always},
    {"openInNewWindowCommand", CommandKind::PlainWithParameter, Enabling::CanOpenInNewWindow},
    // Asynchronous, no parameter.
    {"openCommand", CommandKind::Async, Enabling::Always},
    {"closeCurrentCommand", CommandKind::Async, Enabling::Always},
    {"closeAllCommand", CommandKind::Async, Enabling::Always},
    // Asynchronous, with a parameter.
    {"closeCommand", CommandKind::AsyncWithParameter, Enabling::Always},
    {"openRecentCommand", CommandKind::AsyncWithParameter, Enabling::Always},
    {"closeOthersCommand", CommandKind::AsyncWithParameter, Enabling::Always},
    {"closeToTheRightCommand", CommandKind::AsyncWithParameter, Enabling::Always},
    {"copyTabPathCommand", CommandKind::AsyncWithParameter, Enabling::Always},
    {"revealTabCommand", CommandKind::AsyncWithParameter, Enabling::Always},
};

} // namespace

std::span<const CommandRow> Rows()
{
    return rows;
}

std::optional<CommandRow> Find(std::string_view name)
{
    const auto *row = std::find_if(
        std::begin(rows), std::end(rows), [name](const CommandRow &candidate) { return name == candidate.Name; });
    return row == std::end(rows) ? std::nullopt : std::optional(*row);
}

} // namespace lumivelle::reader::ReaderCommandTable
