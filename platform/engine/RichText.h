#pragma once
// The rich-text rendering package's stand-in. `RichText` is its text component, the
// label both kinds of text share: headless, it keeps the marked-up text it would lay
// out, and the settings the UI layer measures its preferred size by
// (platform/ui/TextLayout.h; markup tags take no room). `UIRichText` is the package's
// UI text (on a canvas), `WorldRichText` its 2-D text (drawn among the sprites, by its
// sorting order). `RichTextInfo` is what a layout pass learns of a text: its visible
// characters and its links (`<link="id">text</link>`, as `RichTextLinkInfo`);
// `RichTextUtilities` finds links and strips the markup.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/SceneObject.h"

namespace engine {

struct RichTextLinkInfo {
    std::string linkId;    // the value of the link tag
    std::string linkText;  // the visible text between the tags
};

struct RichTextInfo {
    int characterCount = 0;  // visible characters (code points), markup not counted
    std::vector<RichTextLinkInfo> links;
    int linkCount() const { return static_cast<int>(links.size()); }
};

class RichText : public Component {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    // The text as laid out: its visible characters and links.
    RichTextInfo textInfo() const;

    float fontSize = 36;
    float lineSpacing = 1;  // line height in font sizes
    bool wordWrap = true;   // lines wrap at the rectangle's width
    bool raycastTarget = true;

private:
    std::string text_;
};

class UIRichText : public RichText {};

class WorldRichText : public RichText {
public:
    int sortingOrder = 0;
};

struct RichTextUtilities {
    // The text without its markup tags ("<b>Hi</b>" gives "Hi"). A "<" that starts no
    // complete tag is kept as a character.
    static std::string ParsedText(std::string_view text);
    // What a layout of the text learns: visible characters and links in text order.
    static RichTextInfo Analyse(std::string_view text);
    // The index of the first link whose id is `linkId` in the component's text, or -1.
    static int FindLink(const RichText& text, std::string_view linkId);
};

}  // namespace engine
