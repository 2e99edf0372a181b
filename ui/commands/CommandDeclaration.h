#pragma once

#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <variant>

namespace quorin::ui::commands {

// What a command does when it runs. A plain action runs at once; an asynchronous one runs a task and
// keeps its command unavailable until that task ends. The "with parameter" forms receive what the view
// passes to execute() (a tab of a context menu, a list entry …).
using Plain = std::function<void()>;
using WithParameter = std::function<void(const QVariant &parameter)>;
using Async = std::function<QCoro::Task<>()>;
using AsyncWithParameter = std::function<QCoro::Task<>(QVariant parameter)>;
using CommandRun = std::variant<Plain, WithParameter, Async, AsyncWithParameter>;

// Everything about one command in one place: the view binds it by Name, the command palette lists it
// under Id with the title TitleKey names, and its gestures start it from the keyboard.
struct CommandDeclaration {
    const char *Name; // the view's property name ("deleteCommand")
    const char *Id; // the palette's and key bindings' id ("pdf.marks.delete"); null: not offered there
    const char *TitleKey; // the string key of its palette title; null when Id is null
    const char *Gesture; // the default key combination in Qt's portable notation, or null
    const char *AlternateGesture; // a second default combination the keyboard reaches another way, or null
    std::function<bool()> Enabled; // empty: always available (apart from an asynchronous run in progress)
    CommandRun Run;
};

} // namespace quorin::ui::commands
