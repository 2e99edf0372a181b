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

enum class Work {
    ReaderCommand, // the reader's own command: its availability, the page shown unchanged
    ShowReaderThenRun, // show the reader, then start the reader's command
    ShowReaderThenAwait, // show the reader, then run the reader's command to its end
    ShowPage, // show the page with the target's id
};

struct Row {
    const char *Id;
    const char *TitleKey;
    const char *Gesture; // Qt's portable key-sequence text; null for none
    const char *AlternateGesture; // a second default combination; null for none
    Work Work;
    // The reader's command property ("openCommand") or a page id.
    const char *Target;
};

// Every command of the application, whether or not its work is built yet.
[[nodiscard]] std::span<const Row> Rows();

// The commands whose work exists: the reader offers the named command or method, the page is among the
// shell's pages. Reader commands are found by their property names, so each one is offered as soon as
// the reader has it. The declared commands of the reader's features follow, feature by feature.
[[nodiscard]] std::vector<std::unique_ptr<quorin::ui::shell::ShellCommand>> Create(
    quorin::ui::hosting::QuorinContext &context, ReaderPageViewModel &reader);

} // namespace PdfCommands

} // namespace lumivelle
