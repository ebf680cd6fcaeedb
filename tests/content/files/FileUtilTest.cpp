/*
 * Runs the folder and file helpers against real trees, each built in a TempDir of its own, and
 * checks both what a call returns and what it leaves on disk. Within a test the calls build on
 * each other, so their order matters. The last test needs no files: it composes the data package
 * paths from the engine's folders, and they depend on when they are first read.
 */
#include "content/files/FileUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "content/files/AssetConstants.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "tests/support/TempDir.h"

using BX::Util::FileUtil;
namespace fs = std::filesystem;

TEST(FileUtil, PrepareEmptyFolderKeepsOrEmptiesAnExistingOne) {
    bxtest::TempDir dir;
    dir.Write("out/old.txt", "x");
    FileUtil::PrepareEmptyFolder(dir.path("out"), false);
    EXPECT_TRUE(fs::exists(dir.path("out/old.txt")));
    FileUtil::PrepareEmptyFolder(dir.path("out"), true);
    EXPECT_TRUE(fs::is_directory(dir.path("out")));
    EXPECT_TRUE(fs::is_empty(dir.path("out")));
    // Neither "new" nor "new/deep" exists, so missing parents must be created too, even when
    // emptying is not asked for.
    FileUtil::PrepareEmptyFolder(dir.path("new/deep"), false);
    EXPECT_TRUE(fs::is_directory(dir.path("new/deep")));
}

TEST(FileUtil, RemoveEmptyDirectoriesGoesDepthFirstAndKeepsFoldersWithFiles) {
    bxtest::TempDir dir;
    fs::create_directories(dir.path("a/empty/emptier"));
    dir.Write("a/kept/file.txt", "x");
    fs::create_directories(dir.path("a/kept/empty"));
    // The result tells whether the given folder itself went. file.txt holds "kept" and therefore
    // "a" in place, yet the empty siblings below are still removed.
    EXPECT_FALSE(FileUtil::RemoveEmptyDirectories(dir.path("a")));
    EXPECT_FALSE(fs::exists(dir.path("a/empty")));
    EXPECT_FALSE(fs::exists(dir.path("a/kept/empty")));
    EXPECT_TRUE(fs::exists(dir.path("a/kept/file.txt")));
    fs::create_directories(dir.path("b/c/d"));
    // "b" and "c" become empty only once "d" is gone, so a parent has to be judged after its
    // children.
    EXPECT_TRUE(FileUtil::RemoveEmptyDirectories(dir.path("b")));
    EXPECT_FALSE(fs::exists(dir.path("b")));
}

TEST(FileUtil, GetAllFilesPrefixesAndSkipsIgnoredFolders) {
    bxtest::TempDir dir;
    dir.Write("r/top.txt", "");
    dir.Write("r/sub/inner.txt", "");
    dir.Write("r/sub/.svn/meta", "");
    dir.Write("r/build.svn/x", "");
    std::set<std::string> files;
    FileUtil::GetAllFiles(dir.path("r"), "Assets", files, std::string_view(".svn"), true);
    EXPECT_EQ(files, (std::set<std::string>{"Assets/top.txt", "Assets/sub/inner.txt"}))
        << "a folder whose name contains the ignored text is skipped";
    // The set is reused, so clearing it makes the count stand for the next call alone: top, inner,
    // meta and x.
    files.clear();
    FileUtil::GetAllFiles(dir.path("r"), "p", files, std::nullopt, false);
    EXPECT_EQ(files.size(), 4u);
    files.clear();
    FileUtil::GetAllFiles("", "p", files, std::nullopt, false);
    EXPECT_TRUE(files.empty());
}

TEST(FileUtil, CompareFileContentByLengthAndBytes) {
    bxtest::TempDir dir;
    // 3 MiB plus 5 bytes leaves a tail of 5 bytes for a power-of-two block from 8 bytes to 1 MiB.
    const std::string big(3 * 1024 * 1024 + 5, 'z');
    std::string bigOther = big;
    bigOther[big.size() - 1] = 'y';  // differs in the last, partial block
    struct Case {
        const char* why;
        std::string a, b;
        bool same;
    } cases[] = {
        {"two empty files", "", "", true},
        {"equal short files", "abc", "abc", true},
        {"one byte differs", "abcdefgh1", "abcdefgh2", false},
        {"different lengths", "abcdefgh", "abcdefghi", false},
        {"equal over several blocks", big, big, true},
        {"the last byte of a large file", big, bigOther, false},
    };
    for (const Case& c : cases) {
        const std::string a = dir.Write("a", c.a), b = dir.Write("b", c.b);
        EXPECT_EQ(FileUtil::CompareFileContent(a, b), c.same) << c.why;
    }
    // "a" is left from the last round, so only the second file is missing. That must throw and not
    // pass for "different".
    EXPECT_THROW(FileUtil::CompareFileContent(dir.path("a"), dir.path("missing")), std::system_error);
}

TEST(FileUtil, CopyDirectoryMirrorsFoldersAndReplacesFiles) {
    bxtest::TempDir dir;
    dir.Write("src/a.txt", "A");
    dir.Write("src/sub/b.txt", "B");
    // The source's own name again further down keeps its place in the copy.
    dir.Write("src/x/src/c.txt", "C");
    // No file lies in this folder, so the copy has to create it for its own sake.
    fs::create_directories(dir.path("src/empty"));
    dir.Write("dst/a.txt", "old");
    FileUtil::CopyDirectory(dir.path("src"), dir.path("dst"));
    EXPECT_EQ(bxtest::TempDir::Read(dir.path("dst/a.txt")), "A");
    EXPECT_EQ(bxtest::TempDir::Read(dir.path("dst/sub/b.txt")), "B");
    EXPECT_EQ(bxtest::TempDir::Read(dir.path("dst/x/src/c.txt")), "C");
    EXPECT_TRUE(fs::is_directory(dir.path("dst/empty")));
    FileUtil::CopyDirectory(dir.path("src"), dir.path("fresh/copy"));
    EXPECT_EQ(bxtest::TempDir::Read(dir.path("fresh/copy/a.txt")), "A");
}

TEST(AssetConstants, TheDataPackageLivesInTheEnginesFolders) {
    using varnelo::Constants::AssetConstants;
    {
        // The empty answer must not be kept: the same call has to give the real path once an
        // engine exists.
        engine::LogCapture cap;
        EXPECT_EQ(AssetConstants::s_DataPackagePath(), "") << "no engine: no path at the file-system root";
        EXPECT_EQ(cap.Errors().size(), 1u);
    }
    engine::Engine eng;
    // Both folders are set before the first successful read, because later changes no longer
    // count.
    eng.application().persistentDataPath = "/data/shop";
    eng.application().streamingAssetsPath = "/apk/assets";
    EXPECT_STREQ(AssetConstants::s_DataPackageName, "DataPackage.zip");
    EXPECT_EQ(AssetConstants::s_DataPackagePath(), "/data/shop/DataPackage.zip");
    EXPECT_EQ(AssetConstants::s_DataPackageUnzipPath(), "/data/shop/DataPackage/");
    EXPECT_EQ(AssetConstants::s_BuiltInDataPackagePath(), "/apk/assets/DataPackage.zip");
    eng.application().persistentDataPath = "/elsewhere";
    EXPECT_EQ(AssetConstants::s_DataPackagePath(), "/data/shop/DataPackage.zip") << "fixed at first use";
}
