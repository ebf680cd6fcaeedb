/*
 * Builds chat JSON by appending to a single string: WriteTo walks the members and calls itself for
 * nested objects, while WriteString escapes keys and text. Both WriteString and SanitizeUtf8 rely
 * on AppendUtf8 to repair malformed input, and differ only in what they do with ASCII bytes.
 */
#include "net/chat/ChatJsonWriter.h"

#include "foundation/text/Utf16.h"

namespace BX::Chat {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Appends text to out as well-formed UTF-8, passing each ASCII byte to ascii(byte).
template <class Ascii>
void AppendUtf8(std::string_view text, std::string& out, Ascii ascii) {
    size_t pos = 0;
    while (pos < text.size()) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c < 0x80) {
            ascii(static_cast<char>(c));
            ++pos;
            continue;
        }
        const size_t from = pos;
        bool malformed = false;
        // Moves pos past the sequence it reads, which keeps the loop advancing and marks the end
        // of the bytes copied below.
        Text::Utf16::DecodeCodePoint(text, pos, &malformed);
        if (malformed) {
            // One U+FFFD per maximal ill-formed part, as the platform's decoder gives.
            out.append(kReplacement, 3);
        } else {
            out.append(text.substr(from, pos - from));
        }
    }
}

}  // namespace

ChatJsonObject& ChatJsonObject::Add(std::string_view key, std::string_view value) {
    // Keys are not compared, so adding the same key twice writes two members.
    members_.emplace_back(std::string(key), std::string(value));
    return *this;
}

ChatJsonObject& ChatJsonObject::Add(std::string_view key, ChatJsonObject value) {
    // The nested object is held by pointer because a variant cannot contain the class that is
    // still being defined. Copies of the outer object share it.
    members_.emplace_back(std::string(key), std::make_shared<ChatJsonObject>(std::move(value)));
    return *this;
}

std::string ChatJsonObject::Write() const {
    std::string out;
    WriteTo(out);
    return out;
}

void ChatJsonObject::WriteTo(std::string& out) const {
    out.push_back('{');
    bool first = true;
    for (const auto& [key, value] : members_) {
        if (!first) out.append(", ");
        first = false;
        WriteString(key, out);
        out.push_back(':');
        if (const auto* s = std::get_if<std::string>(&value)) {
            WriteString(*s, out);
        } else {
            std::get<std::shared_ptr<ChatJsonObject>>(value)->WriteTo(out);
        }
    }
    out.push_back('}');
}

void ChatJsonObject::WriteString(std::string_view text, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Counts the text and its two quotes; escapes may still make the string grow further.
    out.reserve(out.size() + text.size() + 2);
    out.push_back('"');
    AppendUtf8(text, out, [&out](char c) {
        switch (c) {
            case '"': out.append("\\\""); return;
            case '\\': out.append("\\\\"); return;
            case '\b': out.append("\\b"); return;
            case '\t': out.append("\\t"); return;
            case '\n': out.append("\\n"); return;
            case '\f': out.append("\\f"); return;
            case '\r': out.append("\\r"); return;
            default: break;
        }
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20) {
            out.append("\\u00");
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 0xF]);
            return;
        }
        out.push_back(c);
    });
    out.push_back('"');
}

std::string SanitizeUtf8(std::string_view text) {
    if (Text::Utf16::IsWellFormed(text)) return std::string(text);
    std::string out;
    // Leaves some slack because a replacement can be longer than what it replaces: one stray byte
    // becomes three.
    out.reserve(text.size() + 8);
    AppendUtf8(text, out, [&out](char c) { out.push_back(c); });
    return out;
}

}  // namespace BX::Chat
