#pragma once

#include "engine/worker/SharedRenderMemory.h"

#include <QtGlobal>

#include <deque>
#include <memory>
#include <optional>
#include <utility>

namespace quorin::pdfengine::worker {

// The worker's side of its client's render slots (RenderSlotPool): the client's process, learnt when the
// client first shares a slot, and the slots mapped most recently, so that pages drawn in turn into the
// same few slots open and map nothing. A slot is named by its number, which its pool never reuses, so a
// descriptor number the client has since given to another slot never reaches an old mapping.
class MappedRenderSlots
{
public:
    static constexpr std::size_t MaxMapped = 4;

    // Opens slot number through descriptor fd of process pid, with SharedRenderMemory::Open's checks. It is
    // mapped when the first page is drawn into it: the client has made its memory present already, so the
    // mapping costs that page little, and a worker that draws no page (an export, a search) does not carry
    // the slot's megabytes in its own resident memory.
    void Share(qint64 pid, qint32 fd, qint64 number);
    // Slot number mapped for at least bytes, opened through the client's descriptor fd when it is not
    // mapped; InvalidOperationException before the client shared a slot and for a slot smaller than bytes.
    [[nodiscard]] char *Map(qint32 fd, qint64 number, qsizetype bytes);

private:
    SharedRenderMemory &Find(qint32 fd, qint64 number);

    std::optional<qint64> m_client;
    std::deque<std::pair<qint64, std::unique_ptr<SharedRenderMemory>>> m_mapped; // the latest first
};

} // namespace quorin::pdfengine::worker
