/*
 * Checks that CancelOnInput requests a stop when input arrives on a pipe or already waits in the
 * source's buffer, and that it leaves the input unread for whoever reads next.
 */
#include "engine/worker/CancelOnInput.h"

#include "engine/worker/WireFormat.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <thread>

using namespace quorin::pdfengine::worker;

namespace {

// Owns both descriptors and closes them once; a copy would close them a second time.
class Pipe
{
public:
    Pipe() { EXPECT_EQ(::pipe(m_ends), 0); }
    ~Pipe()
    {
        ::close(m_ends[0]);
        ::close(m_ends[1]);
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;

    [[nodiscard]] int ReadEnd() const { return m_ends[0]; }
    void Send(char byte) const { EXPECT_EQ(::write(m_ends[1], &byte, 1), 1); }

private:
    int m_ends[2] = {-1, -1};
};

// Polls every millisecond and returns as soon as the stop is seen, so the limit is used up only on
// failure.
bool StopsWithin(const std::stop_token &token, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!token.stop_requested() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return token.stop_requested();
}

} // namespace

TEST(CancelOnInputTest, StopsWhenTheClientSendsAndLeavesTheByteForTheRequestLoop)
{
    const Pipe pipe;
    FdSource input(pipe.ReadEnd());
    {
        const CancelOnInput quiet(input);
        EXPECT_FALSE(quiet.Token().stop_requested()); // ends without input, and promptly
    }
    const CancelOnInput cancel(input);
    pipe.Send(20);
    EXPECT_TRUE(StopsWithin(cancel.Token(), std::chrono::seconds(10)));
    char byte = 0;
    input.ReadExact(&byte, 1);
    EXPECT_EQ(byte, 20);
}

TEST(CancelOnInputTest, BytesAlreadyBufferedStopAtOnceAndASourceWithoutDescriptorNever)
{
    const Pipe pipe;
    pipe.Send(1);
    pipe.Send(20);
    FdSource input(pipe.ReadEnd());
    char first = 0;
    input.ReadExact(&first, 1); // the read takes both bytes into the buffer
    // The pipe itself is empty by now, so the stop has to come from the buffered byte, and it is
    // checked without waiting.
    EXPECT_TRUE(CancelOnInput(input).Token().stop_requested());

    const BufferSource memory(QByteArray("\x14", 1));
    EXPECT_FALSE(CancelOnInput(memory).Token().stop_requested());
}
