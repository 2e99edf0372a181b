#pragma once

#include <QtGlobal>

#include <memory>

namespace quorin::pdfengine::worker {

// A memory segment (a memfd) that a client shares with its worker, so that rendered pages reach the
// client without squeezing through the reply pipe. The client creates and sizes it and seals it against
// shrinking: the worker cannot cut the file under the client's mapping, where a read would end the
// client with SIGBUS. The worker opens the same segment through /proc from the client's process id and
// descriptor number; only one request uses it at a time, so the reply that follows a render tells the
// client that its pixels are complete.
//
// Move-only; the destructor unmaps and closes.
class SharedRenderMemory
{
public:
    // Renders larger than this come through the pipe, so a rare huge render does not keep the segment
    // that large.
    static constexpr qsizetype MaxBytes = qsizetype(64) << 20;

    // The client's new, empty segment; IOException when the system has no sealable memfd.
    [[nodiscard]] static std::unique_ptr<SharedRenderMemory> Create();
    // The worker's view of descriptor fd of process pid, which must be the worker's parent or its own
    // process (an in-process worker). InvalidOperationException for any other process and for a
    // descriptor that is not a segment made by Create, so a wrong number never lets the worker write
    // into someone's file; IOException when it cannot be opened.
    [[nodiscard]] static std::unique_ptr<SharedRenderMemory> Open(qint64 pid, qint32 fd);

    SharedRenderMemory(const SharedRenderMemory &) = delete;
    SharedRenderMemory &operator=(const SharedRenderMemory &) = delete;
    ~SharedRenderMemory();

    [[nodiscard]] int Descriptor() const { return m_fd; }
    // The client's side: grows the segment to at least bytes (it never shrinks) and answers its start.
    [[nodiscard]] char *Reserve(qsizetype bytes);
    // The worker's side: the segment's start, mapped for at least bytes; InvalidOperationException when
    // the client's segment is smaller.
    [[nodiscard]] char *Map(qsizetype bytes);

private:
    explicit SharedRenderMemory(int fd);
    void Unmap() noexcept;

    int m_fd;
    char *m_data = nullptr;
    qsizetype m_mapped = 0;
};

} // namespace quorin::pdfengine::worker
