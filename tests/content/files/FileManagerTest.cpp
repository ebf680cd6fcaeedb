/*
 * Exercises FileManager on real files in a temporary folder for each test: writing, reading,
 * moving, deleting, clearing and walking folders, name helpers, and the setup of its root paths.
 * Most tests check three things together: the returned value, what is on disk afterwards, and what
 * was logged. LogCapture gathers the messages, and ReportText with StartsWith compares their fixed
 * part. The last tests cover the paths handed out before and after the roots are set, and the
 * shared instance.
 */
#include "content/files/FileManager.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "tests/support/TempDir.h"

using BX::FileManager;
namespace fs = std::filesystem;

namespace {

// Takes the length from the view, so zero bytes inside the data are kept.
FileManager::Bytes B(std::string_view s) { return FileManager::Bytes(s.begin(), s.end()); }

// The fixed front part of a failure message. It stops where the exception's own text begins, so
// tests compare it as a prefix only.
std::string ReportText(const char* op, const std::string& path) {
    return std::string("[FileManager] IOException: ") + op + ", FullPath: " + path + ", Exception: ";
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// A write replaces the whole file: 10 bytes over 100 must leave 10, with no tail of the old data.
TEST(FileManager, RangeWriteReplacesExactlyAndCreatesParents) {
    bxtest::TempDir dir;
    FileManager fm;
    std::string path = dir.path("a/b/c/file.bin");
    FileManager::Bytes hundred(100, 'x');
    ASSERT_TRUE(fm.WriteFile(path, hundred));
    ASSERT_EQ(fs::file_size(path), 100u);
    FileManager::Bytes data = B("0123456789");
    EXPECT_TRUE(fm.WriteFile(path, &data));
    EXPECT_EQ(bxtest::TempDir::Read(path), "0123456789");
    // Offset 2 and length 5 select the bytes 2 to 6 of the data; the offset is not a position in
    // the file.
    EXPECT_TRUE(fm.WriteFile(path, &data, 2, 5));
    EXPECT_EQ(bxtest::TempDir::Read(path), "23456");
    // Empty data is valid and leaves an empty file, unlike null data, which is refused.
    FileManager::Bytes empty;
    EXPECT_TRUE(fm.WriteFile(path, &empty));
    EXPECT_TRUE(fm.IsFileExist(path));
    EXPECT_EQ(fs::file_size(path), 0u);
}

// With 10 bytes of data, {8, 3} would end at 11 and {11, 0} starts past the end, so even a length
// of 0 is refused. The last pair overflows an int when summed, so a check by plain int addition
// would not do.
TEST(FileManager, InvalidRangeLeavesOldFileIntact) {
    bxtest::TempDir dir;
    FileManager fm;
    std::string path = dir.Write("keep.bin", "precious");
    FileManager::Bytes data = B("0123456789");
    struct Range {
        int offset, length;
    } ranges[] = {{-1, 3}, {0, -1}, {8, 3}, {11, 0}, {0, 11}, {2147483647, 2147483647}};
    for (auto r : ranges) {
        // Made anew for each range, so exactly one message is expected each time.
        engine::LogCapture cap;
        EXPECT_FALSE(fm.WriteFile(path, &data, r.offset, r.length)) << r.offset << "," << r.length;
        ASSERT_EQ(cap.Errors().size(), 1u);
        EXPECT_TRUE(StartsWith(cap.Errors()[0], ReportText("WriteFile", path))) << cap.Errors()[0];
        EXPECT_EQ(bxtest::TempDir::Read(path), "precious");
    }
}

TEST(FileManager, NullDataIsRefused) {
    bxtest::TempDir dir;
    FileManager fm;
    std::string path = dir.Write("f", "old");
    engine::LogCapture cap;
    // The cast picks the overload that takes a pointer to bytes.
    EXPECT_FALSE(fm.WriteFile(path, static_cast<const FileManager::Bytes*>(nullptr)));
    EXPECT_FALSE(fm.WriteFile(path, nullptr, 0, 0));
    EXPECT_FALSE(fm.WriteFileByte(path, nullptr));
    // A default string_view has a null data pointer, which counts as null data rather than as
    // empty text.
    EXPECT_FALSE(fm.WriteFile(path, std::string_view()));
    EXPECT_EQ(cap.Errors(), std::vector<std::string>(4, "WriteFile data is null!"));
    EXPECT_EQ(bxtest::TempDir::Read(path), "old");
}

TEST(FileManager, TextWriteStoresUtf8WithoutByteOrderMark) {
    bxtest::TempDir dir;
    FileManager fm;
    std::string path = dir.path("sub/t.txt");
    EXPECT_TRUE(fm.WriteFile(path, std::string_view("h\xC3\xA9llo")));
    EXPECT_EQ(bxtest::TempDir::Read(path), "h\xC3\xA9llo");
}

// Unlike WriteFile, WriteFileByte does not make the parent folder. Its failure is still reported
// under the name WriteFile.
TEST(FileManager, WriteFileByteNeedsExistingParentAndLeavesNoFileOnFailure) {
    bxtest::TempDir dir;
    FileManager fm;
    FileManager::Bytes data = B("abc");
    std::string ok = dir.path("ok.bin");
    EXPECT_TRUE(fm.WriteFileByte(ok, &data));
    EXPECT_EQ(bxtest::TempDir::Read(ok), "abc");
    std::string bad = dir.path("missing/x.bin");
    engine::LogCapture cap;
    EXPECT_FALSE(fm.WriteFileByte(bad, &data));
    ASSERT_EQ(cap.Errors().size(), 1u);
    EXPECT_TRUE(StartsWith(cap.Errors()[0], ReportText("WriteFile", bad)));
    EXPECT_FALSE(fs::exists(bad));
}

// The files a folder holds, by name (what a failed write must not leave behind).
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

// A write that fails midway (here: the file-size limit of the process, as a full disk
// would) used to leave the file half overwritten and then delete it: the old contents
// were lost. Now the old file stays as it was.
TEST(FileManager, AWriteThatFailsMidwayKeepsTheOldFile) {
    bxtest::TempDir dir;
    FileManager fm;
    const std::string path = dir.Write("save.dat", "the player's saved state");
    const FileManager::Bytes big(64 * 1024, 'n');
    // Writing past the file-size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // the write call fails with an error instead, and that is the case wanted here.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered, so an ordinary process may raise it again. The 64 KiB of
    // data cannot fit within these 4096 bytes.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    engine::LogCapture cap;
    // The results are kept and checked once the limit is restored, because the limit holds for
    // each file the whole process writes.
    const bool range = fm.WriteFile(path, &big, 0, static_cast<int>(big.size()));
    const bool whole = fm.WriteFileByte(path, &big);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(range);
    EXPECT_FALSE(whole);
    ASSERT_EQ(cap.Errors().size(), 2u);
    EXPECT_TRUE(StartsWith(cap.Errors()[0], ReportText("WriteFile", path))) << cap.Errors()[0];
    EXPECT_EQ(bxtest::TempDir::Read(path), "the player's saved state");
    // Looks at the folder as well as the file: a helper file used for the write must be gone after
    // the failure too.
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"save.dat"}) << "no partial file is left";
}

