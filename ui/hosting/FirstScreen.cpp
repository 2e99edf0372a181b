/*
 * Keeps one process-wide state with a queue of deferred work. After Begin, AfterShown queues;
 * Shown then runs the queue in order while End discards it, and either one lets later work run at
 * once. Abandon merely stops awaiting content and calls the handler: the queue stays held until
 * Shown or End.
 */
#include "ui/hosting/FirstScreen.h"

#include "ui/SafetyNet.h"

#include <atomic>
#include <utility>
#include <vector>

namespace quorin::ui::hosting {

namespace {

struct State {
    bool Waiting = false;
    bool AwaitsContent = false;
    // Atomic because the render thread may set it while another thread reads it; the other fields
    // have no such protection.
    std::atomic<bool> Synchronised {false};
    std::function<void()> Abandoned;
    std::vector<std::pair<QString, std::function<void()>>> Work;
};

State &Current()
{
    static State state; // UI thread, but for the atomic flag
    return state;
}

} // namespace

void FirstScreen::Begin(bool awaitsContent)
{
    State &state = Current();
    state.Waiting = true;
    state.AwaitsContent = awaitsContent;
    state.Synchronised = false;
}

bool FirstScreen::AwaitsContent()
{
    return Current().AwaitsContent;
}

void FirstScreen::ContentSynchronised()
{
    // The release store pairs with the acquire load in IsContentSynchronised: a thread that reads
    // true also sees what was written before this store.
    Current().Synchronised.store(true, std::memory_order_release);
}

bool FirstScreen::IsContentSynchronised()
{
    return Current().Synchronised.load(std::memory_order_acquire);
}

void FirstScreen::Abandon()
{
    State &state = Current();
    if (!state.Waiting || !state.AwaitsContent) {
        return;
    }
    // Cleared before the handler runs, so an Abandon called from inside it returns at the check
    // above.
    state.AwaitsContent = false;
    if (std::function<void()> handler = std::exchange(state.Abandoned, {})) {
        handler();
    }
}

void FirstScreen::OnAbandoned(std::function<void()> handler)
{
    Current().Abandoned = std::move(handler);
}

void FirstScreen::Shown()
{
    State &state = Current();
    state.Waiting = false;
    state.AwaitsContent = false;
    state.Abandoned = {};
    // Work may queue more work while it runs; that runs at once, since the screen is shown now.
    const std::vector<std::pair<QString, std::function<void()>>> work = std::exchange(state.Work, {});
    for (const auto &[where, step] : work) {
        Guarded(where, step);
    }
}

void FirstScreen::End()
{
    State &state = Current();
    state.Waiting = false;
    state.AwaitsContent = false;
    state.Abandoned = {};
    state.Work.clear();
}

bool FirstScreen::IsShown()
{
    // Also true before any Begin, since Waiting starts out false.
    return !Current().Waiting;
}

void FirstScreen::AfterShown(const QString &where, std::function<void()> work)
{
    State &state = Current();
    if (state.Waiting) {
        state.Work.emplace_back(where, std::move(work));
    } else {
        Guarded(where, work);
    }
}

} // namespace quorin::ui::hosting
