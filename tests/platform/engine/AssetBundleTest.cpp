#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

using namespace engine;

namespace {

class AssetBundleTest : public ::testing::Test {
protected:
    Engine eng;
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("bx-bundle-" + std::to_string(::getpid()) + ".bundle");
    std::vector<uint8_t> bytes = AssetBundle::Encode({{"Assets/BXResources/a.txt", AssetType::Text, {'h', 'i'}}});

    void SetUp() override { std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size()); }
    void TearDown() override { std::filesystem::remove(file); }
};

// A file is open once at a time; closing it (by unload or by its last holder) lets it
// open again, and a bundle made from memory under the same label never touches that mark.
TEST_F(AssetBundleTest, AFileOpensOnceAtATimeAndMemoryBundlesLeaveItsMarkAlone) {
    auto first = AssetBundle::LoadFromFile(file.string());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetAllAssetNames(), std::vector<std::string>{"assets/bxresources/a.txt"});
    {
        LogCapture log;
        EXPECT_EQ(AssetBundle::LoadFromFile(file.string()), nullptr);
        EXPECT_TRUE(log.ContainsFragment("another AssetBundle with the same files is already loaded"));
    }

    // Same label, from memory: closing it must not mark the open file closed.
    auto copy = AssetBundle::LoadFromMemory(bytes, file.string());
    ASSERT_NE(copy, nullptr);
    copy->Unload(false);
    copy.reset();
    EXPECT_EQ(AssetBundle::LoadFromFile(file.string()), nullptr) << "the file is still open";

    first->Unload(false);
    auto again = AssetBundle::LoadFromFile(file.string());
    ASSERT_NE(again, nullptr);
    again.reset();  // closed by its last holder
    EXPECT_NE(AssetBundle::LoadFromFile(file.string()), nullptr);
}

}  // namespace