// Covers what a write by way of a second file could change: the mode must be carried over, and a
// read-only file must still refuse the write.
TEST(FileManager, AWriteKeepsTheFilesModeAndARefusedFileStaysRefused) {
    bxtest::TempDir dir;
    FileManager fm;
    const std::string path = dir.Write("private.dat", "old");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    const FileManager::Bytes data = B("new");
    ASSERT_TRUE(fm.WriteFile(path, &data));
    EXPECT_EQ(bxtest::TempDir::Read(path), "new");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // Permission bits do not stop the superuser, so the refusal below could not be seen. The mode
    // checks above have already run by then.
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
    fs::permissions(path, fs::perms::owner_read);
    engine::LogCapture cap;
    // The folder itself is writable, so replacing the file by a rename would succeed; the refusal
    // has to come from the file's own mode.
    EXPECT_FALSE(fm.WriteFile(path, &data));
    EXPECT_EQ(cap.Errors().size(), 1u);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(FileManager, ReadFileAndSize) {
    bxtest::TempDir dir;
    FileManager fm;
    engine::LogCapture cap;
    // A missing file is an ordinary answer here: no value, size 0 and nothing logged.
    EXPECT_FALSE(fm.ReadFile(dir.path("none")).has_value());
    EXPECT_EQ(fm.GetFileSize(dir.path("none")), 0);
    EXPECT_EQ(cap.Count(), 0u);
    // The explicit length keeps the zero byte; a plain literal would end at it, leaving 1 byte
    // instead of 3.
    std::string path = dir.Write("r.bin", std::string("a\0b", 3));
    auto bytes = fm.ReadFile(path);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, B(std::string_view("a\0b", 3)));
    EXPECT_EQ(fm.GetFileSize(path), 3);
    // The well-known MD5 test value for the text abc.
    EXPECT_EQ(fm.GetFileMD5(dir.Write("abc", "abc")), "900150983cd24fb0d6963f7d28e17f72");
}

