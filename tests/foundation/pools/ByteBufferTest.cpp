/*
 * Pins down how a byte buffer keeps two sizes apart: Length, the bytes in use, and the size of the
 * array behind it. EnsureDataLength and CopyData set the length and replace the array only when it
 * is too small, which drops the old bytes and ends a pin. Indexed reads are bounded by Length,
 * while Data exposes the whole array. Refused calls must leave both sizes and the content
 * unchanged.
 */
#include "foundation/pools/ByteBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/engine/Log.h"

using BX::Buffer::ByteBuffer;

namespace {

// Also true for an empty span, so the callers check the array size as well.
bool AllZero(std::span<const uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

}  // namespace

TEST(ByteBuffer, StartsWith256BytesAndLengthZero) {
    ByteBuffer buffer;
    EXPECT_EQ(buffer.Length(), 0);
    EXPECT_EQ(buffer.Data().size(), 256u);
    EXPECT_TRUE(AllZero(buffer.Data()));
    EXPECT_FALSE(buffer.IsPinned());
}

TEST(ByteBuffer, GrowthReplacesArrayZeroFilledThenKeepsIt) {
    ByteBuffer buffer;
    // 256 fits the first array exactly; 257 below is the smallest length that forces growth.
    ASSERT_TRUE(buffer.EnsureDataLength(256));
    EXPECT_EQ(buffer.Data().size(), 256u);
    std::fill(buffer.Data().begin(), buffer.Data().end(), uint8_t{0xAB});
    const uint8_t* before = buffer.Data().data();

    ASSERT_TRUE(buffer.EnsureDataLength(257));
    EXPECT_EQ(buffer.Length(), 257);
    EXPECT_EQ(buffer.Data().size(), 512u);
    EXPECT_NE(buffer.Data().data(), before);
    EXPECT_TRUE(AllZero(buffer.Data())) << "old bytes are not carried over";

    buffer.Data()[3] = 42;
    const uint8_t* grown = buffer.Data().data();
    // A shorter length changes only Length: the 512-byte array, its address and the 42 at index 3
    // remain.
    ASSERT_TRUE(buffer.EnsureDataLength(10));
    EXPECT_EQ(buffer.Length(), 10);
    EXPECT_EQ(buffer.Data().size(), 512u);
    EXPECT_EQ(buffer.Data().data(), grown);
    EXPECT_EQ(buffer.DataAtIndex(3), 42);
}

TEST(ByteBuffer, GrowsToNextPowerOfTwo) {
    // The array size is the smallest power of two that holds the length, but at least 256. For
    // 70000, 65536 is too small, so it becomes 131072.
    const struct {
        int length;
        size_t size;
    } cases[] = {{0, 256}, {1, 256}, {257, 512}, {512, 512}, {513, 1024}, {1000, 1024}, {70000, 131072}};
    for (const auto& c : cases) {
        ByteBuffer buffer;
        ASSERT_TRUE(buffer.EnsureDataLength(c.length));
        EXPECT_EQ(buffer.Data().size(), c.size) << c.length;
        EXPECT_EQ(buffer.Length(), c.length);
    }
}

TEST(ByteBuffer, DataAtIndexOutsideLengthIsZero) {
    ByteBuffer buffer;
    const std::array<uint8_t, 4> src{9, 8, 7, 6};
    // Takes 3 of the 4 source bytes, so index 3 lies inside the 256-byte array but outside Length
    // and must read as 0.
    ASSERT_TRUE(buffer.CopyData(src, 3));
    EXPECT_EQ(buffer.DataAtIndex(-1), 0);
    EXPECT_EQ(buffer.DataAtIndex(0), 9);
    EXPECT_EQ(buffer.DataAtIndex(2), 7);  // Length - 1
    EXPECT_EQ(buffer.DataAtIndex(3), 0);  // Length
    EXPECT_EQ(buffer.DataAtIndex(1 << 20), 0);
    EXPECT_EQ(buffer.DataAsString(), std::string_view("\x09\x08\x07", 3));
}

TEST(ByteBuffer, CopyDataGrowsAndCopies) {
    ByteBuffer buffer;
    std::vector<uint8_t> src(300);
    // The values wrap at 256, so index 299 holds 43.
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(buffer.CopyData(src, 300));
    EXPECT_EQ(buffer.Length(), 300);
    EXPECT_EQ(buffer.Data().size(), 512u);
    EXPECT_TRUE(std::equal(src.begin(), src.end(), buffer.Data().begin()));
    EXPECT_TRUE(AllZero(buffer.Data().subspan(300)));
}

TEST(ByteBuffer, BadLengthsAreRefusedAndLeaveTheBufferAsItWas) {
    const std::array<uint8_t, 4> src{1, 2, 3, 4};
    // The lambdas capture nothing and therefore convert to plain function pointers; buffer and
    // source are passed in by the loop.
    struct Case {
        const char* name;
        bool (*call)(ByteBuffer&, std::span<const uint8_t>);
    };
    const Case cases[] = {
        {"negative length", [](ByteBuffer& b, std::span<const uint8_t>) { return b.EnsureDataLength(-1); }},
        {"oversized length",
         [](ByteBuffer& b, std::span<const uint8_t>) { return b.EnsureDataLength(ByteBuffer::kMaxLength + 1); }},
        {"negative copy", [](ByteBuffer& b, std::span<const uint8_t> s) { return b.CopyData(s, -5); }},
        {"copy beyond source", [](ByteBuffer& b, std::span<const uint8_t> s) { return b.CopyData(s, 5); }},
        {"copy from empty source", [](ByteBuffer& b, std::span<const uint8_t>) { return b.CopyData({}, 1); }},
    };
    for (const auto& c : cases) {
        ByteBuffer buffer;
        // A valid 2-byte copy gives each case a known state to compare with. The source has 4
        // bytes, so a count of 5 is just one too many.
        ASSERT_TRUE(buffer.CopyData(src, 2));
        // Created after the valid copy, so that the single expected error belongs to the refused
        // call.
        engine::LogCapture cap;
        EXPECT_FALSE(c.call(buffer, src)) << c.name;
        EXPECT_EQ(cap.Errors().size(), 1u) << c.name;
        EXPECT_EQ(buffer.Length(), 2) << c.name;
        EXPECT_EQ(buffer.Data().size(), 256u) << c.name;
        EXPECT_EQ(buffer.DataAtIndex(1), 2) << c.name;
    }
}

TEST(ByteBuffer, NativePtrPinsAndGrowthEndsThePin) {
    ByteBuffer buffer;
    uint8_t* p = buffer.NativePtr();
    EXPECT_EQ(p, buffer.Data().data());
    EXPECT_TRUE(buffer.IsPinned());
    EXPECT_EQ(buffer.NativePtrWithOffset(7), p + 7);
    // The address is computed as an integer because forming a pointer before the start of an array
    // is undefined in C++.
    EXPECT_EQ(buffer.NativePtrWithOffset(-1), reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(p) - 1));

    ASSERT_TRUE(buffer.EnsureDataLength(100));  // fits: the pin stays
    EXPECT_TRUE(buffer.IsPinned());
    // 600 needs a 1024-byte array, so p no longer points into the buffer and must not be used from
    // here on.
    ASSERT_TRUE(buffer.EnsureDataLength(600));  // grows: the pin ends
    EXPECT_FALSE(buffer.IsPinned());
    // This call pins the new array, which gives FreeNativePtr below a pin to end.
    EXPECT_EQ(buffer.NativePtr(), buffer.Data().data());

    buffer.FreeNativePtr();
    EXPECT_FALSE(buffer.IsPinned());
    buffer.FreeNativePtr();  // without a pin: nothing
    EXPECT_FALSE(buffer.IsPinned());
}
