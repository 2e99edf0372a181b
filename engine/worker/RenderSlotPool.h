#pragma once

#include "engine/worker/RenderSlot.h"

#include <QtGlobal>

class QThreadPool;

#include <memory>
#include <mutex>
#include <vector>

namespace quorin::pdfengine::worker {

// The render slots of one client: shared memory segments that the worker draws pages into and that the
// client then hands on as they are, each slot kept by one page image until the image lets it go. A slot
// that comes back waits for the next page, so pages in turn reuse memory that is already mapped and
// present on both sides and nothing is copied; at most MaxIdle slots wait (the oldest is closed first).
//
// Only a large page keeps its slot, and only while fewer than MaxKept are kept, so that many small
// images (thumbnails) never hold many descriptors or a slot far larger than themselves; a kept slot is
// never more than twice its page. Other pages are copied out of their slot, which waits at once.
//
// A slot the pool lets go is closed on a thread of the pool's own: unmapping a large segment and freeing
// its pages takes milliseconds, which the thread letting a page image go (the UI thread) does not wait.
//
// Created through Create and shared; thread-safe. A lease may end on any thread, also after the pool
// is gone, which then closes the slot there. The pool's end waits for the slots it is closing.
class RenderSlotPool : public std::enable_shared_from_this<RenderSlotPool>
{
public:
    static constexpr std::size_t MaxIdle = 4;
    static constexpr std::size_t MaxKept = 16;
    static constexpr qsizetype MinKeptBytes = qsizetype(1) << 20;
    // The size a client's first slot is made and touched at when its worker starts (a spare worker thus
    // before any page is asked of it): a letter or A4 page at 150 dpi fits (8.4 and 8.7 MB), so that the
    // first such page neither grows the slot nor maps it again on both sides.
    static constexpr qsizetype FirstBytes = qsizetype(9) << 20;
    static_assert(FirstBytes >= qsizetype(1241) * 1754 * 4 && FirstBytes >= qsizetype(1275) * 1650 * 4);

    [[nodiscard]] static std::shared_ptr<RenderSlotPool> Create();

    // A slot of at least bytes, preferably the one that came back last (grown when it is smaller), else
    // a new one; IOException when the system has no sealable memfd or no memory for the slot.
    [[nodiscard]] std::shared_ptr<RenderSlot> Lease(qsizetype bytes);

    // The slots waiting now and those leased now (for tests).
    [[nodiscard]] std::size_t IdleCount() const;
    [[nodiscard]] std::size_t LeasedCount() const;

    ~RenderSlotPool();
    RenderSlotPool(const RenderSlotPool &) = delete;
    RenderSlotPool &operator=(const RenderSlotPool &) = delete;

private:
    RenderSlotPool();
    // Under the lock: the idle slot a lease of bytes takes, or a new one.
    [[nodiscard]] std::unique_ptr<RenderSlot> Take(qsizetype bytes, bool keep);
    void Return(std::unique_ptr<RenderSlot> slot) noexcept;
    void CloseLater(std::unique_ptr<RenderSlot> slot) noexcept;

    std::unique_ptr<QThreadPool> m_closer; // one thread

    mutable std::mutex m_mutex; // guards everything below
    std::vector<std::unique_ptr<RenderSlot>> m_idle; // the last returned at the back
    std::size_t m_leased = 0;
    std::size_t m_kept = 0;
    qint64 m_nextNumber = 1;
};

} // namespace quorin::pdfengine::worker
