#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace quorin::core {

// A bounded queue for many writers and one reader. A writer never waits for room: when the queue is
// full its oldest item is dropped, so a slow reader costs lost items, never the writer's time. After
// Complete() new items are refused, while items already queued can still be read.
template<typename T>
class DropOldestQueue
{
public:
    explicit DropOldestQueue(std::size_t capacity)
        : m_capacity(capacity)
    {
    }

    DropOldestQueue(const DropOldestQueue &) = delete;
    DropOldestQueue &operator=(const DropOldestQueue &) = delete;

    // Returns false when the queue was completed and the item was ignored.
    bool TryWrite(T item)
    {
        {
            const std::lock_guard lock(m_lock);
            if (m_completed) {
                return false;
            }
            if (m_items.size() >= m_capacity) {
                m_items.pop_front();
            }
            m_items.push_back(std::move(item));
        }
        m_changed.notify_one();
        return true;
    }

    void Complete()
    {
        {
            const std::lock_guard lock(m_lock);
            m_completed = true;
        }
        m_changed.notify_all();
    }

    // Waits until an item can be read or the queue is completed; false means completed and empty.
    [[nodiscard]] bool WaitToRead()
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return !m_items.empty() || m_completed; });
        return !m_items.empty();
    }

    [[nodiscard]] std::optional<T> TryRead()
    {
        const std::lock_guard lock(m_lock);
        if (m_items.empty()) {
            return std::nullopt;
        }
        std::optional<T> item(std::move(m_items.front()));
        m_items.pop_front();
        return item;
    }

    // Discards every item queued now; the queue stays open.
    void Clear()
    {
        const std::lock_guard lock(m_lock);
        m_items.clear();
    }

private:
    const std::size_t m_capacity;
    std::mutex m_lock; // guards m_items and m_completed
    std::condition_variable m_changed;
    std::deque<T> m_items;
    bool m_completed = false;
};

} // namespace quorin::core
