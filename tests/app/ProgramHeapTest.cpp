// The programs' heap keeps what it frees: a workbook's parts reuse the same pages instead of
// faulting fresh ones in, while a block beyond the mapping threshold still gets a mapping of its
// own and goes back to the kernel when freed. glibc's counters (mallinfo2) tell which happened.
#include "app/ProgramHeap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <malloc.h>

namespace kestrava {
namespace {

struct Block {
    explicit Block(std::size_t size) : bytes(static_cast<char*>(std::malloc(size)))
    {
        if (bytes != nullptr)
            std::memset(bytes, 1, size);  // touched, as zlib touches its state
    }
    ~Block() { std::free(bytes); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    char* bytes;
};

TEST(ProgramHeap, BlocksBelowTheThresholdStayInTheHeapWhenFreed)
{
    ASSERT_TRUE(keepFreedHeapMemory());
    // Far above glibc's own thresholds (128 kB, sliding up to 32 MB only after such a block was freed).
    const std::size_t size = kHeapMappingThreshold - (std::size_t{8} << 20);
    const struct mallinfo2 before = mallinfo2();
    std::size_t heapWithBlock = 0;
    {
        Block block(size);
        ASSERT_NE(block.bytes, nullptr);
        const struct mallinfo2 with = mallinfo2();
        EXPECT_EQ(with.hblks, before.hblks) << "the block got a mapping of its own";
        EXPECT_GE(with.arena, before.arena + size) << "the block is not in the heap";
        heapWithBlock = with.arena;
    }
    EXPECT_EQ(mallinfo2().arena, heapWithBlock) << "the freed block went back to the kernel";
}

TEST(ProgramHeap, BlocksBeyondTheThresholdAreMappedAndReturned)
{
    ASSERT_TRUE(keepFreedHeapMemory());
    const struct mallinfo2 before = mallinfo2();
    {
        Block block(kHeapMappingThreshold + (std::size_t{1} << 20));
        ASSERT_NE(block.bytes, nullptr);
        EXPECT_EQ(mallinfo2().hblks, before.hblks + 1);
    }
    EXPECT_EQ(mallinfo2().hblks, before.hblks);
    EXPECT_EQ(mallinfo2().hblkhd, before.hblkhd);
}

}  // namespace
}  // namespace kestrava
