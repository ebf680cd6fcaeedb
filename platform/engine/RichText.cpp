/*
 * Splits marked-up text into tags and the text between them in one forward scan, and builds the
 * rest on that scan: stripping markup, counting visible characters, collecting links and finding a
 * link by id. Nothing is cached, so each query parses the text again.
 */
#include "platform/engine/RichText.h"

namespace engine {
namespace {

// Calls tag(name, value) for every complete tag and chars(piece) for the text between.
template <class Tag, class Chars>
void Walk(std::string_view text, Tag&& tag, Chars&& chars) {
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('<', i);
        // With no '<' the second search is skipped, since npos + 1 would wrap to 0.
        const size_t close = open == std::string_view::npos ? open : text.find('>', open + 1);
        if (open == std::string_view::npos || close == std::string_view::npos) {
            // An unclosed '<' goes out as plain text with the rest: "a<b" arrives as the one piece
            // "a<b".
            chars(text.substr(i));
            return;
        }
        chars(text.substr(i, open - i));
        tag(text.substr(open + 1, close - open - 1));
        i = close + 1;
    }
}

int CodePoints(std::string_view s) {
    int n = 0;
    // UTF-8 continuation bytes look like 10xxxxxx and are not counted, so a two-byte letter adds
    // 1.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The value of `link="id"` / `link=id`, or nothing for another tag.
bool LinkValue(std::string_view tag, std::string& id) {
    constexpr std::string_view kLink = "link=";
    if (tag.substr(0, kLink.size()) != kLink) return false;
    std::string_view v = tag.substr(kLink.size());
    // Quotes come off only as a matching pair; the length check stops a lone quote from matching
    // itself.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    id.assign(v);
    return true;
}

}  // namespace

std::string RichTextUtilities::ParsedText(std::string_view text) {
    std::string out;
    Walk(text, [](std::string_view) {}, [&](std::string_view piece) { out.append(piece); });
    return out;
}

RichTextInfo RichTextUtilities::Analyse(std::string_view text) {
    RichTextInfo info;
    RichTextLinkInfo* open = nullptr;
    Walk(
        text,
        [&](std::string_view tag) {
            std::string id;
            if (LinkValue(tag, id)) {
                info.links.push_back({std::move(id), {}});
                // A later push_back may move the vector's elements, but it is followed at once by
                // this assignment, so the pointer is never used stale.
                open = &info.links.back();
            } else if (tag == "/link") {
                open = nullptr;
            }
        },
        [&](std::string_view piece) {
            info.characterCount += CodePoints(piece);
            if (open) open->linkText.append(piece);
        });
    return info;
}

int RichTextUtilities::FindLink(const RichText& text, std::string_view linkId) {
    const RichTextInfo info = Analyse(text.text());
    for (size_t i = 0; i < info.links.size(); ++i)
        if (info.links[i].linkId == linkId) return static_cast<int>(i);
    return -1;
}

RichTextInfo RichText::textInfo() const { return RichTextUtilities::Analyse(text_); }

}  // namespace engine