// An existing destination is overwritten, and a destination folder that does not exist yet is made
// with its parents.
TEST(FileManager, MoveReplacesDestinationAndMakesItsFolder) {
    bxtest::TempDir dir;
    FileManager fm;
    std::string src = dir.Write("src.bin", "new");
    std::string dst = dir.Write("x/dst.bin", "old");
    EXPECT_TRUE(fm.MoveFile(src, dst));
    EXPECT_FALSE(fs::exists(src));
    EXPECT_EQ(bxtest::TempDir::Read(dst), "new");
    std::string deep = dir.path("p/q/r.bin");
    EXPECT_TRUE(fm.MoveFile(dst, deep));
    EXPECT_EQ(bxtest::TempDir::Read(deep), "new");
}

// Deleting the destination before the move would lose the file here, as it is also the source.
TEST(FileManager, MoveOntoItselfKeepsTheFile) {
    bxtest::TempDir dir;
    FileManager fm;
    std::string path = dir.Write("sub/same.bin", "keep");
    engine::LogCapture cap;
    EXPECT_TRUE(fm.MoveFile(path, path));
    EXPECT_EQ(bxtest::TempDir::Read(path), "keep");
    // The same file spelled differently: comparing the two path strings would not notice that they
    // are equal.
    EXPECT_TRUE(fm.MoveFile(path, dir.path("sub/../sub/./same.bin")));
    EXPECT_EQ(bxtest::TempDir::Read(path), "keep");
    EXPECT_EQ(cap.Count(), 0u);
}

// The source has to be checked before the destination is touched. A missing source is not logged,
// just answered with false.
TEST(FileManager, MoveOfMissingSourceLeavesDestination) {
    bxtest::TempDir dir;
    FileManager fm;
    std::string dst = dir.Write("dst.bin", "keep");
    engine::LogCapture cap;
    EXPECT_FALSE(fm.MoveFile(dir.path("nothing"), dst));
    EXPECT_EQ(cap.Count(), 0u);
    EXPECT_EQ(bxtest::TempDir::Read(dst), "keep");
}

TEST(FileManager, MoveFailureNamesBothPaths) {
    bxtest::TempDir dir;
    FileManager fm;
    std::string src = dir.Write("src.bin", "s");
    // A plain file stands where the destination's folder should be, so the folder cannot be made.
    // The source must survive the failed move.
    dir.Write("blocker", "a file where a folder should be");
    std::string dst = dir.path("blocker/dst.bin");
    engine::LogCapture cap;
    EXPECT_FALSE(fm.MoveFile(src, dst));
    ASSERT_EQ(cap.Errors().size(), 1u);
    EXPECT_TRUE(StartsWith(cap.Errors()[0], ReportText("MoveFile", src + " to " + dst))) << cap.Errors()[0];
    EXPECT_TRUE(fs::exists(src));
}

TEST(FileManager, DeleteFileAndDirectory) {
    bxtest::TempDir dir;
    FileManager fm;
    // Deleting a file that is not there counts as success, whereas deleting a missing folder below
    // fails and is reported.
    EXPECT_TRUE(fm.DeleteFile(dir.path("never")));
    std::string f = dir.Write("d/f.txt", "x");
    engine::LogCapture cap;
    // Only an empty folder is deleted; with f.txt inside, the call fails and the file stays.
    EXPECT_FALSE(fm.DeleteDirectory(dir.path("d")));
    ASSERT_EQ(cap.Errors().size(), 1u);
    EXPECT_TRUE(StartsWith(cap.Errors()[0], ReportText("DeleteDirectory", dir.path("d"))));
    EXPECT_TRUE(fs::exists(f));
    // Emptied so that the first message is the one from the next call.
    cap.Clear();
    EXPECT_FALSE(fm.DeleteDirectory(dir.path("missing")));
    EXPECT_TRUE(StartsWith(cap.Errors().at(0), ReportText("DeleteDirectory", dir.path("missing"))));
    EXPECT_TRUE(fm.DeleteFile(f));
    EXPECT_FALSE(fs::exists(f));
    EXPECT_TRUE(fm.DeleteDirectory(dir.path("d")));
    EXPECT_FALSE(fm.IsDirectoryExist(dir.path("d")));
}

