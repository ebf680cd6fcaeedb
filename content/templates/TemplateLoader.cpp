/*
 * Swaps a placeholder object for an instance of its template. Start runs a routine that, with
 * autoLoad set, waits and calls LoadTemplate, which checks the asset and passes it to
 * InstanceAndReplace. The placeholder is destroyed last, because its parent and sibling index are
 * read first.
 */
#include "content/templates/TemplateLoader.h"

#include "content/resources/ResourceManager.h"
#include "foundation/debug/Debug.h"
#include "platform/engine/ObjectTree.h"

namespace BX::Template {

void TemplateLoader::Start() { StartCoroutine(StartRoutine()); }

engine::Routine TemplateLoader::StartRoutine() {
    if (!autoLoad) co_return;
    // A delay of 2 yields twice; 0 or a negative value loads without yielding.
    for (int t = autoLoadDelayFrames; t > 0; --t) co_yield nullptr;
    // The placeholder, and this component with it, may be gone after this call: the
    // routine touches nothing of it afterwards.
    LoadTemplate();
}

std::string TemplateLoader::TemplateAssetPath() const {
    std::string file = sceneObject()->name() + kExtension;
    return templatePath.empty() ? file : templatePath + "/" + file;
}

engine::SceneObject* TemplateLoader::LoadTemplate() {
    std::shared_ptr<const engine::DataAsset> asset =
        ResourceManager::Instance()->Load<engine::DataAsset>(TemplateAssetPath(), false);
    // An asset of another type is turned away here, before anything in the scene changes.
    if (!asset || asset->type() != engine::AssetType::Template) return nullptr;
    return InstanceAndReplace(asset);
}

engine::SceneObject* TemplateLoader::InstanceAndReplace(const std::shared_ptr<const engine::DataAsset>& templateAsset) {
    engine::SceneObject* placeholder = sceneObject();
    if (!templateAsset || !engine::IsLive(templateAsset.get())) {
        Debug::LogErrorFormat("[TemplateLoader] {0} not found", placeholder->name());
        return nullptr;
    }
    engine::Transform* parent = placeholder->transform().parent();
    engine::SceneObject* instance = engine::InstantiateTemplate(*templateAsset, parent);
    if (!instance) {
        Debug::LogErrorFormat("[TemplateLoader] {0} cannot be instantiated", templateAsset->name());
        return nullptr;
    }
    // Must precede the destruction: the slot is read from the placeholder.
    instance->transform().SetSiblingIndex(placeholder->transform().GetSiblingIndex());
    engine::DestroyImmediate(placeholder);  // takes this component with it
    return instance;
}

}  // namespace BX::Template
