#pragma once
// The rich-text label (the rich-text rendering package's text component). Headless, it
// keeps the marked-up text it would lay out.
#include <string>
#include <utility>

#include "platform/engine/SceneObject.h"

namespace engine {

class RichText : public Component {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

private:
    std::string text_;
};

}  // namespace engine