TEST(FileManager, CreateDirectoryMakesParentsAndReportsABlockingFile) {
    bxtest::TempDir dir;
    FileManager fm;
    EXPECT_TRUE(fm.CreateDirectory(dir.path("a/b/c")));
    // A folder that already exists counts as made, so the call can be repeated.
    EXPECT_TRUE(fm.CreateDirectory(dir.path("a/b/c")));
    EXPECT_TRUE(fm.IsDirectoryExist(dir.path("a/b/c")));
    std::string file = dir.Write("plain", "x");
    engine::LogCapture cap;
    // A folder cannot be made below a plain file, and the message names the full path asked for.
    EXPECT_FALSE(fm.CreateDirectory(file + "/sub"));
    EXPECT_TRUE(StartsWith(cap.Errors().at(0), ReportText("CreateDirectory", file + "/sub")));
}

TEST(FileManager, ClearDirectoryWithAndWithoutSubFolders) {
    bxtest::TempDir dir;
    FileManager fm;
    dir.Write("c/top1", "1");
    dir.Write("c/top2", "2");
    dir.Write("c/sub/inner", "3");
    // With false just the files directly in the folder go; sub folders and their contents stay.
    EXPECT_TRUE(fm.ClearDirectory(dir.path("c"), false));
    EXPECT_FALSE(fs::exists(dir.path("c/top1")));
    EXPECT_FALSE(fs::exists(dir.path("c/top2")));
    EXPECT_TRUE(fs::exists(dir.path("c/sub/inner")));
    // With true the sub folders go as well, but the folder itself remains, empty.
    EXPECT_TRUE(fm.ClearDirectory(dir.path("c"), true));
    EXPECT_TRUE(fs::is_directory(dir.path("c")));
    EXPECT_TRUE(fs::is_empty(dir.path("c")));
    engine::LogCapture cap;
    EXPECT_FALSE(fm.ClearDirectory(dir.path("gone"), true));
    EXPECT_TRUE(StartsWith(cap.Errors().at(0), ReportText("ClearDirectory", dir.path("gone"))));
}

// The filters are parts of the path, not endings: .zip also finds a.zip.bak. The first list
// applies to files and the second to folders, and a null list leaves that kind alone.
TEST(FileManager, ClearDirectoryWithFiltersMatchesAnywhereInThePath) {
    bxtest::TempDir dir;
    FileManager fm;
    dir.Write("c/a.zip.bak", "1");
    dir.Write("c/b.txt", "2");
    dir.Write("c/zipdir.zip/kept", "3");
    fs::create_directories(dir.path("c/empty.zip"));
    fs::create_directories(dir.path("c/other"));
    std::vector<std::string> files = {".zip"};
    engine::LogCapture cap;
    // The file kept also has .zip in its path, through its folder, but survives: files in sub
    // folders are not looked at.
    EXPECT_TRUE(fm.ClearDirectory(dir.path("c"), &files, nullptr));
    EXPECT_FALSE(fs::exists(dir.path("c/a.zip.bak")));
    EXPECT_TRUE(fs::exists(dir.path("c/b.txt")));
    EXPECT_TRUE(fs::exists(dir.path("c/empty.zip")));
    EXPECT_EQ(cap.Count(), 0u);
    std::vector<std::string> folders = {".zip"};
    // Matching folders are deleted only when empty. One that is not gets reported, and the call as
    // a whole still answers true.
    EXPECT_TRUE(fm.ClearDirectory(dir.path("c"), nullptr, &folders));
    EXPECT_FALSE(fs::exists(dir.path("c/empty.zip")));
    EXPECT_TRUE(fs::exists(dir.path("c/zipdir.zip/kept")));  // not empty: reported, kept
    EXPECT_TRUE(fs::exists(dir.path("c/other")));
    ASSERT_EQ(cap.Errors().size(), 1u);
    EXPECT_TRUE(StartsWith(cap.Errors()[0], ReportText("DeleteDirectory", dir.path("c/zipdir.zip"))));
    // Here a missing folder gives false without a message, unlike in the form that takes a bool;
    // the count below stays at 1.
    EXPECT_FALSE(fm.ClearDirectory(dir.path("none"), &files, &folders));
    EXPECT_EQ(cap.Errors().size(), 1u);
}

