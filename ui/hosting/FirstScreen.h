#pragma once

#include <QString>

#include <functional>

namespace quorin::ui::hosting {

// The first screen of this process's start, and the work that waits for it. A start given documents is
// not ready at the window's first frame but once the first document's visible page is on screen: until
// then the work that screen does not need (housekeeping, history, recent lists, the bookmarks) waits
// here, so that it does not compete with the page. Outside a start (tests that build parts of the
// application, or once the screen is shown) waiting work runs at once.
//
// Begin, Abandon, Shown, End and AfterShown belong to the UI thread; ContentSynchronised may be called from
// the render thread (while the UI thread waits for it) and IsContentSynchronised from any thread.
class FirstScreen
{
public:
    FirstScreen() = delete;

    // The host begins the start: from now on AfterShown queues until Shown. awaitsContent: the first
    // screen shows content that comes after the window (a document's page), so the host waits for it.
    static void Begin(bool awaitsContent);
    [[nodiscard]] static bool AwaitsContent();

    // The awaited content made it into the scene being synchronised: the next frame swapped shows it.
    static void ContentSynchronised();
    [[nodiscard]] static bool IsContentSynchronised();

    // The awaited content will not come (nothing could be opened): the screen as it is now counts.
    // Calls the host's handler, once; nothing when no content is awaited.
    static void Abandon();
    static void OnAbandoned(std::function<void()> handler);

    // The first screen is on screen: the waiting work runs now, in the order it was given.
    static void Shown();
    [[nodiscard]] static bool IsShown();

    // The start ends without its first screen (start-up failed, or the application goes first): the
    // waiting work is dropped, and work given from now on runs at once.
    static void End();

    // Runs work now when no start is waiting for its first screen, else once it has been shown. A failure
    // of work goes to the safety net under where, and the rest of the waiting work still runs.
    static void AfterShown(const QString &where, std::function<void()> work);
};

} // namespace quorin::ui::hosting
