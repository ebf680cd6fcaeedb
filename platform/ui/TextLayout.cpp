/*
 * Measures text in one pass per source line: PreferredSize cuts at '\n', and Measure::Line skips
 * tags, decodes code points and adds up their advances, keeping the widest unwrapped width and the
 * total of wrapped lines. A wrapping label is measured twice, first for its width and then for its
 * height at the rectangle's width.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>

#include "platform/engine/RectTransform.h"

namespace ui {
namespace {

// One code point from UTF-8 at text[i], advancing i; a malformed byte is taken alone.
char32_t Decode(std::string_view text, size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the sequence length: 0xE4 >> 4 is 0xE, so 3 bytes. A stray
    // continuation byte gives 0, and it or a sequence cut off by the end is taken as one byte.
    int n = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size()) {
        ++i;
        return b0;
    }
    char32_t cp = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (int k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            // Just the lead byte is consumed, so the byte that broke the sequence is decoded on
            // its own next.
            ++i;
            return b0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += n;
    return cp;
}

bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// The length of a markup tag at text[i] ("<...>" without another "<"), or 0.
size_t TagLength(std::string_view text, size_t i) {
    if (text[i] != '<') return 0;
    // A '<' never closed on its line gives 0 and is measured as an ordinary character.
    for (size_t j = i + 1; j < text.size(); ++j) {
        if (text[j] == '>') return j - i + 1;
        if (text[j] == '<') return 0;
    }
    return 0;
}

struct Measure {
    float fontSize;
    float wrapWidth;
    bool richText;
    float widest = 0;
    int lines = 0;

    // One source line (no '\n'): its width without wrapping, and the lines it takes.
    void Line(std::string_view line) {
        float width = 0;       // of the line so far, unwrapped
        float current = 0;     // of the wrapped line being filled
        float sinceSpace = 0;  // of the current line after its last space
        bool hasSpace = false;
        int taken = 1;
        for (size_t i = 0; i < line.size();) {
            if (richText)
                if (size_t tag = TagLength(line, i)) {
                    i += tag;
                    continue;
                }
            const char32_t c = Decode(line, i);
            const float a = TextLayout::Advance(c, fontSize);
            width += a;
            // With size 20 and wrap width 50, "ab cde" reaches 50 at 'd'; 'e' would make 60, so
            // "cd" (20) moves down and the new line holds 30. The test current > 0 lets a
            // character wider than the wrap width stand alone instead of leaving an empty line
            // before it.
            if (wrapWidth > 0 && current + a > wrapWidth && current > 0) {
                ++taken;
                if (hasSpace && c != U' ') {
                    current = sinceSpace;  // the last word moves down with this character
                } else {
                    current = 0;
                }
                hasSpace = false;
                // The moved word need not be kept here: sinceSpace is used again only after
                // another space, which resets it.
                sinceSpace = 0;
                if (c == U' ') continue;  // a break at a space drops the space
            }
            current += a;
            if (c == U' ') {
                hasSpace = true;
                sinceSpace = 0;
            } else {
                sinceSpace += a;
            }
        }
        widest = std::max(widest, width);
        lines += taken;
    }
};

float WrapWidth(const engine::Component& c, bool wraps) {
    // 0 means no wrapping, also for a label without a rectangle or with no width.
    if (!wraps) return 0;
    const auto* rect = c.sceneObject()->GetComponent<engine::RectTransform>();
    return rect ? std::max(rect->size().x, 0.0f) : 0;
}

template <class Label>
engine::Vector2 LabelSize(const Label& t) {
    const engine::Vector2 unwrapped = TextLayout::PreferredSize(t.text(), t.fontSize, t.lineSpacing, 0, true);
    const float wrap = WrapWidth(t, t.wordWrap);
    if (wrap <= 0) return unwrapped;
    return {unwrapped.x, TextLayout::PreferredSize(t.text(), t.fontSize, t.lineSpacing, wrap, true).y};
}

}  // namespace

float TextLayout::Advance(char32_t codePoint, float fontSize) { return IsWide(codePoint) ? fontSize : fontSize * 0.5f; }

engine::Vector2 TextLayout::PreferredSize(std::string_view text, float fontSize, float lineSpacing, float wrapWidth,
                                          bool richText) {
    if (text.empty()) return {};
    Measure m{fontSize, wrapWidth, richText};
    size_t start = 0;
    while (true) {
        // A final '\n' leaves an empty last piece that still counts as a line: "a\n" is two lines
        // high.
        const size_t nl = text.find('\n', start);
        m.Line(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return {m.widest, m.lines * fontSize * lineSpacing};
}

engine::Vector2 TextLayout::PreferredSize(const engine::Text& t) { return LabelSize(t); }

engine::Vector2 TextLayout::PreferredSize(const engine::RichText& t) { return LabelSize(t); }

}  // namespace ui
