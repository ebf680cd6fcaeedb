/*
 * Checks the binary bundle manifest byte by byte: reading, refusing bad data, writing back, and
 * the ordering of versions. Small helpers build files by hand in the reader's layout: magic,
 * version, a counted name table, then records that refer to names by index until the data ends.
 * These bytes go into CreateFromMemory, which gives a manifest, or null with a logged error, and
 * Encode turns a manifest back into bytes. Two tests work with files on disk, one from the bundle
 * builder and one from WriteToFile.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/bundles/BundleManifest.h"
#include "content/bundles/UniqueString.h"
#include "platform/engine/Log.h"
#include "tests/content/bundles/ManifestCuts.h"
#include "tests/support/TempDir.h"
#include "tools/bundle-builder/BundleBuilder.h"

using namespace BX::Bundle;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
    std::vector<uint8_t> out;
    for (int b : v) out.push_back(static_cast<uint8_t>(b));
    return out;
}

// One length byte, then the characters. The reader takes lengths in 7-bit groups whose high bit
// means that more follows, so this form holds only for strings under 128 bytes.
void Str(std::vector<uint8_t>& out, const std::string& s) {
    out.push_back(static_cast<uint8_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}
// Low byte first: 1 becomes 01 00 00 00. The unsigned cast shifts the bare bit pattern, so -1
// gives four ff bytes.
void I32(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
void I64(std::vector<uint8_t>& out, int64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
}

// Version "1.2", names {a.bundle, b.txt}, records: a.bundle (depends on nothing),
// b.txt (depends on a.bundle).
std::vector<uint8_t> Example(int64_t firstSize = 10) {
    // The records start at offset 27: 4 bytes of magic, 4 for "1.2", 4 for the name count, 9 and 6
    // for the two names. The first record takes 37 bytes and the second 32, which makes 96.
    std::vector<uint8_t> d = Bytes({'B', 'X', 'A', 'B'});
    Str(d, "1.2");
    I32(d, 2);
    Str(d, "a.bundle");
    Str(d, "b.txt");
    I32(d, 0);
    Str(d, "ac");
    Str(d, "FC");
    I64(d, firstSize);
    I32(d, 1);
    Str(d, "a.x.bundle");
    I32(d, 0);
    I32(d, 1);
    Str(d, "");
    Str(d, "");
    I64(d, 0);
    I32(d, 0);
    Str(d, "b.txt");
    I32(d, 1);
    I32(d, 0);
    return d;
}

}  // namespace

TEST(BundleManifest, ReadsAHandBuiltFileAndWritesItBackByteForByte) {
    auto d = Example();
    ASSERT_EQ(d.size(), 96u);
    auto m = BundleManifest::CreateFromMemory(d);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->BundleVersion, "1.2");
    auto all = m->GetAllBundleData();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->Name, "a.bundle");
    EXPECT_EQ(all[0]->AssetsCRC, "ac");
    EXPECT_EQ(all[0]->FileCRC, "FC");
    EXPECT_EQ(all[0]->FileSize, 10);
    EXPECT_EQ(all[0]->Location, BundleLocation::Persistent);
    EXPECT_EQ(all[0]->NameForDownload, "a.x.bundle");
    EXPECT_TRUE(all[0]->IsAssetBundle());
    EXPECT_EQ(all[1]->Dependencies, std::vector<std::string>{"a.bundle"});
    EXPECT_FALSE(all[1]->IsAssetBundle());
    bool ok = false;
    EXPECT_EQ(BundleManifest::Encode(*m, &ok), d);
    EXPECT_TRUE(ok);
}

TEST(BundleManifest, SmallestFileIsNineBytes) {
    // Four bytes of magic, one zero length for the version and a four-byte name count of 0; with
    // no records the file ends there.
    auto m = BundleManifest::CreateFromMemory(Bytes({'B', 'X', 'A', 'B', 0, 0, 0, 0, 0}));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->BundleVersion, "");
    EXPECT_EQ(m->Count(), 0u);
}

TEST(BundleManifest, BadDataGivesNullWithTheExactReport) {
    const std::string failed = "[BundleManifest] Failed to create manifest from binaryData: ";
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        std::string prefix;
    };
    auto truncated = Example();
    // 96 - 30 leaves 66 bytes; the second record starts at 64, so the data ends inside its name
    // index.
    truncated.resize(truncated.size() - 30);  // inside the second record
    auto badIndex = Example();
    // Offset 27 is the low byte of the index, and a table of two names allows only 0 and 1.
    badIndex[27] = 7;  // first record's name index
    auto negCount = Bytes({'B', 'X', 'A', 'B', 0, 0xff, 0xff, 0xff, 0xff});
    auto hugeCount = Bytes({'B', 'X', 'A', 'B', 0, 0xff, 0xff, 0xff, 0x7f});
    // Five groups of seven bits already cover 35 bits, more than a 32-bit length needs, and the
    // fifth still announces another.
    auto badVarint = Bytes({'B', 'X', 'A', 'B', 0xff, 0xff, 0xff, 0xff, 0xff, 0x01});
    // A complete record apart from its name, so the path in the name is the one reason to refuse
    // it.
    std::vector<uint8_t> pathName = Bytes({'B', 'X', 'A', 'B', 0});
    I32(pathName, 1);
    Str(pathName, "../x");
    I32(pathName, 0);
    Str(pathName, "");
    Str(pathName, "");
    I64(pathName, 0);
    I32(pathName, 1);
    Str(pathName, "");
    I32(pathName, 0);
    Case cases[] = {
        {"negative file size", Example(-1), failed},
        {"file size beyond a tebibyte", Example((int64_t(1) << 40) + 1), failed},
        {"three bytes", Bytes({'B', 'X', 'A'}), failed + "empty binary data!"},
        {"magic only", Bytes({'B', 'X', 'A', 'B'}), failed},
        {"truncated record", truncated, failed},
        {"name index out of table", badIndex, failed},
        {"negative count", negCount, failed},
        {"count beyond the data", hugeCount, failed},
        {"malformed length", badVarint, failed},
        {"name that is a path", pathName, failed},
        {"bad magic", Bytes({'<', 'h', 't', 'm', 'l', '>'}), "[BundleManifest] Invalid binaryData: <html>"},
    };
    for (const auto& c : cases) {
        engine::LogCapture cap;
        EXPECT_EQ(BundleManifest::CreateFromMemory(c.data), nullptr) << c.what;
        ASSERT_EQ(cap.Errors().size(), 1u) << c.what;
        EXPECT_EQ(cap.Errors()[0].rfind(c.prefix, 0), 0u) << c.what << ": " << cap.Errors()[0];
    }
}

TEST(BundleManifest, BadMagicReportIsBounded) {
    engine::LogCapture cap;
    // The bad-magic report quotes the data, so a large wrong file must be cut short: 100000
    // characters have to give fewer than 200 in the log, with the full size stated.
    std::vector<uint8_t> page(100000, 'x');
    EXPECT_EQ(BundleManifest::CreateFromMemory(page), nullptr);
    ASSERT_EQ(cap.Errors().size(), 1u);
    EXPECT_LT(cap.Errors()[0].size(), 200u);
    EXPECT_NE(cap.Errors()[0].find("100000 bytes"), std::string::npos);
}

TEST(BundleManifest, RepeatedNameKeepsItsPlaceAndExtraNamesAreDropped) {
    std::vector<uint8_t> d = Bytes({'B', 'X', 'A', 'B'});
    Str(d, "v");
    I32(d, 3);
    Str(d, "x.bundle");
    Str(d, "y.bundle");
    Str(d, "unused");
    // Index 0 comes twice. The later record replaces the earlier one in its old place, so x.bundle
    // stays first and carries "second"; the third name has no record and gives no bundle.
    for (auto [idx, crc] : {std::pair{0, "first"}, std::pair{1, "y"}, std::pair{0, "second"}}) {
        I32(d, idx);
        Str(d, crc);
        Str(d, "");
        I64(d, 0);
        I32(d, 0);
        Str(d, "");
        I32(d, 0);
    }
    auto m = BundleManifest::CreateFromMemory(d);
    ASSERT_NE(m, nullptr);
    auto all = m->GetAllBundleData();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->Name, "x.bundle");
    EXPECT_EQ(all[0]->AssetsCRC, "second");
    auto again = BundleManifest::CreateFromMemory(BundleManifest::Encode(*m));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Count(), 2u);
}

// The format has no record count: data cut exactly where a record starts reads as a
// smaller manifest. Only the name table shows the cut (the writer names exactly its
// records), so the reading that servers' manifests get refuses every such cut, while
// the plain reading keeps accepting extra names.
TEST(BundleManifest, ACutAtEveryRecordBoundaryIsRefusedWhenEveryNameMustHaveARecord) {
    bxtest::TempDir tmp;
    std::filesystem::path src = tmp.path("src");
    std::filesystem::create_directories(src / "A");
    std::filesystem::create_directories(src / "B");
    std::ofstream(src / "A" / "a.txt") << "aaa";
    std::ofstream(src / "B" / "b.txt") << "bbb";
    std::ofstream(src / "one.csv") << "1";
    std::ofstream(src / "two.csv") << "2";
    std::ofstream(src / "bundles.json")
        << R"({"version":"3.1","bundles":[{"name":"a.bundle","files":["A"]},)"
           R"({"name":"b.bundle","files":["B"],"dependencies":["a.bundle"]}],"raw":["one.csv","two.csv"]})";
    ASSERT_TRUE(BX::Tools::BuildBundles({src.string(), tmp.path("out"), "", 1}));
    std::ifstream in(tmp.path("out") + "/BundleManifest.dat", std::ios::binary);
    std::vector<uint8_t> whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto cuts = bxtest::RecordBoundaries(whole);
    ASSERT_EQ(cuts.size(), 5u);  // four records, then the end

    auto full = BundleManifest::CreateFromMemory(whole, true);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->Count(), 4u);
    // cuts[k] is where record k starts, so a cut there keeps k records; the last entry is the
    // whole file and is left out.
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        SCOPED_TRACE("cut after " + std::to_string(k) + " record(s)");
        std::span<const uint8_t> cut(whole.data(), cuts[k]);
        auto lenient = BundleManifest::CreateFromMemory(cut);
        ASSERT_NE(lenient, nullptr);
        EXPECT_EQ(lenient->Count(), k);
        engine::LogCapture log;
        // The strict reading reports the first name without a record. Records follow the order of
        // the name table here, so after k records that is index k.
        EXPECT_EQ(BundleManifest::CreateFromMemory(cut, true), nullptr);
        EXPECT_TRUE(log.ContainsFragment("[BundleManifest] Failed to create manifest from binaryData: Name " +
                                         std::to_string(k)));
    }
}

TEST(BundleManifest, WriterRefusesAnUnknownDependencyAndKeepsTheOldFile) {
    auto dir = std::filesystem::temp_directory_path() / ("bxm-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string file = (dir / "BundleManifest.dat").string();
    BundleManifest good;
    good.BundleVersion = "1.0";
    good.SetBundleData(std::make_shared<BundleData>("a.bundle", "a.bundle", "c", "f", 1, BundleLocation::Persistent,
                                                    std::vector<std::string>{}));
    ASSERT_TRUE(BundleManifest::WriteToFile(good, file));
    // The good manifest plus a record whose dependency has no record of its own. The writer must
    // refuse it and leave the file on disk as it was: the reread below still finds one record and
    // version 1.0.
    BundleManifest bad = good;
    bad.SetBundleData(std::make_shared<BundleData>("b.bundle", "b.bundle", "c", "f", 1, BundleLocation::Persistent,
                                                   std::vector<std::string>{"zzz.bundle"}));
    engine::LogCapture cap;
    EXPECT_FALSE(BundleManifest::WriteToFile(bad, file));
    EXPECT_EQ(cap.Errors(), std::vector<std::string>{"[BundleManifest] Invalid Bundle Dependency! Bundle: b.bundle"});
    auto reread = BundleManifest::CreateFromFile(file);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->Count(), 1u);
    EXPECT_EQ(reread->BundleVersion, "1.0");
    EXPECT_EQ(BundleManifest::CreateFromFile((dir / "missing").string()), nullptr);
    EXPECT_EQ(BundleManifest::CreateFromFile(""), nullptr);
    std::filesystem::remove_all(dir);
}

TEST(BundleManifest, VersionsCompareAsCaseInsensitiveText) {
    struct Case {
        const char* a;
        const char* b;
        // The sign of a comparison made character by character: "1.10" sorts before "1.9" because
        // '1' is below '9', "1.a" after "1.9" because letters follow digits, and a version that is
        // the start of a longer one comes first.
        int expected;
    } cases[] = {{"1.10", "1.9", -1}, {"10.0", "2.0", -1}, {"ABC", "abc", 0}, {"1.0", "1.0.1", -1},
                 {"1.a", "1.9", 1},   {"2.0", "1.99", 1}, {"1.0", "1.0", 0}};
    for (const auto& c : cases) {
        BundleManifest l, r;
        l.BundleVersion = c.a;
        r.BundleVersion = c.b;
        EXPECT_EQ(l < r, c.expected < 0) << c.a << " vs " << c.b;
        EXPECT_EQ(l > r, c.expected > 0) << c.a << " vs " << c.b;
    }
}

TEST(BundleData, MarkAsPatchAndSafeNames) {
    BundleData d("ui.bundle", "ui.bundle", "d", "", 0, BundleLocation::Server, {});
    // The patch name puts the third constructor argument before the extension: ui.bundle with "d"
    // becomes ui.d.bundle.
    d.MarkAsPatch();
    EXPECT_EQ(d.NameForDownload, "ui.d.bundle");
    for (const char* bad : {"../x", "/abs", "a/b", "a\\b", "..", ""}) EXPECT_FALSE(BundleData::IsSafeName(bad)) << bad;
    // The explicit length keeps the zero byte in the name; made from the bare literal, the string
    // would end after "a".
    EXPECT_FALSE(BundleData::IsSafeName(std::string("a\0b", 3)));
    EXPECT_TRUE(BundleData::IsSafeName("ui.bundle"));
    auto p1 = BX::Util::UniqueString::Intern("x/y", true);
    // The flag does not separate entries: the same text gives the same result with either value.
    EXPECT_EQ(BX::Util::UniqueString::Intern("x/y", false), p1);
}
