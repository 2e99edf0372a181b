/*
 * Plays both ends of a shared memory segment inside one process: Create makes the client's end,
 * and Open reaches the same segment through a process id and a descriptor number. The first test
 * writes through the worker's mapping and reads through the client's, before and after growth. The
 * second gives Open descriptors it has to reject and then looks at the real file among them.
 */
#include "engine/worker/SharedRenderMemory.h"

#include "platform/core/Errors.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

using quorin::core::InvalidOperationException;
using quorin::pdfengine::worker::SharedRenderMemory;

namespace {

// Closes a descriptor the test opened.
struct Descriptor {
    int Fd;
    ~Descriptor() { ::close(Fd); }
};

} // namespace

TEST(SharedRenderMemoryTest, TheWorkerWritesWhatTheClientReads)
{
    const auto client = SharedRenderMemory::Create();
    const char *seen = client->Reserve(4096);
    const auto worker = SharedRenderMemory::Open(::getpid(), client->Descriptor());
    std::memcpy(worker->Map(4096), "pixels", 6);
    // Compared before the next Reserve, since seen points into the mapping that growing replaces.
    EXPECT_EQ(QByteArray(seen, 6), QByteArray("pixels"));

    // Growing moves the client's mapping; the worker follows on its next map.
    const char *grown = client->Reserve(1 << 20);
    // Offset 1048572 of 1048576: the last four bytes show that the new length is mapped to its
    // end.
    std::memcpy(worker->Map(1 << 20) + (1 << 20) - 4, "last", 4);
    EXPECT_EQ(QByteArray(grown + (1 << 20) - 4, 4), QByteArray("last"));
    EXPECT_THROW((void)worker->Map(2 << 20), InvalidOperationException); // more than the client made
}

TEST(SharedRenderMemoryTest, TheWorkerRefusesEverythingButTheClientsSegment)
{
    // A wrong descriptor number must never let the worker write pixels into somebody's file.
    QTemporaryDir dir;
    QFile document(dir.filePath(QStringLiteral("document.pdf")));
    ASSERT_TRUE(document.open(QIODevice::ReadWrite));
    ASSERT_EQ(document.write("%PDF-1.7"), 8);
    ASSERT_TRUE(document.flush());
    // Without MFD_ALLOW_SEALING the kernel lets no seal be added later; the next descriptor could
    // take seals but has none yet.
    const Descriptor unsealed {::memfd_create("other", MFD_CLOEXEC)};
    const Descriptor sealable {::memfd_create("other", MFD_CLOEXEC | MFD_ALLOW_SEALING)};
    const auto ours = SharedRenderMemory::Create();

    struct Case {
        const char *Name;
        qint64 Pid;
        int Fd;
    };
    // The last case pairs a good descriptor number with process 1.
    for (const Case &c :
        {Case {"RegularFile", ::getpid(), document.handle()}, Case {"MemfdWithoutSeals", ::getpid(), unsealed.Fd},
            Case {"MemfdNotSealed", ::getpid(), sealable.Fd}, Case {"AnotherProcess", 1, ours->Descriptor()}}) {
        SCOPED_TRACE(c.Name);
        EXPECT_THROW((void)SharedRenderMemory::Open(c.Pid, c.Fd), InvalidOperationException);
    }
    // Still the eight bytes written above.
    EXPECT_EQ(document.size(), 8);
}
