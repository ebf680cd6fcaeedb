#pragma once
// The deterministic text measure of the headless UI: no font is read, every character
// has a fixed advance, so a preferred size is the same on every machine.
//   advance     a wide character (CJK ideographs and syllables, kana, full-width forms)
//               takes one font size; every other character half a font size;
//   line height fontSize * lineSpacing;
//   lines       broken at '\n'; with a wrap width, a line that would pass it breaks
//               after its last space, or between two characters when one word is wider;
//   markup      with richText, tags ("<" up to the next ">", no "<" inside) take no room.
// Text is UTF-8; a malformed byte counts as one narrow character. Empty text is 0 x 0.
// Main thread only.
#include <string_view>

#include "platform/engine/Math.h"
#include "platform/engine/RichText.h"
#include "platform/engine/UI.h"

namespace ui {

class TextLayout {
public:
    static float Advance(char32_t codePoint, float fontSize);
    // Width: the widest line without wrapping; height: the lines, wrapped at wrapWidth
    // when it is above 0.
    static engine::Vector2 PreferredSize(std::string_view text, float fontSize, float lineSpacing, float wrapWidth,
                                         bool richText);
    // Of a label, wrapped at its rectangle's width when it wraps (markup counts as tags).
    static engine::Vector2 PreferredSize(const engine::Text& text);
    static engine::Vector2 PreferredSize(const engine::RichText& text);
};

}  // namespace ui
