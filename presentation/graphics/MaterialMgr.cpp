/*
 * Swaps the materials below a scene object for hidden-look copies and swaps them back.
 * ChangeMaterialToHidden finds or makes a copy through m_HiddenMaterialCache (source id to copy)
 * and records the way back in m_OriginalMaterialCache (copy id to source), which ResetMaterial
 * follows. m_HiddenState says which objects are hidden and which copies they were given, and Clear
 * uses it to decide which sources must be kept.
 */
#include "presentation/graphics/MaterialMgr.h"

#include <algorithm>

#include "content/resources/ResourceManager.h"
#include "foundation/debug/Debug.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/SpriteRenderer.h"

namespace varnelo {
namespace {

// The renderers a hidden look applies to: the object's and its descendants', inactive
// ones included, without particle and sprite renderers.
std::vector<engine::Renderer*> RestyledRenderers(engine::SceneObject& object) {
    std::vector<engine::Renderer*> renderers;
    object.GetComponentsInChildren<engine::Renderer>(renderers, true);
    std::erase_if(renderers, [](engine::Renderer* r) {
        return dynamic_cast<engine::ParticleSystemRenderer*>(r) || dynamic_cast<engine::SpriteRenderer*>(r);
    });
    return renderers;
}

}  // namespace

// Looks up this object's own entry: a child of a hidden object does not count as hidden unless it
// was hidden itself.
bool MaterialMgr::IsHidden(const engine::SceneObject* sceneObject) const {
    return sceneObject && m_HiddenState.count(sceneObject->GetInstanceID()) != 0;
}

void MaterialMgr::ChangeMaterialToHidden(engine::SceneObject* sceneObject) {
    // Loaded on first use and kept; after a failed load, the next call tries again.
    if (!m_HiddenMaterial)
        if (BX::ResourceManager* resources = BX::ResourceManager::Instance())
            m_HiddenMaterial = resources->Load<engine::Material>(s_HiddenMaterialPath, false);
    if (!sceneObject || IsHidden(sceneObject)) return;
    if (!m_HiddenMaterial) {
        BX::Debug::LogError(std::string("[MaterialMgr::ChangeMaterialToHidden] ") + s_HiddenMaterialPath +
                            " not found: " + sceneObject->name() + " stays as it is");
        return;
    }
    // The entry is made even when no renderer qualifies, so the object counts as hidden until it
    // is reset.
    Hidden& hidden = m_HiddenState[sceneObject->GetInstanceID()];
    hidden.object = sceneObject;
    for (engine::Renderer* renderer : RestyledRenderers(*sceneObject)) {
        std::vector<std::shared_ptr<engine::Material>> materials = renderer->sharedMaterials();
        for (auto& m : materials) {
            if (!m) continue;
            // A reference into the cache: filling it below stores the new copy for later slots and
            // renderers with the same source.
            std::shared_ptr<engine::Material>& copy = m_HiddenMaterialCache[m->GetInstanceID()];
            if (!copy) {
                copy = std::make_shared<engine::Material>(*m_HiddenMaterial);
                // The texture is taken once, when the copy is made; a cached copy does not follow
                // later changes of the source's texture.
                copy->SetMainTexture(m->mainTexture());
                // Holds a shared pointer to the source, which keeps it alive while renderers show
                // the copy. It must be stored before m is overwritten below.
                m_OriginalMaterialCache[copy->GetInstanceID()] = m;
            }
            // Added per slot, so an id can appear twice; the binary search in Clear does not mind.
            hidden.copies.push_back(copy->GetInstanceID());
            m = copy;
        }
        renderer->SetSharedMaterials(std::move(materials));
    }
}

void MaterialMgr::ResetMaterial(engine::SceneObject* sceneObject) {
    if (!sceneObject) return;
    auto state = m_HiddenState.find(sceneObject->GetInstanceID());
    if (state == m_HiddenState.end()) return;
    m_HiddenState.erase(state);
    // The renderers are gathered afresh, so one added since hiding is visited too; its materials
    // are not known copies and are left alone with the log below.
    for (engine::Renderer* renderer : RestyledRenderers(*sceneObject)) {
        std::vector<std::shared_ptr<engine::Material>> materials = renderer->sharedMaterials();
        for (auto& m : materials) {
            if (!m) continue;
            auto original = m_OriginalMaterialCache.find(m->GetInstanceID());
            if (original == m_OriginalMaterialCache.end()) {
                // The look the renderer has stays: an empty slot would draw nothing.
                BX::Debug::LogError("[MaterialMgr::ResetMaterial] 原始Material已经丢失!");
                continue;
            }
            m = original->second;
        }
        renderer->SetSharedMaterials(std::move(materials));
    }
}

void MaterialMgr::Clear() {
    m_HiddenMaterialCache.clear();
    // Entries whose object is gone go first, or their copies would still count as in use and hold
    // on to their sources.
    std::erase_if(m_HiddenState, [](const auto& entry) { return entry.second.object == nullptr; });
    std::vector<int> inUse;
    for (const auto& [id, hidden] : m_HiddenState)
        inUse.insert(inUse.end(), hidden.copies.begin(), hidden.copies.end());
    // binary_search needs sorted input.
    std::sort(inUse.begin(), inUse.end());
    std::erase_if(m_OriginalMaterialCache,
                  [&](const auto& entry) { return !std::binary_search(inUse.begin(), inUse.end(), entry.first); });
}

}  // namespace varnelo
