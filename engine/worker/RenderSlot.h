#pragma once

#include "engine/worker/SharedRenderMemory.h"

#include <QtGlobal>

#include <memory>

namespace quorin::pdfengine::worker {

// One shared memory segment of a client's RenderSlotPool, mapped in the client: the number that names it
// to the worker (unique within its pool, never reused), where its bytes start, how many it holds (it
// only grows) and how many the current lease asked for, and whether the page drawn into it may keep it
// as its image (else the pixels are copied out and the slot waits for the next page).
struct RenderSlot {
    std::unique_ptr<SharedRenderMemory> Memory;
    qint64 Number = 0;
    char *Data = nullptr;
    qsizetype Capacity = 0;
    qsizetype Bytes = 0;
    bool Keep = false;
};

} // namespace quorin::pdfengine::worker
