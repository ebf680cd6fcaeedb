#pragma once
// BX::Template::TemplateLoader: a light placeholder in a scene or layout that loads the
// template named like its own scene object ("<templatePath>/<name>.template", or
// "<name>.template" without a folder) and puts an instance in its place: same parent,
// same sibling index, the template's own name and local placement. The placeholder
// object and this component are destroyed at once. Main thread only.
#include <memory>
#include <string>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/SceneObject.h"

namespace BX::Template {

class TemplateLoader : public engine::Component {
public:
    static constexpr const char* kExtension = ".template";

    std::string templatePath;
    bool editorOnly = false;  // authoring data; not read
    bool autoLoad = false;
    int autoLoadDelayFrames = 0;

    void Start() override;

    // The template's resource path for this placeholder.
    std::string TemplateAssetPath() const;
    // Loads the template (not cached) and replaces the placeholder; null, silently,
    // when it does not load.
    engine::SceneObject* LoadTemplate();
    // Replaces the placeholder by an instance of the template; null (logged) for no
    // template or one that cannot be built, and the placeholder stays.
    engine::SceneObject* InstanceAndReplace(const std::shared_ptr<const engine::DataAsset>& templateAsset);

private:
    engine::Routine StartRoutine();
};

}  // namespace BX::Template
