/*
 * Checks a store of text values that is reached through static methods and can be backed by a JSON
 * file. A written value can be read at once, but a new Engine sees only what Save had written. The
 * storage choice is also static, so tests that pick a file reset it at the end.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPreferences.h"
#include "tests/support/TempDir.h"

using engine::PlayerPreferences;

// A restart is a new engine: it sees what was flushed, not what was only written.
TEST(PlayerPreferences, ANewRunSeesOnlyWhatWasFlushed) {
    // Runs the same steps with and without a file, since what survives into a new engine must not
    // depend on it.
    for (bool onFile : {false, true}) {
        bxtest::TempDir dir;
        PlayerPreferences::UseStorageFile(onFile ? dir.path("prefs/player.json") : "");
        {
            engine::Engine eng;
            PlayerPreferences::DeleteAll();
            PlayerPreferences::SetString("kept", "1");
            EXPECT_TRUE(PlayerPreferences::Save());
            PlayerPreferences::SetString("lost", "2");
            // Changed after Save, so the next engine must read the older "1".
            PlayerPreferences::SetString("kept", "changed");
            EXPECT_EQ(PlayerPreferences::GetString("lost"), "2") << "writes are seen at once";
        }
        engine::Engine eng;
        EXPECT_EQ(PlayerPreferences::GetString("kept"), "1") << onFile;
        EXPECT_FALSE(PlayerPreferences::HasKey("lost")) << onFile;
        EXPECT_EQ(PlayerPreferences::GetString("lost", "none"), "none");
        EXPECT_EQ(PlayerPreferences::Find("lost"), std::nullopt);
        PlayerPreferences::DeleteKey("kept");
        EXPECT_FALSE(PlayerPreferences::HasKey("kept"));
        if (onFile) {
            // The DeleteKey above was not followed by Save, so the file still holds the key.
            EXPECT_EQ(bxtest::TempDir::Read(dir.path("prefs/player.json")), R"({"kept":"1"})");
        }
    }
    PlayerPreferences::UseStorageFile("");
}

TEST(PlayerPreferences, AnUnreadableFileIsMovedAsideNotOverwritten) {
    bxtest::TempDir dir;
    std::string file = dir.Write("player.json", "{\"a\": 1, broken");
    PlayerPreferences::UseStorageFile(file);
    engine::Engine eng;
    engine::LogCapture cap;
    // The one error is caught by a capture made after the path was set and the engine started, so
    // the file is read on first use.
    EXPECT_FALSE(PlayerPreferences::HasKey("a"));
    EXPECT_EQ(cap.Errors().size(), 1u);
    EXPECT_EQ(bxtest::TempDir::Read(file + ".unreadable"), "{\"a\": 1, broken");
    PlayerPreferences::SetString("b", "x");
    EXPECT_TRUE(PlayerPreferences::Save());
    EXPECT_EQ(bxtest::TempDir::Read(file), R"({"b":"x"})");
    EXPECT_EQ(bxtest::TempDir::Read(file + ".unreadable"), "{\"a\": 1, broken");

    // A regular file stands where the path needs a folder, so the folder cannot be created and
    // Save has to report failure.
    std::string blocker = dir.Write("blocker", "a file where a folder should be");
    PlayerPreferences::UseStorageFile(blocker + "/player.json");
    EXPECT_FALSE(PlayerPreferences::Save());
    EXPECT_TRUE(cap.ContainsFragment("[PlayerPreferences] cannot write"));
    PlayerPreferences::UseStorageFile("");
}

// Integers are their decimal text; any other text reads as the default.
TEST(PlayerPreferences, IntegersAreDecimalTextAndOtherTextReadsAsTheDefault) {
    engine::Engine eng;
    PlayerPreferences::UseStorageFile("");
    PlayerPreferences::DeleteAll();
    PlayerPreferences::SetInt("switch", -2);
    EXPECT_EQ(PlayerPreferences::GetString("switch"), "-2");
    EXPECT_EQ(PlayerPreferences::GetInt("switch", 1), -2);
    struct Case {
        const char* text;
        int read;
    } cases[] = {{"2", 2}, {"", 7}, {"2x", 7}, {" 2", 7}, {"1.5", 7}, {"99999999999", 7}};
    // The whole text must be a number that fits an int. "2x" and "1.5" are not cut down to 2 and
    // 1, a leading space is refused, and 99999999999 is out of range.
    for (const Case& c : cases) {
        PlayerPreferences::SetString("switch", c.text);
        EXPECT_EQ(PlayerPreferences::GetInt("switch", 7), c.read) << '"' << c.text << '"';
    }
    EXPECT_EQ(PlayerPreferences::GetInt("absent", 7), 7);
    PlayerPreferences::DeleteAll();
}
