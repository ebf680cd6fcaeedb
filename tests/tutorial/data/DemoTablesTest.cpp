// The demo's tutorial tables (demo/bundles/v2) read cleanly, and a bundle of the demo
// carries both of their folders.
#include <nlohmann/json.hpp>

#include "tests/tutorial/TutorialFixture.h"

using namespace tuttest;

namespace {
class DemoTablesTest : public TutorialWorld {};
const std::filesystem::path kDemo = std::filesystem::path(BX_SOURCE_DIR) / "demo/bundles/v2";
}  // namespace

TEST_F(DemoTablesTest, TablesReadWithoutErrors) {
    // The prefix puts back the part of the path that PutFolder cuts off, so v2/Ftue/Data/x.csv is
    // stored under Ftue/Data/x.csv, the path the loader asks for.
    loader.PutFolder(kDemo / "Ftue", "Ftue/");
    loader.PutFolder(kDemo / "Data/Ftue", "Data/Ftue/");
    // Capturing starts before the first read, since the tables are read once and their errors
    // would not be logged again.
    engine::LogCapture cap;
    const auto& sections = FtueDataLoader::FtueSectionList();
    ASSERT_FALSE(sections.empty());
    for (size_t i = 0; i < sections.size(); ++i) {
        const FtueSection& s = *sections[i];
        // Ids must run 1, 2, 3 without gaps, in table order; actions follow the same rule within
        // their section.
        EXPECT_EQ(s.ID, static_cast<int32_t>(i + 1)) << s.Name;
        // Stops the test here on an empty list, because back() below needs at least one action.
        ASSERT_FALSE(s.ActionList.empty()) << s.Name;
        for (size_t k = 0; k < s.ActionList.size(); ++k) {
            EXPECT_EQ(s.ActionList[k]->ID, static_cast<int32_t>(k + 1)) << s.Name;
            EXPECT_FALSE(s.ActionList[k]->StartAction.Name.empty()) << s.Name;
            EXPECT_FALSE(s.ActionList[k]->NextActionTrigger->Name.empty()) << s.Name;
        }
        EXPECT_EQ(s.ActionList.back()->RecordTag, static_cast<int32_t>(FtueTagType::END_SECTION_TAG))
            << s.Name << ": its end must persist";
        for (const auto& [key, name] : FtueDataLoader::FtueTriggers()) EXPECT_NE(name, "") << key;
    }
    EXPECT_FALSE(FtueDataLoader::FtueTriggers().empty());
    EXPECT_EQ(cap.Errors(), std::vector<std::string>{});

    std::ifstream in(kDemo / "bundles.json");
    auto spec = nlohmann::json::parse(in);
    std::set<std::string> bundled;
    for (const auto& b : spec["bundles"])
        for (const auto& f : b["files"]) bundled.insert(f.get<std::string>());
    // Both folders must be listed by name, as the tables are split between them.
    EXPECT_TRUE(bundled.count("Ftue"));
    EXPECT_TRUE(bundled.count("Data/Ftue"));
}
