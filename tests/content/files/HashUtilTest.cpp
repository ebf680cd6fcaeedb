/*
 * Checks the MD5 helpers from three sides: hex output, the digest of memory or of a file from an
 * offset, and the fast fingerprint that samples a file. Published MD5 vectors anchor
 * HashUtil::Get, which then supplies the expected values for the file tests. FastHashOf rebuilds
 * the fingerprint in memory as a second calculation to compare with. Failure cases also check what
 * is logged.
 */
#include "content/files/HashUtil.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "tests/support/TempDir.h"

using BX::Util::HashUtil;

namespace {

constexpr const char* kEmptyMd5 = "d41d8cd98f00b204e9800998ecf8427e";
// Sixteen zero bytes as hex, the fingerprint when all samples cancel out. It differs from
// kEmptyMd5, the digest of no bytes.
constexpr const char* kZeros = "00000000000000000000000000000000";

std::vector<uint8_t> Unhex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The sampled fingerprint computed from the whole content held in memory.
std::string FastHashOf(const std::string& content) {
    std::array<uint8_t, 16> acc{};
    // Integer division: 100000 bytes give a step of 6250 and a last sample at 93750. Below 16
    // bytes the step is 0.
    size_t step = content.size() / 16;
    for (size_t k = 0; k < 16; ++k) {
        size_t pos = step * k;
        // substr cuts the sample at the end of the content: with 40 bytes the step is 2, and the
        // last sample, at 30, has only 10 bytes.
        auto d = Unhex(HashUtil::Get(std::string_view(content).substr(pos, 32)));
        for (size_t j = 0; j < 16; ++j) acc[j] ^= d[j];
    }
    return HashUtil::ToHexString(acc);
}

}  // namespace

TEST(HashUtil, KnownVectors) {
    struct Case {
        std::string input;
        const char* md5;
    } cases[] = {
        {"", kEmptyMd5},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HashUtil::Get(c.input), c.md5) << c.input;
        std::vector<uint8_t> bytes(c.input.begin(), c.input.end());
        EXPECT_EQ(HashUtil::Get(std::span<const uint8_t>(bytes)), c.md5) << c.input;
    }
    // A default span has a null pointer and length zero, and must still hash as empty input.
    EXPECT_EQ(HashUtil::Get(std::span<const uint8_t>()), HashUtil::Get(std::string_view("")));
}

TEST(HashUtil, ToHexStringIsLowerCaseHighDigitFirst) {
    const uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff, 0x12};
    EXPECT_EQ(HashUtil::ToHexString(bytes), "000fa0ff12");
    EXPECT_EQ(HashUtil::ToHexString({}), "");
}

