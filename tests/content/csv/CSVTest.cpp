/*
 * Tests CSV reading from the bottom up: CSVTokenizer cuts text into lines of tokens, ToInt32 and
 * ToFloat convert single tokens, and CSVConfig builds a keyed table from both. Log messages are
 * captured where a bad row or a missing text must be reported.
 */
#include <gtest/gtest.h>

#include "content/csv/CSVConfig.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

using namespace BX::CSV;

namespace {
std::vector<std::vector<std::string>> Lines(std::string_view text, int skip = 0) {
    std::vector<std::vector<std::string>> out;
    // The tokens are copied out, since a span owns nothing.
    CSVTokenizer::Tokenize(text, skip, [&](std::span<const std::string> t) { out.emplace_back(t.begin(), t.end()); });
    return out;
}
using L = std::vector<std::vector<std::string>>;
}  // namespace

// Pins the edge cases: quotes may open inside a token, a line end closes them, blanks are trimmed
// even inside quotes, and a lone last character without a line end gives no line.
TEST(CSVTokenizer, TokenTable) {
    struct Case {
        const char* text;
        L lines;
    } cases[] = {
        {"a, \"b,c\" ,d", {{"a", "b,c", "d"}}},
        {"\"say\"\"hi\"\"\"\n", {{"say\"hi\""}}},
        {"ab\"c,d\"e\n", {{"abc,de"}}},
        {"\" x \"\n", {{"x"}}},
        {"1,a\n\n2,b", {{"1", "a"}, {"2", "b"}}},
        {"1,a\r\n\r\n2,b", {{"1", "a"}, {""}, {"2", "b"}}},
        {"1,a\n\r2,b\r\r", {{"1", "a"}, {"2", "b"}}},
        {"1,\"ab\ncd\",x", {{"1", "ab"}, {"cd", "x"}}},
        {"5,a", {{"5", "a"}}},
        {"5", {}},
        {"5\n", {{"5"}}},
        {"\xC2\xA0 a\xE3\x80\x80,b\t", {{"a", "b"}}},
        {"\xEF\xBB\xBF#id,name", {{"\xEF\xBB\xBF#id", "name"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Lines(c.text), c.lines) << c.text;
    // The first line has 2 tokens and 2 are skipped, so it is dropped; the second keeps all 4, the
    // skipped ones included.
    EXPECT_EQ(Lines("a,b\na,b,7,x", 2), (L{{"a", "b", "7", "x"}})) << "lines of no more than the skipped columns are ignored";
}

TEST(CSVTokenizer, LinesBeyond128TokensAreCutSafely) {
    std::string line;
    for (int i = 0; i < 200; ++i) line += std::to_string(i) + ",";
    line += "end\n1,2";
    int overflow = 0;
    std::vector<size_t> sizes;
    overflow = CSVTokenizer::Tokenize(line, 0, [&](std::span<const std::string> t) { sizes.push_back(t.size()); });
    // Counts cut lines, not lost tokens: the first line has 201 tokens, of which 73 are dropped.
    EXPECT_EQ(overflow, 1);
    EXPECT_EQ(sizes, (std::vector<size_t>{128, 2}));
}

// Anything but a whole number in range with at most one sign gives 0; 1.5 is not truncated to 1.
TEST(CSVConversions, Int32) {
    struct Case {
        const char* token;
        int32_t value;
    } cases[] = {{"7", 7}, {"-7", -7}, {"+7", 7}, {"abc", 0}, {"1.5", 0}, {"", 0}, {"2147483648", 0},
                 {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"++1", 0}, {"+-1", 0}, {"-+1", 0}, {"--1", 0}};
    for (const auto& c : cases) EXPECT_EQ(ToInt32(c.token), c.value) << c.token;
}

TEST(CSVConversions, FloatTakesOneSign) {
    EXPECT_EQ(ToFloat("+1.5"), 1.5f);
    EXPECT_EQ(ToFloat("-1.5"), -1.5f);
    EXPECT_EQ(ToFloat("+-1.5"), 0.0f);
    EXPECT_EQ(ToFloat("++1.5"), 0.0f);
    EXPECT_EQ(ToFloat("-+1.5"), 0.0f);
}

TEST(CSVConfig, RowsCommentsAndMessages) {
    engine::LogCapture cap;
    auto t = CSVConfig<CSVKey<int32_t>, CSVArrayData<std::string>>::FromText(
        "Tables/T.csv", 0, "#id,name\n#x,y\n7,a,b\n7,c\nabc,z\n9\n\n3,q");
    EXPECT_EQ(t.Count(), 3u);
    std::vector<int32_t> keys;
    for (const auto& [k, v] : t) keys.push_back(k.Item1);
    // The key abc converts to 0 and its row stays, while row 9 has no value and is reported
    // instead.
    EXPECT_EQ(keys, (std::vector<int32_t>{7, 0, 3}));
    EXPECT_EQ(t.Find(CSVKey<int32_t>{7})->Items, (std::vector<std::string>{"a", "b"})) << "first row of a key stays";
    EXPECT_EQ(t.ColumnNameToIndex("name"), 1);
    EXPECT_EQ(t.ColumnNameToIndex("Name"), -1);
    EXPECT_EQ(t.ColumnNameToIndex("id"), 0);
    EXPECT_EQ(cap.Errors(), std::vector<std::string>{"[CSVConfig] parse value failed: Tables/T.csv"});

    // Column 0 is skipped, so the key is (a, 1) and the value 5. The second row lacks the key's
    // second part.
    auto two = CSVConfig<CSVKey<std::string, int32_t>, CSVData<int32_t>>::FromText("k2", 1, "skip,a,1,5\nskip,a\n");
    EXPECT_EQ(two.Count(), 1u);
    EXPECT_TRUE(cap.Contains("[CSVConfig] parse key failed: k2"));
}

TEST(CSVConfig, MissingTextIsLoggedAndEmpty) {
    engine::Engine eng;
    engine::LogCapture cap;
    CSVConfig<CSVKey<int32_t>, CSVData<std::string>> t("Nope/None.csv", 0, true);
    EXPECT_EQ(t.Count(), 0u);
    EXPECT_EQ(cap.Errors(), std::vector<std::string>{"[CSVConfig] Nope/None.csv not found"});
    engine::Resources::RegisterText("Builtin", "1,x\n2,y");
    CSVConfig<CSVKey<int32_t>, CSVData<std::string>> b("Builtin", 0, true);
    EXPECT_EQ(b.Count(), 2u);
}
