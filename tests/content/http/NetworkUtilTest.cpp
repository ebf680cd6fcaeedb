/*
 * Checks form and multipart encoding by comparing whole outputs byte for byte, so separators, line
 * ends and field order are all pinned. Simple forms send keys and values through the
 * percent-escaper before joining them, while multipart data is written raw between boundary lines.
 * The escaper works on UTF-8 bytes, not on characters. Multipart serialization can fail, so its
 * result is tested for a value before it is read.
 */
#include "content/http/NetworkUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Log.h"

using BX::Util::NetworkUtil;

namespace {
std::string Text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
std::vector<uint8_t> B(std::string_view s) { return {s.begin(), s.end()}; }
const std::string kBoundary = "----WebKitFormBoundaryW49oa00LU29E4c5U";
}  // namespace

TEST(NetworkUtil, ConcatFormFields) {
    EXPECT_EQ(NetworkUtil::ConcatFormFields({}), "");
    EXPECT_EQ(NetworkUtil::ConcatFormFields({{"a", "x y"}, {"b", "\xC3\xA9"}}), "a=x%20y&b=%C3%A9");
    // Reserved characters are escaped in keys as well as in values, so the bare '&' and '=' left
    // over are separators. An empty pair still leaves its lone '='.
    EXPECT_EQ(NetworkUtil::ConcatFormFields({{"k&=", "v+/?"}, {"", ""}}), "k%26%3D=v%2B%2F%3F&=");
    EXPECT_EQ(Text(NetworkUtil::SerializeSimpleForm({{"a", "x y"}, {"b", "\xC3\xA9"}})), "a=x%20y&b=%C3%A9");
    EXPECT_TRUE(NetworkUtil::SerializeSimpleForm({}).empty());
}

TEST(NetworkUtil, EscapeDataStringKeepsOnlyUnreserved) {
    std::string all;
    for (int c = 0; c < 128; ++c) all.push_back(static_cast<char>(c));
    std::string escaped = NetworkUtil::EscapeDataString(all);
    std::string expect;
    for (int c = 0; c < 128; ++c) {
        bool keep = isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
        // Room for '%', two hex digits and the terminating zero.
        char buf[4];
        snprintf(buf, sizeof buf, "%%%02X", c);
        expect += keep ? std::string(1, static_cast<char>(c)) : std::string(buf);
    }
    EXPECT_EQ(escaped, expect);
    // Above 127 each byte gets its own triplet: three for the first character, four for the
    // second.
    EXPECT_EQ(NetworkUtil::EscapeDataString("\xE4\xB8\xAD\xF0\x9F\x98\x80"), "%E4%B8%AD%F0%9F%98%80");
}

TEST(NetworkUtil, EscapeOfSeventyThousandCharacters) {
    // Longer than any one piece a platform escaper takes (32766): the whole text comes out
    // escaped, in order, characters straddling a piece boundary included.
    std::string text;
    std::string expect;
    for (int i = 0; i < 70000; ++i) {
        // This rule is tried first, so i = 10, which fits both, gives the two-byte character and
        // not a space.
        if (i % 7 == 3) {
            text += "\xC3\xA9";  // one character, two bytes
            expect += "%C3%A9";
        } else if (i % 5 == 0) {
            text += ' ';
            expect += "%20";
        } else {
            char c = static_cast<char>('a' + i % 26);
            text += c;
            expect += c;
        }
    }
    EXPECT_EQ(NetworkUtil::EscapeDataString(text), expect);
    std::string plain(70000, 'z');
    EXPECT_EQ(NetworkUtil::EscapeDataString(plain), plain);
}

TEST(NetworkUtil, MultipartFullSection) {
    // The explicit length 4 keeps the zero byte, where a plain literal would end. The data must
    // come out unchanged, its own CR LF included.
    engine::MultipartFormSection s{"field", B(std::string("D\0\r\n", 4)), "pic.png", "image/png"};
    auto body = NetworkUtil::SerializeFormSections({s});
    ASSERT_TRUE(body.has_value());
    std::string expect = "--" + kBoundary + "\r\n" +
                         "Content-Disposition: form-data; name=\"field\"; filename=\"pic.png\"\r\n" +
                         "Content-Type: image/png\r\n" + "\r\n" + std::string("D\0\r\n", 4) + "\r\n" + "--" +
                         kBoundary + "--\r\n";
    EXPECT_EQ(Text(*body), expect);
}

TEST(NetworkUtil, MultipartEmptySectionAndEmptyList) {
    // A default section has no name, so its header stops after form-data, yet the blank line and
    // the empty data still follow. An empty file name or content type leaves its part out instead
    // of writing empty quotes.
    auto body = NetworkUtil::SerializeFormSections({engine::MultipartFormSection{}, {"n", B("v"), "", ""}});
    ASSERT_TRUE(body.has_value());
    std::string expect = "--" + kBoundary + "\r\nContent-Disposition: form-data\r\n\r\n\r\n" + "--" + kBoundary +
                         "\r\nContent-Disposition: form-data; name=\"n\"\r\n\r\nv\r\n" + "--" + kBoundary + "--\r\n";
    EXPECT_EQ(Text(*body), expect);
    auto none = NetworkUtil::SerializeFormSections({});
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(Text(*none), "--" + kBoundary + "--\r\n");
    EXPECT_EQ(NetworkUtil::MultipartContentType(), "multipart/form-data; boundary=" + kBoundary);
}

TEST(NetworkUtil, MultipartRefusesHeaderBreakingNames) {
    struct Case {
        engine::MultipartFormSection section;
    } cases[] = {
        {{"a\rb", {}, "", ""}},       {{"a\nb", {}, "", ""}},   {{"a\"b", {}, "", ""}},
        {{"ok", {}, "f\r\n.png", ""}}, {{"ok", {}, "f\".png", ""}}, {{"ok", {}, "", "text/plain\r\nX-Evil: 1"}},
    };
    for (const auto& c : cases) {
        engine::LogCapture cap;
        // The good section goes first, so the refused one has index 1 in the log, and one bad
        // section voids the whole body.
        EXPECT_FALSE(NetworkUtil::SerializeFormSections({{"fine", B("x"), "", ""}, c.section}).has_value());
        ASSERT_EQ(cap.Errors().size(), 1u);
        EXPECT_NE(cap.Errors()[0].find("[NetworkUtil] Form section 1 refused"), std::string::npos);
    }
    // Data bytes are not headers: anything goes there.
    EXPECT_TRUE(NetworkUtil::SerializeFormSections({{"ok", B("\r\n\"--"), "", ""}}).has_value());
}
