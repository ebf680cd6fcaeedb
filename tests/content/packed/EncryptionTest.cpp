#include "content/packed/Encryption.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

using BX::Util::Encryption;

namespace {
std::vector<uint8_t> Scrambled(std::vector<uint8_t> v) {
    Encryption::ProcessBytes(v);
    return v;
}
}  // namespace

TEST(Encryption, EmptyAndRoundTrip) {
    std::vector<uint8_t> empty;
    Encryption::ProcessBytes(empty);
    EXPECT_TRUE(empty.empty());
    for (size_t n : {1, 3, 4, 5, 255, 256, 257, 1000, 70000}) {
        std::vector<uint8_t> plain(n);
        for (size_t i = 0; i < n; ++i) plain[i] = static_cast<uint8_t>(i * 13 + 7);
        std::vector<uint8_t> once = Scrambled(plain);
        EXPECT_NE(once, plain) << n;
        EXPECT_EQ(Scrambled(once), plain) << n;
    }
}

// Over zeros the output is the keystream itself: key byte i is the initial K[i mod 4]
// XOR-ed with the low bytes of every position m <= i with m = i (mod 4).
TEST(Encryption, KeystreamFollowsThePositionRule) {
    std::vector<uint8_t> zeros(2048, 0);
    std::vector<uint8_t> stream = Scrambled(zeros);
    std::vector<uint8_t> initial(stream.begin(), stream.begin() + 4);  // position 0..3 xor 0..3
    for (int j = 0; j < 4; ++j) initial[j] ^= static_cast<uint8_t>(j);
    for (size_t i = 0; i < stream.size(); ++i) {
        uint8_t expect = initial[i % 4];
        for (size_t m = i % 4; m <= i; m += 4) expect ^= static_cast<uint8_t>(m & 0xFF);
        ASSERT_EQ(stream[i], expect) << i;
    }
}

TEST(Encryption, KeyRestartsAtEveryCall) {
    std::vector<uint8_t> plain(64);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> whole = Scrambled(plain);
    std::vector<uint8_t> a(plain.begin(), plain.begin() + 32), b(plain.begin() + 32, plain.end());
    Encryption::ProcessBytes(a);
    Encryption::ProcessBytes(b);
    a.insert(a.end(), b.begin(), b.end());
    EXPECT_NE(a, whole);
    EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + 32, a.begin()));
}

TEST(Encryption, TwinNames) {
    EXPECT_EQ(Encryption::TwinName("Lua/main.txt"), "Lua/main_e.bytes");
    EXPECT_EQ(Encryption::TwinName("Data/Map/Csv/Furniture/FurnitureSize.csv"),
              "Data/Map/Csv/Furniture/FurnitureSize_e.bytes");
    EXPECT_EQ(Encryption::TwinName("a.b.c"), "a.b_e.bytes");
    EXPECT_EQ(Encryption::TwinName("dir.v2/file"), "dir_e.bytes");
    EXPECT_FALSE(Encryption::TwinName("noextension").has_value());
}

// Every length gives the same key stream from position 0: whole 256-byte periods and
// the tail after them agree with one long run.
TEST(Encryption, AnyLengthIsAPrefixOfTheSameStream) {
    const std::vector<uint8_t> stream = Scrambled(std::vector<uint8_t>(4096, 0));
    for (size_t n : {0, 1, 2, 7, 255, 256, 257, 511, 512, 513, 1000, 3071, 4095}) {
        const std::vector<uint8_t> part = Scrambled(std::vector<uint8_t>(n, 0));
        ASSERT_TRUE(std::equal(part.begin(), part.end(), stream.begin())) << n;
    }
    // A span into the middle of a buffer starts its own stream at 0.
    std::vector<uint8_t> buf(600, 0);
    Encryption::ProcessBytes(std::span<uint8_t>(buf).subspan(3, 300));
    EXPECT_EQ(buf[0], 0);
    EXPECT_TRUE(std::equal(buf.begin() + 3, buf.begin() + 303, stream.begin()));
    EXPECT_EQ(buf[303], 0);
}
