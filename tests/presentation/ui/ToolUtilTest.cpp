#include "presentation/ui/ToolUtil.h"

#include <iconv.h>

#include <gtest/gtest.h>

namespace {

// The UTF-16 unit that GB2312 encodes as `code` (0 when it has none).
char16_t FromGb2312(int code) {
    iconv_t cd = iconv_open("UTF-16LE", "GB2312");
    char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    char out[4] = {};
    char* ip = in;
    char* op = out;
    size_t il = 2, ol = 4;
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || op - out != 2) return 0;
    return static_cast<char16_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
}

struct Bound {
    const char* name;
    int code;
    const char* letter;
};

class PinyinBounds : public ::testing::TestWithParam<Bound> {};

TEST_P(PinyinBounds, TheLetterOfTheCode) {
    const char16_t c = FromGb2312(GetParam().code);
    ASSERT_NE(c, 0) << "GB2312 has no character at " << GetParam().code;
    EXPECT_EQ(ToolUtil::GetPYChar(c), GetParam().letter);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, PinyinBounds,
    ::testing::Values(Bound{"FirstOfTheFirstLevel", 0xB0A1, "A"}, Bound{"LastA", 45252, "A"},
                      Bound{"FirstB", 45253, "B"}, Bound{"LastH", 48118, "H"}, Bound{"FirstJNoI", 48119, "J"},
                      Bound{"LastT", 52697, "T"}, Bound{"FirstWNoUOrV", 52698, "W"}, Bound{"LastZ", 55289, "Z"},
                      Bound{"SecondLevel", 0xD8A1, "*"}, Bound{"PunctuationBelowTheLevel", 0xA1A2, "*"}),
    [](const ::testing::TestParamInfo<Bound>& info) { return std::string(info.param.name); });

TEST(ToolUtilTest, CharactersAndTexts) {
    EXPECT_EQ(ToolUtil::GetPYChar(u'\u4e2d'), "Z");  // 中
    EXPECT_EQ(ToolUtil::GetPYChar(u' '), " ");
    EXPECT_EQ(ToolUtil::GetPYChar(u'~'), "~");
    EXPECT_EQ(ToolUtil::GetPYChar(u'\t'), "*");       // a control character
    EXPECT_EQ(ToolUtil::GetPYChar(u'\u00e9'), "*");   // é: not in the code page
    EXPECT_EQ(ToolUtil::GetFirstPY(""), "");
    EXPECT_EQ(ToolUtil::GetFirstPY("Shop 42!"), "Shop 42!");
    EXPECT_EQ(ToolUtil::GetFirstPY("\xe4\xb8\xad\xe6\x96\x87"), "ZW");  // 中文
    // A character outside the basic plane is two units, each "*".
    EXPECT_EQ(ToolUtil::GetFirstPY("a\xf0\x9f\x98\x80"), "a**");
}

TEST(ToolUtilTest, StringToOrderSortsByTheFirstLetter) {
    // 中 (Z), 啊 (A), "b", 阿 (A): letters ignoring case, lower case first on a tie.
    EXPECT_EQ(ToolUtil::StringToOrder("\xe4\xb8\xad\xe5\x9b\xbd,\xe5\x95\x8a,b,Bob"),
              "\xe5\x95\x8a,b,Bob,\xe4\xb8\xad\xe5\x9b\xbd");
    // Symbols come before digits, digits before letters.
    EXPECT_EQ(ToolUtil::StringToOrder("x,9,*"), "*,9,x");
    // Empty items are kept, keyed "" (first).
    EXPECT_EQ(ToolUtil::StringToOrder("b,,a,"), ",,a,b");
    EXPECT_EQ(ToolUtil::StringToOrder(""), "");
    // Equal keys: every item comes back, in some order.
    const std::string same = ToolUtil::StringToOrder("ab,ac,aa");
    EXPECT_EQ(same.size(), 8u);
    for (const char* item : {"ab", "ac", "aa"}) EXPECT_NE(same.find(item), std::string::npos);
}

}  // namespace
