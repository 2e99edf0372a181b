/*
 * Fills the command table of the organizer page: a name, a key where there is one, an enabling
 * rule and the page method to start. Small lambdas wrap the page's methods as plain or coroutine
 * actions, and one Declare call hands the whole table to the base controller. The rules and
 * actions keep no state of their own; they ask the page each time they are called.
 */
#include "app/Organizer/OrganizerCommands.h"

#include "app/Organizer/OrganizerPageViewModel.h"

namespace lumivelle::organizer {

using namespace quorin::ui::commands;

namespace {

// A command's task carries no result.
QCoro::Task<> WithoutResult(QCoro::Task<bool> task)
{
    (void)co_await std::move(task);
}

} // namespace

OrganizerCommands::OrganizerCommands(OrganizerPageViewModel &page)
    : FeatureController(this, &page)
{
    // The lambdas below outlive this constructor, so they copy this pointer instead of referring
    // to a local. They rely on the page being alive whenever a command runs or its rule is asked.
    OrganizerPageViewModel *o = &page;
    const auto idle = [o] { return o->IsIdle(); };
    const auto plain
        = [o](void (OrganizerPageViewModel::*operation)()) { return Plain([o, operation] { (o->*operation)(); }); };
    // The parameter type takes no arguments and returns a task without a result. That picks the
    // AddFilesAsync overload that shows the picker, not the one taking a file list. ApplyEditAsync
    // returns a bool, so its entry goes through WithoutResult instead.
    const auto async = [o](QCoro::Task<> (OrganizerPageViewModel::*operation)()) {
        return Async([o, operation] { return (o->*operation)(); });
    };
    // Selecting and toggling the ribbon have an empty rule, so being busy does not switch them off
    // here; undo, redo and save ask the page for their own condition.
    Declare({
        {"addFilesCommand", nullptr, nullptr, nullptr, nullptr, idle, async(&OrganizerPageViewModel::AddFilesAsync)},
        {"clearCommand", nullptr, nullptr, nullptr, nullptr, idle, async(&OrganizerPageViewModel::ClearAsync)},
        {"rotateRightCommand", nullptr, nullptr, "Ctrl+R", nullptr, idle, plain(&OrganizerPageViewModel::RotateRight)},
        {"rotateLeftCommand", nullptr, nullptr, "Ctrl+Shift+R", nullptr, idle,
            plain(&OrganizerPageViewModel::RotateLeft)},
        {"deleteCommand", nullptr, nullptr, "Delete", nullptr, idle, plain(&OrganizerPageViewModel::Delete)},
        {"duplicateCommand", nullptr, nullptr, "Ctrl+D", nullptr, idle, plain(&OrganizerPageViewModel::Duplicate)},
        {"insertBlankCommand", nullptr, nullptr, nullptr, nullptr, idle, plain(&OrganizerPageViewModel::InsertBlank)},
        {"reverseCommand", nullptr, nullptr, nullptr, nullptr, idle, plain(&OrganizerPageViewModel::Reverse)},
        {"interleaveCommand", nullptr, nullptr, nullptr, nullptr, idle,
            async(&OrganizerPageViewModel::InterleaveAsync)},
        {"moveLeftCommand", nullptr, nullptr, "Ctrl+Left", nullptr, idle, plain(&OrganizerPageViewModel::MoveLeft)},
        {"moveRightCommand", nullptr, nullptr, "Ctrl+Right", nullptr, idle, plain(&OrganizerPageViewModel::MoveRight)},
        {"selectAllCommand", nullptr, nullptr, "Ctrl+A", nullptr, {}, plain(&OrganizerPageViewModel::SelectAll)},
        {"selectNoneCommand", nullptr, nullptr, "Escape", nullptr, {}, plain(&OrganizerPageViewModel::SelectNone)},
        {"undoCommand", nullptr, nullptr, "Ctrl+Z", nullptr, [o] { return o->CanUndo(); },
            plain(&OrganizerPageViewModel::Undo)},
        {"redoCommand", nullptr, nullptr, "Ctrl+Y", nullptr, [o] { return o->CanRedo(); },
            plain(&OrganizerPageViewModel::Redo)},
        {"saveAsCommand", nullptr, nullptr, nullptr, nullptr, [o] { return o->CanSave(); },
            async(&OrganizerPageViewModel::SaveAsAsync)},
        {"extractSelectedCommand", nullptr, nullptr, nullptr, nullptr, idle,
            async(&OrganizerPageViewModel::ExtractSelectedAsync)},
        {"splitCommand", nullptr, nullptr, nullptr, nullptr, idle, async(&OrganizerPageViewModel::SplitAsync)},
        {"toggleRibbonCommand", nullptr, nullptr, nullptr, nullptr, {}, plain(&OrganizerPageViewModel::ToggleRibbon)},
        // The page-tools panel's Apply.
        {"applyEditCommand", nullptr, nullptr, nullptr, nullptr, idle,
            Async([o] { return WithoutResult(o->ApplyEditAsync()); })},
    });
}

} // namespace lumivelle::organizer
