/*
 * Checks how GameConfig turns the "Configuration" text resource into a record of optional text
 * values. Each test registers a text, lets a first read or an explicit Load parse it, then
 * compares the property readers with one shared table. Three outcomes are kept apart: a usable
 * object gives values or defaults, a missing or empty text gives null everywhere, and unusable
 * JSON gives null but keeps the raw text. The record is static and outlives a later RegisterText,
 * so a test that changes the text must call Load before reading again.
 */
#include <gtest/gtest.h>

#include "foundation/config/GameConfig.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

using BX::Conf::GameConfig;
using BX::Conf::OptionalText;

namespace {

constexpr const char* kFailed = "[GameConfig] Failed to load game config file!";

struct ConfigTest : ::testing::Test {
    engine::Engine engine;
    // The version is set before any read because gitVersion falls back to it, which is where
    // "2.3.4" in the table comes from.
    ConfigTest() { engine.application().version = "2.3.4"; }
};

struct Property {
    const char* key;
    OptionalText (*read)();
    // nullopt means the property has no default, so an absent key reads as null.
    OptionalText whenAbsent;
};

// The order matters: EveryKeyIsReadExactlyWithCase pairs these rows by index with its own expected
// values, so a row added or moved here needs the same change there.
const Property kProperties[] = {
    {"gitVersion", &GameConfig::GitVersion, "2.3.4"},
    {"CHANNEL", &GameConfig::ChannelName, "No Channel"},
    {"HotUpdate", &GameConfig::UpdateURL, ""},
    {"DownloadURL", &GameConfig::DownloadURL, std::nullopt},
    {"UploadURL", &GameConfig::UploadURL, std::nullopt},
    {"AppMarket", &GameConfig::AppMarket, ""},
    {"ServerUrl", &GameConfig::ServerUrl, "No ServerUrl"},
    {"Domain", &GameConfig::Domain, "No Domain"},
    {"AppChannel", &GameConfig::AppChannel, ""},
    {"CustomData", &GameConfig::CustomData, ""},
};

}  // namespace

TEST_F(ConfigTest, AFileWithOnlyTheChannelFillsTheDefaults) {
    engine::Resources::RegisterText("Configuration", R"({"CHANNEL":"x"})");
    EXPECT_EQ(GameConfig::ChannelName(), "x");
    for (const auto& p : kProperties) {
        if (std::string(p.key) == "CHANNEL") continue;
        EXPECT_EQ(p.read(), p.whenAbsent) << p.key;
    }
}

TEST_F(ConfigTest, NullEmptyAndAbsentValuesTakeTheSameDefault) {
    for (const char* shape : {R"({"%s":null})", R"({"%s":""})", R"({"other":1})"}) {
        for (const auto& p : kProperties) {
            char json[128];
            // The third shape has no %s, so the key is an unused argument, which snprintf ignores;
            // that text leaves all ten keys absent.
            std::snprintf(json, sizeof json, shape, p.key);
            engine::Resources::RegisterText("Configuration", json);
            // Without this call the record of the previous round would still answer.
            GameConfig::Load();
            // The two addresses have no default: an empty one stays empty text.
            const bool emptyText = std::string(shape).find("\"\"") != std::string::npos;
            // The condition groups as (default exists || not the empty shape). DownloadURL with ""
            // therefore expects "", but with null or no key expects nullopt; CHANNEL expects "No
            // Channel" in all three shapes.
            EXPECT_EQ(p.read(), p.whenAbsent || !emptyText ? p.whenAbsent : OptionalText("")) << json;
        }
    }
}

TEST_F(ConfigTest, EveryKeyIsReadExactlyWithCase) {
    engine::Resources::RegisterText("Configuration", R"({
        "gitVersion":"g1", "CHANNEL":"ch", "HotUpdate":"http://u", "DownloadURL":"http://d",
        "UploadURL":"http://up", "AppMarket":"m", "ServerUrl":"s", "Domain":"dom",
        "AppChannel":"ac", "CustomData":"cd", "channel":"lower", "serverurl":"lower"})");
    const char* expected[] = {"g1", "ch", "http://u", "http://d", "http://up", "m", "s", "dom", "ac", "cd"};
    for (size_t i = 0; i < std::size(kProperties); ++i) EXPECT_EQ(kProperties[i].read(), expected[i]) << kProperties[i].key;

    // With only the lower-case key present the default must appear, which rules out a
    // case-insensitive fallback that the exact keys above would have hidden.
    engine::Resources::RegisterText("Configuration", R"({"channel":"lower"})");
    GameConfig::Load();
    EXPECT_EQ(GameConfig::ChannelName(), "No Channel");
}

