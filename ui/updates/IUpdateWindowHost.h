#pragma once

#include <QCoro/QCoroTask>

namespace quorin::ui::updates {

class UpdateWindowViewModel;

// How the update service reaches the desktop: it shows an update window and asks the shell to close the
// application. The application's host shows a real window over the main window; tests answer as a user.
class IUpdateWindowHost
{
public:
    virtual ~IUpdateWindowHost() = default;
    // Shows the window for window modally and completes once it has closed.
    [[nodiscard]] virtual QCoro::Task<> ShowAsync(UpdateWindowViewModel *window) = 0;
    // Closes the application the way a user's close does (the user may refuse); true when it closes.
    [[nodiscard]] virtual QCoro::Task<bool> CloseApplicationAsync() = 0;
};

} // namespace quorin::ui::updates
