#pragma once
// The rich-text label (the rich-text rendering package's text component). Headless, it
// keeps the marked-up text it would lay out, and the settings the UI layer measures its
// preferred size by (platform/ui/TextLayout.h; markup tags take no room).
#include <string>
#include <utility>

#include "platform/engine/SceneObject.h"

namespace engine {

class RichText : public Component {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    float fontSize = 36;
    float lineSpacing = 1;  // line height in font sizes
    bool wordWrap = true;   // lines wrap at the rectangle's width
    bool raycastTarget = true;

private:
    std::string text_;
};

}  // namespace engine
