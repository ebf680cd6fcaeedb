#pragma once
// The CSV text format: one pass, quotes toggle quoting anywhere in a token, a doubled quote
// inside quotes is one quote, CR/LF pairs are one break, tokens are trimmed of Unicode
// white space after the quotes are removed. A line holds at most 128 tokens.
#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace BX::CSV {

class CSVTokenizer {
public:
    static constexpr int kMaxTokens = 128;
    using LineHandler = std::function<void(std::span<const std::string> tokens)>;

    // Hands every line with more than skipColumns tokens to onLine. Returns the number of
    // lines that had more than kMaxTokens tokens (their extra tokens are dropped).
    static int Tokenize(std::string_view text, int skipColumns, const LineHandler& onLine);

    // Trims Unicode white space (not the byte-order mark) from both ends of UTF-8 text.
    static std::string_view Trim(std::string_view s);
};

// Conversions of a token to a part: failures give the type's default value.
int32_t ToInt32(std::string_view token);
float ToFloat(std::string_view token);

}  // namespace BX::CSV
