#pragma once

#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace quorin::ui::shell {
class ShellCommand;
}

namespace quorin::ui::commands {

class FeatureController;

// Makes the object a palette entry runs for a declared command (by default a forwarder to it, since the
// shell owns its entries while the controller owns its commands).
using EntryWork = std::function<QObject *(QObject *command)>;

// The shortcut and palette entries of a controller's commands that have an id, in declaration order,
// with their titles and default gestures.
[[nodiscard]] std::vector<std::unique_ptr<shell::ShellCommand>> PaletteEntries(
    const FeatureController &controller, const EntryWork &work = {});

} // namespace quorin::ui::commands