TEST(HashUtil, FileHashHonoursOffset) {
    bxtest::TempDir dir;
    std::string path = dir.Write("f.bin", "xyzabc");
    EXPECT_EQ(HashUtil::GetFileHash(path, 0), HashUtil::Get("xyzabc"));
    // A negative offset reads from the start, while one at or past the end, as below, gives the
    // digest of no bytes and not an error.
    EXPECT_EQ(HashUtil::GetFileHash(path, -5), HashUtil::Get("xyzabc"));
    EXPECT_EQ(HashUtil::GetFileHash(path, 3), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(HashUtil::GetFileHash(path, 6), kEmptyMd5);
    EXPECT_EQ(HashUtil::GetFileHash(path, 100), kEmptyMd5);
}

TEST(HashUtil, FileHashOfLargeFileCrossesReadBuffer) {
    bxtest::TempDir dir;
    std::string content(3 * (1 << 20) + 123, '\0');
    // i * 31 alone repeats every 256 bytes; the shifted term alters the pattern every 512, so
    // neighbouring stretches differ.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 + (i >> 9));
    std::string path = dir.Write("big.bin", content);
    EXPECT_EQ(HashUtil::GetFileHash(path, 0), HashUtil::Get(content));
    EXPECT_EQ(HashUtil::GetFileHash(path, 1 << 20), HashUtil::Get(std::string_view(content).substr(1 << 20)));
}

TEST(HashUtil, MissingFileIsReportedForFullHashAndSilentForFastHash) {
    bxtest::TempDir dir;
    std::string missing = dir.path("nope.bin");
    engine::LogCapture cap;
    EXPECT_EQ(HashUtil::GetFileHash(missing, 0), "");
    ASSERT_EQ(cap.Errors().size(), 1u);
    EXPECT_EQ(cap.Errors()[0], "[HashUtil] File doesn't exists: " + missing + ".");
    // Emptied so that the count below covers the fast hash calls alone.
    cap.Clear();
    EXPECT_EQ(HashUtil::GetFileHashFast(missing, 0), "");
    EXPECT_EQ(HashUtil::GetFileHashFast(dir.path(), 0), "");  // a folder is not a file
    EXPECT_EQ(cap.Count(), 0u);
}

TEST(HashUtil, UnreadableFileIsReported) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    bxtest::TempDir dir;
    std::string path = dir.Write("locked.bin", "abc");
    std::filesystem::permissions(path, std::filesystem::perms::none);
    engine::LogCapture cap;
    EXPECT_EQ(HashUtil::GetFileHash(path, 0), "");
    ASSERT_EQ(cap.Errors().size(), 1u);
    // rfind with position 0 is a starts-with test; the exception text that follows is left open.
    EXPECT_EQ(cap.Errors()[0].rfind("[HashUtil] Compute File Hash Error: " + path + ", Exception: ", 0), 0u);
    EXPECT_EQ(HashUtil::GetFileHashFast(path, 0), "");
}

TEST(HashUtil, FastHashOfShortFilesIsAllZeros) {
    bxtest::TempDir dir;
    // With a step of 0 all sixteen samples are the same, and an even number of equal digests XORs
    // to zero.
    for (size_t n : {0, 1, 7, 15}) {
        std::string path = dir.Write("short" + std::to_string(n), std::string(n, 'q'));
        EXPECT_EQ(HashUtil::GetFileHashFast(path, 0), kZeros) << n;
    }
}

TEST(HashUtil, FastHashSamplesSixteenStridesOfThirtyTwoBytes) {
    bxtest::TempDir dir;
    // The sizes straddle the edges: 511 gives step 31 and overlapping samples, 512 gives step 32
    // and samples that tile the file, 513 leaves its last byte unsampled.
    for (size_t n : {16, 17, 40, 511, 512, 513, 100000, (1 << 20) + 77}) {
        std::string content(n, '\0');
        for (size_t i = 0; i < n; ++i) content[i] = static_cast<char>((i * 7919) ^ (i >> 3));
        std::string path = dir.Write("f" + std::to_string(n), content);
        // The offset has no effect here: the expected value is computed from the whole content.
        std::string fast = HashUtil::GetFileHashFast(path, 12345);
        EXPECT_EQ(fast, FastHashOf(content)) << n;
        EXPECT_EQ(fast.size(), 32u);
        EXPECT_NE(fast, kZeros) << n;
    }
}

TEST(HashUtil, FastHashSeesChangeAtSampledPositionOnly) {
    bxtest::TempDir dir;
    std::string content(1600, 'a');
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
    std::string path = dir.Write("f", content);
    std::string before = HashUtil::GetFileHashFast(path);
    std::string changedOutside = content;
    changedOutside[50] ^= 1;  // step is 100: bytes 32..99 are never sampled
    EXPECT_EQ(HashUtil::GetFileHashFast(dir.Write("f", changedOutside)), before);
    std::string changedInside = content;
    // Byte 105 lies in the second sample, which covers bytes 100 to 131.
    changedInside[105] ^= 1;
    EXPECT_NE(HashUtil::GetFileHashFast(dir.Write("f", changedInside)), before);
}
