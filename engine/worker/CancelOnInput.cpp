/*
 * Turns input that arrives during a request into a stop request. Already buffered input stops at
 * once; otherwise a second thread polls the descriptor until input comes or the destructor wakes
 * it through an eventfd.
 */
#include "engine/worker/CancelOnInput.h"

#include "engine/worker/WireFormat.h"

#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quorin::pdfengine::worker {

CancelOnInput::CancelOnInput(const IByteSource &input)
{
    if (input.HasBufferedInput()) {
        m_stop.request_stop(); // the cancel came in together with the request
        return;
    }
    const int descriptor = input.Descriptor();
    m_wake = descriptor >= 0 ? ::eventfd(0, EFD_CLOEXEC) : -1;
    if (m_wake >= 0) {
        m_watcher = std::thread([this, descriptor] { Watch(descriptor); });
    }
}

CancelOnInput::~CancelOnInput()
{
    if (m_watcher.joinable()) {
        const std::uint64_t one = 1;
        (void)::write(m_wake, &one, sizeof one);
        // Joined before m_wake is closed, so the watcher never polls a closed descriptor.
        m_watcher.join();
    }
    if (m_wake >= 0) {
        ::close(m_wake);
    }
}

void CancelOnInput::Watch(int input)
{
    pollfd watched[2] = {{input, POLLIN, 0}, {m_wake, POLLIN, 0}};
    int ready = 0;
    do {
        ready = ::poll(watched, 2, -1);
    } while (ready < 0 && errno == EINTR);
    // Any event counts, a hang-up too, unless the wake-up is also set: the request is then ending.
    if (ready > 0 && watched[0].revents != 0 && watched[1].revents == 0) {
        m_stop.request_stop();
    }
}

} // namespace quorin::pdfengine::worker
