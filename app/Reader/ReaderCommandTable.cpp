/*
 * Keeps the reader's command list as one constant array. Rows hands out a view of it, and Find
 * copies out the first row whose name matches, or gives nothing.
 */
#include "app/Reader/ReaderCommandTable.h"

#include <algorithm>

namespace lumivelle::reader::ReaderCommandTable {

namespace {

constexpr CommandRow rows[] = {
    // Asynchronous, no parameter.
    {"signWithCertificateCommand", CommandKind::Async, Enabling::Always},
    {"editContentTextCommand", CommandKind::Async, Enabling::ContentTextSelected},
    {"replaceContentImageCommand", CommandKind::Async, Enabling::ContentImageSelected},
};

} // namespace

std::span<const CommandRow> Rows()
{
    return rows;
}

std::optional<CommandRow> Find(std::string_view name)
{
    // Names match by their characters, case included, not by pointer.
    const auto *row = std::find_if(
        std::begin(rows), std::end(rows), [name](const CommandRow &candidate) { return name == candidate.Name; });
    return row == std::end(rows) ? std::nullopt : std::optional(*row);
}

} // namespace lumivelle::reader::ReaderCommandTable
