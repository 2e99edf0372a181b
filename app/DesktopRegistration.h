#pragma once

#include <memory>

namespace quorin::core {
class ILogger;
}

namespace lumivelle::DesktopRegistration {

// Registers this program with the user's desktop (its desktop file, declaring PDF files, and its icon
// in every hicolor size) unless a package installed it system-wide. Runs on the thread pool and logs
// what it did; never makes the program the default for any type.
void RegisterInBackground(std::shared_ptr<quorin::core::ILogger> logger);

} // namespace lumivelle::DesktopRegistration
