#pragma once
// The chat client's JSON writer: the one exact form the chat server is sent.
//
//   {"key":"value", "key2":{"k":"v"}}
//
// An opening brace; the members in the order they were added, each as the key in double
// quotes, a colon and the value, members separated by a comma and one blank; a closing
// brace; no other white space. Values are strings or nested objects written by the same
// rule. In keys and strings, double quote, backslash, backspace, tab, line feed, form
// feed and carriage return become \" \\ \b \t \n \f \r; every other control character
// (below U+0020) becomes \u00XX with lower-case hexadecimal digits; everything else,
// non-ASCII included, is written unchanged as UTF-8 (a malformed UTF-8 sequence becomes
// U+FFFD, one per maximal ill-formed subpart).
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace BX::Chat {

class ChatJsonObject {
public:
    ChatJsonObject& Add(std::string_view key, std::string_view value);
    ChatJsonObject& Add(std::string_view key, ChatJsonObject value);

    std::string Write() const;
    void WriteTo(std::string& out) const;

    // A string in double quotes with the escapes above, appended to out.
    static void WriteString(std::string_view text, std::string& out);

private:
    using Value = std::variant<std::string, std::shared_ptr<ChatJsonObject>>;
    std::vector<std::pair<std::string, Value>> members_;
};

// The text with every malformed UTF-8 sequence replaced by U+FFFD (what the platform's
// UTF-8 decoder gives); valid text comes back unchanged.
std::string SanitizeUtf8(std::string_view text);

}  // namespace BX::Chat