// The extension starts at the last dot of the whole string, even one in a folder name, so
// dir.v2/file gives .v2/file. A dot at the very start or end gives none, though the end dot is
// still erased.
TEST(FileManager, ExtensionHelpers) {
    struct Case {
        const char* input;
        const char* extension;
        const char* erased;
        const char* nameOnly;
    } cases[] = {
        {"a.b.c", ".c", "a.b", "a.b"},
        {"name.", "", "name", "name"},
        {".hidden", "", ".hidden", ""},
        {"plain", "", "plain", "plain"},
        {"dir.v2/file.txt", ".txt", "dir.v2/file", "file"},
        {"dir.v2/file", ".v2/file", "dir", "file"},
        {"/root/x.tar.gz", ".gz", "/root/x.tar", "x.tar"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileManager::GetExtension(c.input), c.extension) << c.input;
        EXPECT_EQ(FileManager::EraseExtension(std::string_view(c.input)), c.erased) << c.input;
        EXPECT_EQ(FileManager::GetNameWithoutExtension(c.input), c.nameOnly) << c.input;
    }
    // A missing name stays missing instead of turning into an empty one.
    EXPECT_FALSE(FileManager::EraseExtension(std::optional<std::string>()).has_value());
}

// The pattern must cover the whole name; * stands for any run of characters, even none, and ? for
// exactly one. For abcbd and a*b? the first b leaves too much behind, so the match has to go back
// and let * take more.
TEST(FileManager, WildcardPatterns) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"a.txt", "*", true},       {"a.txt", "*.txt", true},   {"a.txt.bak", "*.txt", false},
        {"ab.txt", "a?.txt", true}, {"a.txt", "a?.txt", false}, {"abc", "a*c", true},
        {"abcbd", "a*b?", true},    {"", "*", true},            {"x", "", false},
        {"aXbXc", "a*b*c", true},   {"aXbXd", "a*b*c", false},
    };
    for (const auto& c : cases) EXPECT_EQ(FileManager::MatchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(FileManager, ForeachFileWalksTopOrAllFolders) {
    bxtest::TempDir dir;
    FileManager fm;
    dir.Write("w/a.lua", "");
    dir.Write("w/b.txt", "");
    dir.Write("w/s/c.lua", "");
    dir.Write("w/s/t/d.lua", "");
    std::vector<std::string> seen;
    auto collect = [&](const std::string& p) { seen.push_back(p); };
    // With true only the files directly in the folder are visited; with false the folders below
    // are walked too.
    fm.ForeachFile(dir.path("w"), collect, "*.lua", true);
    EXPECT_EQ(seen, std::vector<std::string>{dir.path("w/a.lua")});
    seen.clear();
    fm.ForeachFile(dir.path("w"), collect, "*.lua", false);
    // The order of the walk is not fixed, so the paths are sorted before they are compared.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{dir.path("w/a.lua"), dir.path("w/s/c.lua"), dir.path("w/s/t/d.lua")}));
    seen.clear();
    // A missing folder and a null callback both do nothing.
    fm.ForeachFile(dir.path("missing"), collect, "*", false);
    fm.ForeachFile(dir.path("w"), nullptr, "*", false);
    EXPECT_TRUE(seen.empty());
}

TEST(FileManager, InitNamesTheFoldersAndMakesThree) {
    bxtest::TempDir dir;
    FileManager fm;
    // Before the roots are set the paths are empty.
    EXPECT_EQ(fm.GetLogPath(), "");
    fm.InitWithRoots(dir.path("streaming"), dir.path("cache"), dir.path("persist"));
    EXPECT_EQ(fm.GetStreamingPath(), dir.path("streaming"));
    EXPECT_EQ(fm.GetABStreamingPath(), dir.path("streaming") + "/Bundles");
    EXPECT_EQ(fm.GetABStreamingPath("x.bundle"), dir.path("streaming") + "/Bundles/x.bundle");
    EXPECT_EQ(fm.GetABPersistentPath(), dir.path("persist") + "/Bundles");
    EXPECT_EQ(fm.GetLogPath("l.txt"), dir.path("persist") + "/Log/l.txt");
    EXPECT_EQ(fm.GetDownloadPath("d"), dir.path("persist") + "/Downloads/d");
    EXPECT_EQ(fm.GetCachePath("c"), dir.path("cache") + "/c");
    EXPECT_TRUE(fs::is_directory(dir.path("cache")));
    EXPECT_TRUE(fs::is_directory(dir.path("persist/Log")));
    EXPECT_TRUE(fs::is_directory(dir.path("persist/Downloads")));
    // The bundle folder gets a path but is not made; the cache, log and download folders are.
    EXPECT_FALSE(fs::exists(dir.path("persist/Bundles")));
    dir.Write("persist/Bundles/BundleManifest.dat", "m");
    fm.ClearPersistentData();
    // The clear takes the log and download folders along with the bundles, while the root itself
    // stays.
    EXPECT_TRUE(fs::is_empty(dir.path("persist")));
}

// An empty persistent root used to give "/Log" and "/Downloads": folders made, and
// files written, at the file-system root.
TEST(FileManager, AnEmptyPersistentRootIsRefused) {
    bxtest::TempDir dir;
    // Noted beforehand, so the test also holds on a machine that already has such folders.
    const bool logThere = fs::exists("/Log"), downloadsThere = fs::exists("/Downloads");
    FileManager fm;
    engine::LogCapture cap;
    fm.InitWithRoots(dir.path("streaming"), dir.path("cache"), "");
    EXPECT_EQ(cap.Errors(), std::vector<std::string>{
                                "[FileManager] No persistent data folder: the bundle, log and download folders stay unset."});
    EXPECT_EQ(fm.GetLogPath(), "");
    EXPECT_EQ(fm.GetDownloadPath(), "");
    EXPECT_EQ(fm.GetABPersistentPath(), "");
    // A file name must not be joined to an unset folder, which would give a path at the root.
    EXPECT_EQ(fm.GetLogPath("game.log"), "") << "no path at the file-system root";
    EXPECT_EQ(fm.GetDownloadPath("x.bundle"), "");
    EXPECT_EQ(fm.GetCachePath("c"), dir.path("cache") + "/c") << "the other roots still work";
    EXPECT_TRUE(fs::is_directory(dir.path("cache")));
    EXPECT_EQ(fs::exists("/Log"), logThere);
    EXPECT_EQ(fs::exists("/Downloads"), downloadsThere);
    const FileManager::Bytes data = B("line");
    cap.Clear();
    // An unset path reaches the write as an empty string, which has to fail and be reported.
    EXPECT_FALSE(fm.WriteFile(fm.GetLogPath("game.log"), &data));
    EXPECT_EQ(cap.Errors().size(), 1u);
}

TEST(FileManager, InstanceTakesTheDeviceRoots) {
    bxtest::TempDir dir;
    engine::Engine engine;
    // The application's paths are set before the instance is asked for, as it takes its roots from
    // them.
    engine.application().streamingAssetsPath = dir.path("streaming");
    engine.application().temporaryCachePath = dir.path("tmpcache");
    engine.application().persistentDataPath = dir.path("data");
    FileManager* fm = FileManager::Instance();
    ASSERT_EQ(fm, FileManager::Instance());
    EXPECT_EQ(fm->GetStreamingPath(), dir.path("streaming"));
    EXPECT_EQ(fm->GetCachePath(), dir.path("tmpcache"));
    EXPECT_EQ(fm->GetDownloadPath(), dir.path("data") + "/Downloads");
    EXPECT_TRUE(fs::is_directory(dir.path("tmpcache")));
    EXPECT_TRUE(fs::is_directory(dir.path("data/Log")));
    // The instance still names folders of this test, so it must not be left for tests that run
    // later.
    FileManager::DestroyInstance();
}
