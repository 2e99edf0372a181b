#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace lumivelle::reader {

// How a reader command runs: a plain command calls its operation at once; an asynchronous one runs a
// task and stays disabled until that task ends. A command with a parameter hands the view's parameter
// (a tab, a recent entry, a mark …) to its operation.
enum class CommandKind { Plain, PlainWithParameter, Async, AsyncWithParameter };

// When a reader command is enabled, apart from the running rule of asynchronous commands.
enum class Enabling {
    Always,
    ContentTextSelected, // the selected content object is a text object
    ContentImageSelected, // the selected content object is an image object
};

// One command of the reader page: its property name as the view binds it ("openCommand").
struct CommandRow {
    const char *Name;
    CommandKind Kind;
    Enabling Enabled;
};

// Every command of the reader page, built or not: a command is offered (as a property of the reader,
// and so in the palette and the ribbon) only once the reader has the operation behind it.
namespace ReaderCommandTable {

[[nodiscard]] std::span<const CommandRow> Rows();
// The row of a command property name, or nothing.
[[nodiscard]] std::optional<CommandRow> Find(std::string_view name);

} // namespace ReaderCommandTable

} // namespace lumivelle::reader
