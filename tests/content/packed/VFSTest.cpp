/*
 * Writes packed files to a temporary directory, loads them with VFS::Load and compares the names,
 * bytes and log lines that come back. Loading checks the head, then walks the table, then compares
 * the sizes with the file length; a fault at any of these stages gives a null pointer and one
 * error. Contents are not kept from the load: Get reads them from the file when asked, so the file
 * has to stay in place while the object is in use. Lookups fall back to a scrambled twin name when
 * the plain one is absent.
 */
#include "content/packed/VFS.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/packed/Encryption.h"
#include "platform/engine/Log.h"
#include "tests/content/packed/PackedFileBuilder.h"
#include "tests/support/TempDir.h"

using BX::Util::Encryption;
using BX::Util::VFS;

namespace {

std::vector<uint8_t> B(std::string_view s) { return {s.begin(), s.end()}; }

// Scrambling is an XOR with a key stream that restarts at each call, so the same ProcessBytes call
// both makes this text and restores it.
std::string ScrambledText(std::string_view s) {
    auto v = B(s);
    Encryption::ProcessBytes(v);
    return std::string(v.begin(), v.end());
}

}  // namespace

TEST(VFS, LoadsTableAndReadsEntries) {
    bxtest::TempDir dir;
    // 200 does not fit in seven bits, so the builder writes it as 0xC8 0x01.
    std::string longName(200, 'n');  // a two-byte length prefix
    std::string path = dir.Write("p.vfs", bxtest::PackedFile({{"a.txt", "alpha"},
                                                              {"empty.bin", ""},
                                                              {longName, "long"},
                                                              {"\xC3\xA9t\xC3\xA9.txt", "summer"}}));
    engine::LogCapture cap;
    auto vfs = VFS::Load(path);
    ASSERT_NE(vfs, nullptr);
    EXPECT_EQ(cap.Count(), 0u);
    EXPECT_EQ(vfs->GetNames(), (std::vector<std::string>{"a.txt", "empty.bin", longName, "\xC3\xA9t\xC3\xA9.txt"}));
    EXPECT_EQ(vfs->Get("a.txt"), B("alpha"));
    // An entry of size zero is found and gives an empty vector; a name that is not in the table
    // gives no value at all.
    auto empty = vfs->Get("empty.bin");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(vfs->Get(longName), B("long"));
    EXPECT_EQ(vfs->Get("\xC3\xA9t\xC3\xA9.txt"), B("summer"));
    // Names are compared with case, and a failed index lookup gives -1.
    EXPECT_EQ(vfs->GetIndex("A.txt"), -1);
    EXPECT_FALSE(vfs->Get("A.txt").has_value());
    EXPECT_FALSE(vfs->Get("none").has_value());
}

TEST(VFS, EmptyTableIsSevenBytesAndOneMoreIsWrong) {
    bxtest::TempDir dir;
    std::string seven = bxtest::PackedFile({});
    // Three bytes of head and four of count.
    ASSERT_EQ(seven.size(), 7u);
    auto vfs = VFS::Load(dir.Write("e.vfs", seven));
    ASSERT_NE(vfs, nullptr);
    EXPECT_TRUE(vfs->GetNames().empty());
    engine::LogCapture cap;
    EXPECT_EQ(VFS::Load(dir.Write("e8.vfs", seven + "x")), nullptr);
    EXPECT_EQ(cap.Errors(), std::vector<std::string>{"[VFS] Unexpected Length"});
}

TEST(VFS, WrongHeadsAndLengths) {
    bxtest::TempDir dir;
    // 16 bytes: 3 head, 4 count, 1 name length, 1 name, 4 size and 3 content. The length must
    // match exactly, so one byte less and one more both fail.
    std::string good = bxtest::PackedFile({{"a", "xyz"}});
    struct Case {
        std::string bytes;
        const char* error;
    } cases[] = {
        {"", "[VFS] wrong fileHead"},
        {"VF", "[VFS] wrong fileHead"},
        {"vfs" + good.substr(3), "[VFS] wrong fileHead"},
        {"VFX" + good.substr(3), "[VFS] wrong fileHead"},
        {good.substr(0, good.size() - 1), "[VFS] Unexpected Length"},
        {good + "!", "[VFS] Unexpected Length"},
    };
    for (const auto& c : cases) {
        engine::LogCapture cap;
        EXPECT_EQ(VFS::Load(dir.Write("bad.vfs", c.bytes)), nullptr) << c.error;
        EXPECT_EQ(cap.Errors(), std::vector<std::string>{c.error});
    }
}

TEST(VFS, MissingFileIsSilent) {
    bxtest::TempDir dir;
    engine::LogCapture cap;
    // A file that is not there is an ordinary outcome for callers, told by the null pointer alone.
    EXPECT_EQ(VFS::Load(dir.path("none.vfs")), nullptr);
    EXPECT_EQ(cap.Count(), 0u);
}

