/*
 * Keeps a short list of opened slots, the latest used first. Share must come first, as it records
 * the process whose descriptors Find opens; Map then finds or opens a slot and maps it.
 */
#include "engine/worker/MappedRenderSlots.h"

#include "platform/core/Errors.h"

#include <algorithm>

namespace quorin::pdfengine::worker {

void MappedRenderSlots::Share(qint64 pid, qint32 fd, qint64 number)
{
    // Opened before anything changes, so a throw leaves the earlier client and its slots in place.
    std::unique_ptr<SharedRenderMemory> memory = SharedRenderMemory::Open(pid, fd);
    m_client = pid;
    m_mapped.clear();
    m_mapped.emplace_front(number, std::move(memory));
}

char *MappedRenderSlots::Map(qint32 fd, qint64 number, qsizetype bytes)
{
    return Find(fd, number).Map(bytes);
}

SharedRenderMemory &MappedRenderSlots::Find(qint32 fd, qint64 number)
{
    if (!m_client) {
        throw core::InvalidOperationException(QStringLiteral("The PDF worker has no render memory."));
    }
    const auto found
        = std::find_if(m_mapped.begin(), m_mapped.end(), [number](const auto &slot) { return slot.first == number; });
    if (found != m_mapped.end()) {
        // Slots 7, 5, 3 become 3, 7, 5 when 3 is found.
        std::rotate(m_mapped.begin(), found, std::next(found)); // now the latest
        return *m_mapped.front().second;
    }
    std::unique_ptr<SharedRenderMemory> memory = SharedRenderMemory::Open(*m_client, fd);
    // The last entry is the one unused for longest.
    if (m_mapped.size() == MaxMapped) {
        m_mapped.pop_back();
    }
    m_mapped.emplace_front(number, std::move(memory));
    return *m_mapped.front().second;
}

} // namespace quorin::pdfengine::worker
