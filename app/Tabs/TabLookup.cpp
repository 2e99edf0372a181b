/*
 * Goes through the tabs in the order given and returns the first whose Path, not its WorkingPath,
 * leads to the same file as path.
 */
#include "app/Tabs/TabLookup.h"

#include "app/Reader/PdfTabViewModel.h"
#include "platform/core/filesystem/PathGuard.h"

#include <algorithm>

namespace lumivelle::reader::TabLookup {

PdfTabViewModel *FindSameFile(std::span<PdfTabViewModel *const> tabs, const QString &path)
{
    const auto found = std::find_if(tabs.begin(), tabs.end(), [&path](const PdfTabViewModel *tab) {
        return quorin::core::filesystem::PathGuard::IsSameFile(tab->Path(), path);
    });
    return found == tabs.end() ? nullptr : *found;
}

} // namespace lumivelle::reader::TabLookup
