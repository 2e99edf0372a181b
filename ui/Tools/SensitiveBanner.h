#pragma once

#include <QString>

namespace quorin::ui::tools::SensitiveBanner {

// The banner of a sensitive tool page or hub, in the current language: it names the clipboard's clearing
// delay when seconds is above 0.
[[nodiscard]] QString Text(int seconds);

} // namespace quorin::ui::tools::SensitiveBanner
