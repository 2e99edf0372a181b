#pragma once

#include <QString>

#include <memory>
#include <span>
#include <vector>

namespace quorin::ui::hosting {
class QuorinContext;
}
namespace quorin::ui::shell {
class ShellCommand;
}

namespace lumivelle {

class ReaderPageViewModel;

// The application's commands for shortcuts and the command palette, in palette order.
namespace PdfCommands {

// A command of the application's own that shows one of the shell's pages.
struct Row {
    const char *Id;
    const char *TitleKey;
    const char *Gesture; // Qt's portable key-sequence text; null for none
    const char *AlternateGesture; // a second default combination; null for none
    const char *Page; // the id of the page it shows
};

// The application's own commands, whether or not their pages are built yet.
[[nodiscard]] std::span<const Row> Rows();

// The commands whose work exists: the application's own rows whose page is among the shell's pages, then
// the declared commands of the reader's features, feature by feature.
[[nodiscard]] std::vector<std::unique_ptr<quorin::ui::shell::ShellCommand>> Create(
    quorin::ui::hosting::QuorinContext &context, ReaderPageViewModel &reader);

} // namespace PdfCommands

} // namespace lumivelle
