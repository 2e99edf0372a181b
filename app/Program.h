#pragma once

namespace lumivelle::Program {

// The desktop role of the executable: marks "main", keeps the files of the command line, hands them to a
// running instance of the same data root (and ends with 0 when it took them), chooses the rendering from the
// stored settings before Qt starts, then runs the application until it exits. A failure before the main
// window exists is shown to the user and ends with 1.
[[nodiscard]] int RunDesktop(int argc, char **argv);

} // namespace lumivelle::Program
