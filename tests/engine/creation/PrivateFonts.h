#pragma once

#include <QString>

namespace vellix::testing {

// The typesetter's tests see only the fonts of a private fontconfig setup (DejaVu, Liberation, Noto and
// WenQuanYi from the packages scripts/setup installs), never whatever else the machine has. The setup is
// installed before main, ahead of the first fontconfig call. Dancing Script is the handwriting face.
[[nodiscard]] QString PrivateFontConfigFile();

} // namespace vellix::testing
