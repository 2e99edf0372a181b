#pragma once

#include <QString>

#include <functional>

namespace lumivelle::tools {

// What the tools ask of the reader that holds them: the guard of the files its open tabs hold, in this
// window and in every other.
struct ToolsHooks {
    // Refuses, with a warning, an output onto a file an open tab holds; true when path may be written.
    std::function<bool(const QString &path)> AcceptOutput;
    // Whether path is the opened file or a working copy of an open tab.
    std::function<bool(const QString &path)> IsTakenByOpenTab;
};

} // namespace lumivelle::tools
