#pragma once

#include <QString>

#include <exception>

namespace quorin::ui::hosting {

// Tells the user that the application could not start: the reason goes to standard error and, when a
// window can be shown, into a message box that the user closes. Called when start-up fails before the
// main window exists, where a log line alone would leave the user with nothing on screen.
namespace StartupFailure {

// The sentence shown for a failure: the exception's own message (our exceptions carry a finished
// sentence), or a general one for anything else.
[[nodiscard]] QString Describe(const std::exception_ptr &failure);

// Writes the message to standard error, then shows it in a modal message window and returns once the
// user closed it (at once when showMessageBox is false or no QGuiApplication exists).
void Show(const QString &message, bool showMessageBox = true);

// Whether a message window can reach a person: false without a QGuiApplication and on the offscreen and
// minimal platforms, where the window would wait for a click nobody can make.
[[nodiscard]] bool CanReachUser();

} // namespace StartupFailure

} // namespace quorin::ui::hosting
