// The message table, the language choice and the composite formats of its texts.
#include "content/update/BXLocalize.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using BX::Conf::BXLocalize;
using engine::SystemLanguage;

namespace {

// Turns the two characters backslash and n into one newline; a backslash before any other
// character, or at the very end, is copied as it stands. The table file is read line by line, so a
// text holding a real newline could not sit in one row. A cell written a\nb (four characters)
// comes back as three: a, newline, b.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The language in use and the added texts are static state of BXLocalize, so a test must not
// inherit them from the one before. TearDown also puts the system language back to English,
// because tests here change it and a later first read would pick it up.
class BXLocalizeTest : public ::testing::Test {
protected:
    void SetUp() override { BXLocalize::ResetForTests(); }
    void TearDown() override {
        BXLocalize::ResetForTests();
        engine::Application::SetSystemLanguage(SystemLanguage::English);
    }
};

}  // namespace

// The 135 texts, byte for byte (tab-separated copy of the product's table, typos kept).
TEST_F(BXLocalizeTest, TheWholeTableByteForByte) {
    std::ifstream in(std::string(BX_TEST_DATA_DIR) + "/update/message_table.tsv", std::ios::binary);
    ASSERT_TRUE(in) << "message_table.tsv";
    const SystemLanguage order[] = {SystemLanguage::English, SystemLanguage::ChineseSimplified,
                                    SystemLanguage::ChineseTraditional, SystemLanguage::Japanese,
                                    SystemLanguage::Korean};
    std::string line;
    int texts = 0, keys = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream ss(line);
        // Splitting this way drops an empty last cell: a row ending in a tab gives five cells, not
        // six, and fails the count below.
        for (std::string c; std::getline(ss, c, '\t');) cells.push_back(c);
        ASSERT_EQ(cells.size(), 6u) << line;
        ++keys;
        for (int l = 0; l < 5; ++l) {
            const auto& table = BXLocalize::translations().at(order[l]);
            auto it = table.find(cells[0]);
            ASSERT_NE(it, table.end()) << cells[0];
            // Cell 0 is the key, so the text of language l stands in column l + 1, in the same
            // sequence as the order array.
            EXPECT_EQ(it->second, Unescape(cells[l + 1])) << cells[0] << " in language " << l;
            ++texts;
        }
    }
    // 27 keys in 5 languages make the 135 texts. The loop proves that the file's rows are in the
    // product's tables; the size checks below catch the reverse, a key or language the file does
    // not have.
    EXPECT_EQ(keys, 27);
    EXPECT_EQ(texts, 135);
    for (auto l : order) EXPECT_EQ(BXLocalize::translations().at(l).size(), 27u);
    EXPECT_EQ(BXLocalize::translations().size(), 5u);
    // A few by hand: the product's own spelling and blanks.
    const auto& en = BXLocalize::translations().at(SystemLanguage::English);
    EXPECT_EQ(en.at("DOWNLOAD_PROGRESS"), "Dowloading file {0}/{1}... {2,2}%");
    EXPECT_EQ(en.at("ERROR_BUNDLE_CREATEFILE"), "Creating assets failed.  Please check out the permission.");
    const auto& ja = BXLocalize::translations().at(SystemLanguage::Japanese);
    EXPECT_EQ(ja.at("UPDATE_CHECK"), "アップデート情報を受取中…,");
    EXPECT_EQ(ja.at("UPDATE_FILESIZE_TIP"),
              "新しいバージョンがありますので、アップデートをお願いします。\n データサイズ：{0:F1}MB");
}

TEST_F(BXLocalizeTest, KoreanDeviceAndUnknownLanguage) {
    engine::Application::SetSystemLanguage(SystemLanguage::Korean);
    EXPECT_EQ(BXLocalize::Get("RETRY"), "다시");
    // The first Get fixes the language, so without this reset the French setting would be ignored
    // and the Korean text would come back. French has no table and falls back to English.
    BXLocalize::ResetForTests();
    engine::Application::SetSystemLanguage(SystemLanguage::French);
    EXPECT_EQ(BXLocalize::Get("RETRY"), "Retry");
}

TEST_F(BXLocalizeTest, PlainChineseIsSimplifiedAndTheChoiceIsFixedAtFirstRead) {
    engine::Application::SetSystemLanguage(SystemLanguage::Chinese);
    EXPECT_EQ(BXLocalize::Get("OK"), "确定");
    engine::Application::SetSystemLanguage(SystemLanguage::ChineseTraditional);
    EXPECT_EQ(BXLocalize::Get("OK"), "确定");  // kept for the process
    BXLocalize::ForceSetLanguage(SystemLanguage::ChineseTraditional);
    EXPECT_EQ(BXLocalize::Get("OK"), "確定");
    BXLocalize::ForceSetLanguage(SystemLanguage::German);  // no table: the one in use stays
    EXPECT_EQ(BXLocalize::Get("OK"), "確定");
}

TEST_F(BXLocalizeTest, MissingKeysAndAddedTexts) {
    EXPECT_EQ(BXLocalize::Get("NOPE"), "Missing Translation NOPE");
    // The format step is skipped for a missing key: the argument 1 is dropped and {0} stays
    // visible in the message.
    EXPECT_EQ(BXLocalize::Get("NOPE {0}", {1}), "Missing Translation NOPE {0}");
    BXLocalize::AddTranslation(SystemLanguage::English, "HELLO", "Hi {0}");
    EXPECT_EQ(BXLocalize::Get("HELLO", {"you"}), "Hi you");
    // Spanish is not among the five built-in languages, so adding a text has to create its table
    // first.
    BXLocalize::AddTranslation(SystemLanguage::Spanish, "HELLO", "Hola");
    EXPECT_EQ(BXLocalize::translations().at(SystemLanguage::Spanish).at("HELLO"), "Hola");
}

TEST_F(BXLocalizeTest, CompositeFormats) {
    // {2,2} right-aligns the percent in two places, so 7 becomes a blank and 7. The width is a
    // minimum: 100 is longer and is printed whole.
    EXPECT_EQ(BXLocalize::Get("DOWNLOAD_PROGRESS", {3, 10, 7}), "Dowloading file 3/10...  7%");
    EXPECT_EQ(BXLocalize::Get("DOWNLOAD_PROGRESS", {1, 12, 100}), "Dowloading file 1/12... 100%");
    // F1 keeps one decimal with rounding: 3.0 shows as 3.0 and 2.26 as 2.3.
    EXPECT_EQ(BXLocalize::Get("UPDATE_FILESIZE_TIP", {3.0f}), "Press OK to download 3.0MB patch files.");
    EXPECT_EQ(BXLocalize::Get("UPDATE_FILESIZE_TIP", {2.26f}), "Press OK to download 2.3MB patch files.");
    BXLocalize::ForceSetLanguage(SystemLanguage::Japanese);
    EXPECT_EQ(BXLocalize::Get("DOWNLOAD_PROGRESS", {2, 5, 40}), "2/5個目のファイルダウンロード中... 40%");
}
