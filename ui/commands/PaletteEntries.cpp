/*
 * Walks a controller's declarations and builds a shell entry for each one that has an id, pairing
 * it with the command at the same index.
 */
#include "ui/commands/PaletteEntries.h"

#include "ui/commands/FeatureController.h"
#include "ui/commands/ForwardedCommand.h"
#include "ui/shell/ShellCommand.h"

namespace quorin::ui::commands {

std::vector<std::unique_ptr<shell::ShellCommand>> PaletteEntries(
    const FeatureController &controller, const EntryWork &work)
{
    std::vector<std::unique_ptr<shell::ShellCommand>> entries;
    const auto declarations = controller.Declarations();
    for (std::size_t i = 0; i < declarations.size(); ++i) {
        const CommandDeclaration &declaration = declarations[i];
        // The index still advances past a skipped declaration, so CommandAt(i) keeps matching: if
        // entry 1 of three has no id, the result holds commands 0 and 2.
        if (declaration.Id == nullptr) {
            continue;
        }
        QObject *command = controller.CommandAt(i);
        QObject *runs = work ? work(command) : new ForwardedCommand(command);
        // Stays empty without a default gesture, which keeps "none" distinct from an empty string.
        std::optional<QString> gesture;
        if (declaration.Gesture != nullptr) {
            gesture = QString::fromLatin1(declaration.Gesture);
        }
        auto entry = std::make_unique<shell::ShellCommand>(QString::fromLatin1(declaration.Id),
            QString::fromLatin1(declaration.TitleKey), runs, gesture);
        if (declaration.AlternateGesture != nullptr) {
            entry->SetDefaultAlternates({QString::fromLatin1(declaration.AlternateGesture)});
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace quorin::ui::commands