TEST(VFS, BrokenTablesAreRefusedWithAClearLog) {
    bxtest::TempDir dir;
    auto head = [](int32_t count) {
        std::string s = "VFS";
        bxtest::AppendInt32(s, count);
        return s;
    };
    std::string negativeSize = head(1);
    bxtest::Append7BitInt(negativeSize, 1);
    negativeSize += "a";
    bxtest::AppendInt32(negativeSize, -5);
    // The fifth length byte starts at bit 28, so 0x10 there sets bit 32, beyond a 32-bit length.
    // Cut to 32 bits it would read as a valid length of 0.
    std::string overlongName = head(1) + "\x80\x80\x80\x80\x10" + std::string(16, 'x');
    std::string hugeName = head(1);
    bxtest::Append7BitInt(hugeName, 1000000);
    hugeName += "abc";
    // The first entry is whole; the second promises four name bytes and has two.
    std::string cutInName = head(2);
    bxtest::Append7BitInt(cutInName, 1);
    cutInName += "a";
    bxtest::AppendInt32(cutInName, 0);
    bxtest::Append7BitInt(cutInName, 4);
    cutInName += "ab";
    // Three sizes of 2147483647 add up to 6442450941, which would wrap to 2147483645 in 32 bits.
    std::string sizeSumWraps = head(3);
    for (const char* n : {"a", "b", "c"}) {
        bxtest::Append7BitInt(sizeSumWraps, 1);
        sizeSumWraps += n;
        bxtest::AppendInt32(sizeSumWraps, 2147483647);
    }
    struct Case {
        std::string name;
        std::string bytes;
        std::string fragment;
    } cases[] = {
        {"negative count", head(-1), "[VFS] Negative entry count -1"},
        {"count past end", head(2147483647), "[VFS] Truncated table"},
        {"count short", std::string("VFS\x01\x00", 5), "[VFS] Truncated table"},
        {"negative size", negativeSize, "[VFS] Negative size -5 of entry a"},
        {"overlong name length", overlongName, "[VFS] Bad name length of entry 0"},
        {"name past end", hugeName, "[VFS] Truncated table"},
        {"cut in second name", cutInName, "[VFS] Truncated table"},
        {"sizes beyond the file", sizeSumWraps, "[VFS] Unexpected Length"},
    };
    for (const auto& c : cases) {
        engine::LogCapture cap;
        EXPECT_EQ(VFS::Load(dir.Write("broken.vfs", c.bytes)), nullptr) << c.name;
        ASSERT_EQ(cap.Errors().size(), 1u) << c.name;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(cap.Errors()[0].rfind(c.fragment, 0), 0u) << c.name << ": " << cap.Errors()[0];
    }
}

TEST(VFS, FirstOfTwoSameNamesWins) {
    bxtest::TempDir dir;
    auto vfs = VFS::Load(dir.Write("d.vfs", bxtest::PackedFile({{"a.txt", "first"}, {"a.txt", "second"}})));
    ASSERT_NE(vfs, nullptr);
    EXPECT_EQ(vfs->Get("a.txt"), B("first"));
}

TEST(VFS, PlainEntryWinsOverScrambledTwin) {
    bxtest::TempDir dir;
    // The twin stands first in the table, so the plain entry wins by rule and not by position.
    auto both = VFS::Load(dir.Write("both.vfs", bxtest::PackedFile({{"a_e.bytes", ScrambledText("secret")},
                                                                    {"a.txt", "plain"}})));
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->Get("a.txt"), B("plain"));

    auto twinOnly = VFS::Load(dir.Write("twin.vfs", bxtest::PackedFile({{"a_e.bytes", ScrambledText("secret")}})));
    ASSERT_NE(twinOnly, nullptr);
    EXPECT_EQ(twinOnly->Get("a.txt"), B("secret"));
    // Asked for by its own name, the twin comes back still scrambled; unscrambling belongs to the
    // fallback alone.
    EXPECT_EQ(twinOnly->Get("a_e.bytes"), B(ScrambledText("secret")));
    EXPECT_FALSE(twinOnly->Get("a").has_value());  // no '.', no twin
}

TEST(VFS, FileShrunkAfterLoadYieldsNothing) {
    bxtest::TempDir dir;
    std::string path = dir.Write("s.vfs", bxtest::PackedFile({{"a", "aaaa"}, {"b", "bbbb"}}));
    auto vfs = VFS::Load(path);
    ASSERT_NE(vfs, nullptr);
    // Leaves all four bytes of the first entry and one of the second, so the first still reads and
    // the second fails.
    std::filesystem::resize_file(path, vfs->HeaderOffset() + 5);
    engine::LogCapture cap;
    EXPECT_EQ(vfs->Get("a"), B("aaaa"));
    EXPECT_FALSE(vfs->Get("b").has_value());
    EXPECT_EQ(cap.Errors(), std::vector<std::string>{"[VFS] Can't read " + path});
}

TEST(VFS, DefaultObjectHasNoTable) {
    VFS vfs;
    EXPECT_TRUE(vfs.GetNames().empty());
    EXPECT_FALSE(vfs.Get("a.txt").has_value());
}
