/*
 * Round-trips the tutorial records through Json::ToJson and Json::FromJson and compares whole
 * texts. The first test fixes the exact layout of the saved collection, the second reads
 * hand-written objects into fresh records to show which fields change, and the last feeds refused
 * input to a record with known contents. The tests share nothing but kTwoSections, which is the
 * expected output and the input at once.
 */
#include <gtest/gtest.h>

#include "tutorial/data/FtueJson.h"
#include "tutorial/data/FtueTypes.h"

using namespace BX::FTUE;

namespace {
// The pieces join into one literal, which the writer's output must equal byte for byte, so a space
// added here for looks would break the test.
constexpr const char* kTwoSections =
    R"({"CurrentSectionName":"Shop","SectionTags":[)"
    R"({"SectionName":"Intro","IsFinish":true,"ActionTags":[{"ActionId":1,"Tag":3},{"ActionId":3,"Tag":2}]},)"
    R"({"SectionName":"Shop","IsFinish":false,"ActionTags":[{"ActionId":1,"Tag":1}]}]})";

std::shared_ptr<FtueSectionTag> Tag(std::string name, bool finished, std::vector<FtueActionTag> tags) {
    auto t = std::make_shared<FtueSectionTag>();
    t->SectionName = std::move(name);
    t->IsFinish = finished;
    t->ActionTags = std::move(tags);
    return t;
}
}  // namespace

// The saved collection: compact, members in declaration order, tags in recorded order.
TEST(FtueJson, CollectionIsWrittenCompactInDeclarationOrder) {
    FtueSectionTagCollection c{"Shop", {Tag("Intro", true, {{1, 3}, {3, 2}}), Tag("Shop", false, {{1, 1}})}};
    EXPECT_EQ(Json::ToJson(c), kTwoSections);

    // Writing the record back after reading it reveals a member lost on the way in, since the text
    // would then differ. The direct look at SectionTags[0]->ActionTags[1] finds the pair {3,2},
    // hence Tag 2.
    FtueSectionTagCollection back;
    ASSERT_TRUE(Json::FromJson(kTwoSections, back));
    EXPECT_EQ(Json::ToJson(back), kTwoSections);
    ASSERT_EQ(back.SectionTags.size(), 2u);
    EXPECT_EQ(back.SectionTags[0]->ActionTags[1].Tag, 2);

    // Empty members are still written: an empty text as "" and an empty list as [], neither left
    // out.
    EXPECT_EQ(Json::ToJson(FtueSectionTagCollection{}), R"({"CurrentSectionName":"","SectionTags":[]})");
    FtueSectionTagCollection utf8{"\xE6\x96\xB0\xE6\x89\x8B", {}};
    EXPECT_EQ(Json::ToJson(utf8), "{\"CurrentSectionName\":\"\xE6\x96\xB0\xE6\x89\x8B\",\"SectionTags\":[]}");
}

// Fields are read by name: order does not matter, missing ones keep their defaults,
// a missing nested record is one of default fields, values of the wrong kind are ignored.
TEST(FtueJson, RecordsAreReadByFieldName) {
    // The unknown key "extra" holds an array, so the reader has to skip a whole nested value to
    // reach HintType after it, and the read still counts as a success.
    ShowHintParam hint;
    ASSERT_TRUE(Json::FromJson(R"({"maskType":2,"HintTarget":"UIRoot/Shop","extra":[1,2],"HintType":"1"})", hint));
    EXPECT_EQ(hint.maskType, 2);
    EXPECT_EQ(hint.HintTarget, "UIRoot/Shop");
    EXPECT_EQ(hint.HintType, 0) << "a text is not a number";
    EXPECT_EQ(hint.TargetChild, -1);
    EXPECT_EQ(hint.SubTargetChild, -1);
    EXPECT_EQ(hint.TargetParam.Width, 0);

    ShowIntroParam intro;
    ASSERT_TRUE(Json::FromJson(
        R"({"IntroText":"a|b","ShowHint":true,"HintParamArr":[{"HintType":3},{}],"HintParam":{"TargetParam":{"Width":40}},"PosIndex":4294967296})",
        intro));
    EXPECT_EQ(intro.IntroText, "a|b");
    EXPECT_TRUE(intro.ShowHint);
    ASSERT_EQ(intro.HintParamArr.size(), 2u);
    EXPECT_EQ(intro.HintParamArr[0].HintType, 3);
    EXPECT_EQ(intro.HintParamArr[1].TargetChild, -1) << "list elements start from their defaults";
    EXPECT_EQ(intro.HintParam.TargetParam.Width, 40);
    EXPECT_EQ(intro.HintParam.TargetChild, -1);
    EXPECT_EQ(intro.PosIndex, 0) << "beyond 32 bits keeps the default";
    EXPECT_EQ(intro.SelectParam.OptionString, "");

    ShowMultiIntroParam multi;
    ASSERT_TRUE(Json::FromJson(R"({"IntroParam":[{"IconID":"npc_1","IsLeft":true}]})", multi));
    ASSERT_EQ(multi.IntroParam.size(), 1u);
    EXPECT_TRUE(multi.IntroParam[0].IsLeft);

    EXPECT_EQ(Json::ToJson(HintTargetParam{1, 2, 3, 4}), R"({"PosX":1,"PosY":2,"Width":3,"Height":4})");
    // The inner braces fill Name and Param. The callable has no JSON form and leaves no trace in
    // the text.
    EXPECT_EQ(Json::ToJson(CallbackTrigger{{"WaitForTime", "1.5"}, [] {}}), R"({"Name":"WaitForTime","Param":"1.5"})");
}

// The inputs are nothing at all, objects cut off early, valid JSON whose top level is not an
// object, and a complete object followed by more text. In the last one Name "A" is readable, yet
// the record still says "kept", so a refused text must not leave half its fields behind.
TEST(FtueJson, TextThatIsNotAnObjectIsRefusedAndLeavesTheRecord) {
    for (const char* bad : {"", "{", "{\"Name\":", "[1,2]", "null", "5", "{\"Name\":\"A\"} trailing"}) {
        ActionTrigger t{"kept", "p"};
        EXPECT_FALSE(Json::FromJson(bad, t)) << bad;
        EXPECT_EQ(t.Name, "kept") << bad;
    }
}
