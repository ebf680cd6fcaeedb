#pragma once
// ToolUtil: first pinyin letters of Chinese text, by the characters' GB2312 codes (the
// first level of GB2312 is in pinyin order), and a comma list sorted by them.
//
// A character is one UTF-16 code unit (a character outside the basic plane is two, each
// giving "*"). Printable ASCII (32..126) gives itself; any other unit is encoded in
// GB2312 (glibc's iconv): two bytes give the code first * 256 + second, which picks the
// letter whose upper bound is the first at or above it (A 45252 ... Z 55289, no I, U or
// V); a code up to 45216 or above 55289 (the second level), and a unit that does not
// encode as two bytes, give "*". Main thread only.
#include <string>
#include <string_view>

class ToolUtil {
public:
    static std::string GetPYChar(char16_t c);
    // GetPYChar of every unit of the UTF-8 text, in order; "" for "".
    static std::string GetFirstPY(std::string_view str);
    // The comma-separated items (empty items included) sorted by the letter of each
    // item's first character (an empty item keys as "" and stays in the list), joined
    // with ",". Keys compare as the platform's culture-aware comparison does for them:
    // ignoring case first (symbols before digits before letters), then lower case first.
    static std::string StringToOrder(std::string_view data);
};
