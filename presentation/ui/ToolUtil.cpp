#include "presentation/ui/ToolUtil.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "foundation/debug/Debug.h"
#include "foundation/text/Utf16.h"

namespace {

struct LetterBound {
    int upper;
    char letter;
};

constexpr std::array<LetterBound, 23> kBounds{{
    {45252, 'A'}, {45760, 'B'}, {46317, 'C'}, {46825, 'D'}, {47009, 'E'}, {47296, 'F'}, {47613, 'G'}, {48118, 'H'},
    {49061, 'J'}, {49323, 'K'}, {49895, 'L'}, {50370, 'M'}, {50613, 'N'}, {50621, 'O'}, {50905, 'P'}, {51386, 'Q'},
    {51445, 'R'}, {52217, 'S'}, {52697, 'T'}, {52979, 'W'}, {53688, 'X'}, {54480, 'Y'}, {55289, 'Z'},
}};

constexpr int kFirstLevelStart = 45216;  // codes up to here are not first-level characters

// The GB2312 code of one UTF-16 unit, or -1 when it is not two bytes.
int Gb2312Code(char16_t unit) {
    // One converter for the run; main thread only, its state reset before each use.
    static iconv_t cd = iconv_open("GB2312", "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        static bool logged = false;
        if (!logged) BX::Debug::LogError("[ToolUtil] the GB2312 code page is not available");
        logged = true;
        return -1;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    char out[8];
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = sizeof in, outLeft = sizeof out;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return -1;
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return -1;
    if (outPtr - out != 2) return -1;
    return static_cast<unsigned char>(out[0]) * 256 + static_cast<unsigned char>(out[1]);
}

// Primary order of a key character as a culture-aware comparison has it.
int CharClass(char c) {
    if (std::isalpha(static_cast<unsigned char>(c))) return 2;
    if (std::isdigit(static_cast<unsigned char>(c))) return 1;
    return 0;
}

bool KeyLess(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = CharClass(a[i]), cb = CharClass(b[i]);
        if (ca != cb) return ca < cb;
        const int la = std::tolower(static_cast<unsigned char>(a[i])), lb = std::tolower(static_cast<unsigned char>(b[i]));
        if (la != lb) return la < lb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return std::islower(static_cast<unsigned char>(a[i])) != 0;  // lower case first
    return false;
}

}  // namespace

std::string ToolUtil::GetPYChar(char16_t c) {
    if (c >= 32 && c <= 126) return std::string(1, static_cast<char>(c));
    const int code = Gb2312Code(c);
    if (code <= kFirstLevelStart) return "*";
    for (const LetterBound& b : kBounds)
        if (code <= b.upper) return std::string(1, b.letter);
    return "*";
}

std::string ToolUtil::GetFirstPY(std::string_view str) {
    std::string out;
    BX::Text::Utf16::ForEachCodeUnit(str, [&](char16_t u) { out += GetPYChar(u); });
    return out;
}

std::string ToolUtil::StringToOrder(std::string_view data) {
    struct Item {
        std::string key;
        std::string_view text;
    };
    std::vector<Item> items;
    size_t start = 0;
    while (true) {
        const size_t comma = data.find(',', start);
        const std::string_view text = data.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // The key is the letter of the first character; an empty item has none and keys
        // as "", so it stays in the list (at the front).
        std::string key;
        bool first = true;
        BX::Text::Utf16::ForEachCodeUnit(text, [&](char16_t u) {
            if (first) key = GetPYChar(u);
            first = false;
        });
        items.push_back({std::move(key), text});
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return KeyLess(a.key, b.key); });
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += items[i].text;
    }
    return out;
}
