#include "engine/worker/RenderSlotPool.h"

#include "engine/worker/MappedRenderSlots.h"
#include "platform/core/Errors.h"

#include <QDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <vector>

using quorin::core::InvalidOperationException;
using quorin::pdfengine::worker::MappedRenderSlots;
using quorin::pdfengine::worker::RenderSlot;
using quorin::pdfengine::worker::RenderSlotPool;

namespace {

constexpr qsizetype page = qsizetype(8) << 20; // a letter page at 150 dpi, about

// The open descriptors of this process.
std::size_t OpenDescriptors()
{
    return static_cast<std::size_t>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

} // namespace

TEST(RenderSlotPoolTest, APageReusesTheSlotThePreviousPageGaveBack)
{
    const auto pool = RenderSlotPool::Create();
    qint64 number = 0;
    const char *data = nullptr;
    {
        const auto slot = pool->Lease(page);
        EXPECT_TRUE(slot->Keep);
        EXPECT_EQ(slot->Bytes, page);
        std::memset(slot->Data, 0x5a, static_cast<size_t>(page)); // the slot's memory is there to write
        number = slot->Number;
        data = slot->Data;
        EXPECT_EQ(pool->LeasedCount(), 1U);
        EXPECT_EQ(pool->IdleCount(), 0U);
    }
    EXPECT_EQ(pool->LeasedCount(), 0U);
    EXPECT_EQ(pool->IdleCount(), 1U);
    const auto again = pool->Lease(page - 4096);
    EXPECT_EQ(again->Number, number); // the same memory, mapped and present: nothing new to touch
    EXPECT_EQ(again->Data, data);
    const auto other = pool->Lease(page); // while the first is held: a slot of its own
    EXPECT_NE(other->Number, number);
    EXPECT_NE(other->Data, data);
}

TEST(RenderSlotPoolTest, OnlyLargePagesKeepTheirSlotsAndOnlyAFew)
{
    const auto pool = RenderSlotPool::Create();
    EXPECT_FALSE(pool->Lease(RenderSlotPool::MinKeptBytes - 1)->Keep); // a thumbnail is copied out
    std::vector<std::shared_ptr<RenderSlot>> kept;
    for (std::size_t i = 0; i < RenderSlotPool::MaxKept; ++i) {
        kept.push_back(pool->Lease(RenderSlotPool::MinKeptBytes));
        EXPECT_TRUE(kept.back()->Keep);
    }
    EXPECT_FALSE(pool->Lease(RenderSlotPool::MinKeptBytes)->Keep); // enough are kept: copied out
}

TEST(RenderSlotPoolTest, AKeptSlotIsNeverFarLargerThanItsPage)
{
    const auto pool = RenderSlotPool::Create();
    qint64 large = 0;
    {
        const auto slot = pool->Lease(4 * RenderSlotPool::MinKeptBytes);
        large = slot->Number;
    }
    // A page a quarter of the waiting slot's size keeps a new one; a page half its size, or a page that
    // is copied out, takes it.
    const auto quarter = pool->Lease(RenderSlotPool::MinKeptBytes);
    EXPECT_NE(quarter->Number, large);
    EXPECT_EQ(pool->Lease(2 * RenderSlotPool::MinKeptBytes)->Number, large);
    EXPECT_EQ(pool->Lease(4096)->Number, large);
}

// The slots beyond those that wait are closed (on the pool's own thread): once the pool is gone, no
// segment of it stays open.
TEST(RenderSlotPoolTest, FewSlotsWaitAndALeaseMayOutliveItsPool)
{
    const std::size_t before = OpenDescriptors();
    auto pool = RenderSlotPool::Create();
    {
        std::vector<std::shared_ptr<RenderSlot>> held;
        for (std::size_t i = 0; i < RenderSlotPool::MaxIdle + 3; ++i) {
            held.push_back(pool->Lease(4096));
        }
        EXPECT_EQ(OpenDescriptors(), before + RenderSlotPool::MaxIdle + 3);
    }
    EXPECT_EQ(pool->IdleCount(), RenderSlotPool::MaxIdle);
    pool.reset();
    EXPECT_EQ(OpenDescriptors(), before);

    pool = RenderSlotPool::Create();
    const auto outliving = pool->Lease(page);
    pool.reset();
    std::memset(outliving->Data, 1, static_cast<size_t>(page)); // still mapped: the lease holds the slot
    EXPECT_EQ(outliving->Data[page - 1], 1);
}

TEST(RenderSlotPoolTest, TheWorkerDrawsIntoTheSlotItIsNamedAndMapsFewAtOnce)
{
    const auto pool = RenderSlotPool::Create();
    std::vector<std::shared_ptr<RenderSlot>> leases;
    for (std::size_t i = 0; i < MappedRenderSlots::MaxMapped + 2; ++i) {
        leases.push_back(pool->Lease(4096));
    }
    MappedRenderSlots worker;
    EXPECT_THROW((void)worker.Map(leases[0]->Memory->Descriptor(), leases[0]->Number, 4096), InvalidOperationException);
    worker.Share(::getpid(), leases[0]->Memory->Descriptor(), leases[0]->Number);
    // Every slot in turn, then the first again after it left the worker's few mappings.
    for (const std::size_t i : {0, 1, 2, 3, 4, 5, 0}) {
        const auto &slot = leases[i];
        char *drawn = worker.Map(slot->Memory->Descriptor(), slot->Number, 4096);
        drawn[0] = static_cast<char>('a' + i);
        drawn[4095] = static_cast<char>('z' - i);
    }
    for (std::size_t i = 0; i < leases.size(); ++i) {
        EXPECT_EQ(leases[i]->Data[0], static_cast<char>('a' + i));
        EXPECT_EQ(leases[i]->Data[4095], static_cast<char>('z' - i));
    }
}