TEST_F(ConfigTest, NumbersAndBooleansAreStoredAsText) {
    engine::Resources::RegisterText("Configuration", R"({"CHANNEL":12,"Domain":true,"AppMarket":1.5,"CustomData":{"a":[1]}})");
    EXPECT_EQ(GameConfig::ChannelName(), "12");
    // Booleans become capitalised text, unlike the JSON literal.
    EXPECT_EQ(GameConfig::Domain(), "True");
    EXPECT_EQ(GameConfig::AppMarket(), "1.5");
    EXPECT_EQ(GameConfig::CustomData(), R"({"a":[1]})");
}

TEST_F(ConfigTest, AnyFirstReadLoadsTheFile) {
    engine::Resources::RegisterText("Configuration", R"({"UploadURL":"http://up"})");
    // Asking for the current record does not load it; only the property read below does.
    EXPECT_EQ(GameConfig::Current(), nullptr);
    EXPECT_EQ(GameConfig::UploadURL(), "http://up");
    EXPECT_NE(GameConfig::Current(), nullptr);
}

TEST_F(ConfigTest, TheContentIsTheFileTextUnchanged) {
    const std::string text = "{ \"CHANNEL\" : \"x\",\n  \"Unknown\": [1, 2] }\n";
    engine::Resources::RegisterText("Configuration", text);
    EXPECT_EQ(GameConfig::GetConfigContent(), text);
}

TEST_F(ConfigTest, AMissingFileIsLoggedOnceAndLeavesEveryPropertyNull) {
    engine::LogCapture cap;
    EXPECT_EQ(GameConfig::GitVersion(), std::nullopt);
    // Counted after the first failed read, so the equality below proves that later reads do not
    // try the resource again.
    const int loads = engine::Resources::loadCount();
    // Null even for properties with a default: defaults apply only once a file has been parsed.
    for (const auto& p : kProperties) EXPECT_EQ(p.read(), std::nullopt) << p.key;
    EXPECT_EQ(GameConfig::GetConfigContent(), std::nullopt);
    EXPECT_EQ(engine::Resources::loadCount(), loads);
    EXPECT_EQ(cap.Errors(), std::vector<std::string>{kFailed});

    // An empty text counts as no text.
    engine::Resources::RegisterText("Configuration", "");
    GameConfig::Load();
    EXPECT_EQ(GameConfig::ChannelName(), std::nullopt);
    EXPECT_EQ(cap.Errors().size(), 2u);
}

TEST_F(ConfigTest, AnExplicitLoadReplacesTheRecord) {
    engine::Resources::RegisterText("Configuration", R"({"CHANNEL":"a"})");
    EXPECT_EQ(GameConfig::ChannelName(), "a");
    engine::Resources::RegisterText("Configuration", R"({"CHANNEL":"b"})");
    // Registering new text alone changes nothing; the loaded record stays until Load.
    EXPECT_EQ(GameConfig::ChannelName(), "a");
    GameConfig::Load();
    EXPECT_EQ(GameConfig::ChannelName(), "b");
}

TEST_F(ConfigTest, BrokenOrNonObjectJsonIsLoggedKeepsTheTextAndReadsNothing) {
    // Some of these are malformed and some are valid JSON whose top level is not an object; both
    // kinds must end the same way.
    for (const char* text : {R"({"CHANNEL":"x")", "[1,2,3]", "\"just text\"", "42", "{\"CHANNEL\":\xff}", "nul"}) {
        // Created anew for each text so that exactly one error is counted per load.
        engine::LogCapture cap;
        engine::Resources::RegisterText("Configuration", text);
        EXPECT_NO_THROW(GameConfig::Load());
        EXPECT_EQ(GameConfig::GetConfigContent(), text);
        for (const auto& p : kProperties) EXPECT_EQ(p.read(), std::nullopt) << text << " " << p.key;
        ASSERT_EQ(cap.Errors().size(), 1u) << text;
        EXPECT_NE(cap.Errors()[0].find("[GameConfig]"), std::string::npos);
    }
}
