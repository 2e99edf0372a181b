#include "engine/worker/RenderSlotPool.h"

#include <QThreadPool>

#include <algorithm>

namespace quorin::pdfengine::worker {

RenderSlotPool::RenderSlotPool()
    : m_closer(std::make_unique<QThreadPool>())
{
    m_closer->setMaxThreadCount(1);
}

RenderSlotPool::~RenderSlotPool() = default; // the closer waits for its slots first

std::shared_ptr<RenderSlotPool> RenderSlotPool::Create()
{
    return std::shared_ptr<RenderSlotPool>(new RenderSlotPool());
}

std::shared_ptr<RenderSlot> RenderSlotPool::Lease(qsizetype bytes)
{
    std::unique_ptr<RenderSlot> slot;
    {
        const std::scoped_lock lock(m_mutex);
        slot = Take(bytes, bytes >= MinKeptBytes && m_kept < MaxKept);
        ++m_leased;
        m_kept += slot->Keep ? 1 : 0;
    }
    std::shared_ptr<RenderSlot> leased(slot.release(), [pool = weak_from_this()](RenderSlot *returned) {
        std::unique_ptr<RenderSlot> owned(returned);
        if (const std::shared_ptr<RenderSlotPool> alive = pool.lock()) {
            alive->Return(std::move(owned));
        }
    });
    // Outside the lock: creating and growing may take a while. A failure returns the lease.
    if (!leased->Memory) {
        leased->Memory = SharedRenderMemory::Create();
    }
    leased->Data = leased->Memory->Reserve(bytes);
    leased->Capacity = std::max(leased->Capacity, bytes);
    leased->Bytes = bytes;
    return leased;
}

std::unique_ptr<RenderSlot> RenderSlotPool::Take(qsizetype bytes, bool keep)
{
    // A page that keeps its slot takes none much larger than itself.
    const auto fits
        = [bytes, keep](const std::unique_ptr<RenderSlot> &slot) { return !keep || slot->Capacity / 2 <= bytes; };
    const auto found = std::find_if(m_idle.rbegin(), m_idle.rend(), fits);
    std::unique_ptr<RenderSlot> slot;
    if (found != m_idle.rend()) {
        slot = std::move(*found);
        m_idle.erase(std::next(found).base());
    } else {
        slot = std::make_unique<RenderSlot>();
        slot->Number = m_nextNumber++;
    }
    slot->Keep = keep;
    return slot;
}

std::size_t RenderSlotPool::IdleCount() const
{
    const std::scoped_lock lock(m_mutex);
    return m_idle.size();
}

std::size_t RenderSlotPool::LeasedCount() const
{
    const std::scoped_lock lock(m_mutex);
    return m_leased;
}

void RenderSlotPool::Return(std::unique_ptr<RenderSlot> slot) noexcept
{
    std::unique_ptr<RenderSlot> closed;
    {
        const std::scoped_lock lock(m_mutex);
        --m_leased;
        m_kept -= slot->Keep ? 1 : 0;
        if (!slot->Memory) {
            return; // never made: nothing to keep
        }
        if (m_idle.size() == MaxIdle) {
            closed = std::move(m_idle.front());
            m_idle.erase(m_idle.begin());
        }
        m_idle.push_back(std::move(slot));
    }
    if (closed) {
        CloseLater(std::move(closed));
    }
}

void RenderSlotPool::CloseLater(std::unique_ptr<RenderSlot> slot) noexcept
{
    try {
        // Moved all the way, so that the closer's copy is the only owner and the slot ends over there.
        std::shared_ptr<RenderSlot> closing(std::move(slot));
        m_closer->start([closing = std::move(closing)]() mutable { closing.reset(); });
    } catch (const std::bad_alloc &) {
        // No memory for the hand-over: the slot is closed here, on the caller's thread.
    }
}

} // namespace quorin::pdfengine::worker
