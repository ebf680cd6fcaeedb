#pragma once
// BX::Template::TemplateSaver: authoring data beside a placeholder; when the
// application runs as a game it removes itself (the component, not its object).
#include <string>

#include "platform/engine/SceneObject.h"

namespace BX::Template {

class TemplateSaver : public engine::Component {
public:
    std::string templatePath;
    bool editorOnly = false;
    bool autoLoad = false;
    int autoLoadDelayFrames = 0;

    void Awake() override;
};

}  // namespace BX::Template
