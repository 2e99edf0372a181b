#pragma once

#include <stop_token>
#include <thread>

namespace quorin::pdfengine::worker {

class IByteSource;

// A stop token that fires once the client sends anything while a long request runs: the client is
// serial, so the only thing it can send then is OpCancel (or close the pipe, when it is gone). The
// bytes themselves stay unread for the request loop.
class CancelOnInput
{
public:
    explicit CancelOnInput(const IByteSource &input);
    ~CancelOnInput();
    CancelOnInput(const CancelOnInput &) = delete;
    CancelOnInput &operator=(const CancelOnInput &) = delete;

    [[nodiscard]] std::stop_token Token() const { return m_stop.get_token(); }

private:
    void Watch(int input);

    std::stop_source m_stop;
    int m_wake = -1; // ends the watcher when the request is done
    std::thread m_watcher;
};

} // namespace quorin::pdfengine::worker
