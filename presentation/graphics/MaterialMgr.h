#pragma once
// varnelo::MaterialMgr: gives every renderer below a scene object a hidden look and later
// the look back. Hiding swaps each material of those renderers (inactive ones included;
// particle and sprite renderers keep theirs) for a copy of the hidden-look material
// "Misc/HiddenMaterial.mat" showing the same main texture: one copy per source material,
// shared by every renderer that uses it. Resetting puts the source materials back.
// Hiding a hidden object, or resetting one that is not, does nothing. Main thread only.
//
// Kept safe where the look-ups can miss: without the hidden-look material an object is
// not hidden (logged); a copy whose source is no longer known stays (logged with
// "[MaterialMgr::ResetMaterial] 原始Material已经丢失!") rather than leaving the slot
// empty; and Clear keeps the sources of objects that are still hidden, so they can be
// reset afterwards.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/singleton/Singleton.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Material.h"
#include "platform/engine/SceneObject.h"

namespace varnelo {

class MaterialMgr final : public BX::Singleton<MaterialMgr> {
public:
    static constexpr const char* s_HiddenMaterialPath = "Misc/HiddenMaterial.mat";

    void ChangeMaterialToHidden(engine::SceneObject* sceneObject);
    void ResetMaterial(engine::SceneObject* sceneObject);
    // Forgets the hidden copies and the sources of copies no hidden object uses; the
    // hidden states stay.
    void Clear();

    bool IsHidden(const engine::SceneObject* sceneObject) const;
    const std::shared_ptr<engine::Material>& hiddenMaterial() const { return m_HiddenMaterial; }

private:
    friend class BX::Singleton<MaterialMgr>;
    MaterialMgr() = default;

    struct Hidden {
        engine::Handle<engine::SceneObject> object;
        std::vector<int> copies;  // instance ids of the hidden copies it was given
    };

    // instance id of a hidden copy -> the source material it replaces
    std::unordered_map<int, std::shared_ptr<engine::Material>> m_OriginalMaterialCache;
    std::shared_ptr<engine::Material> m_HiddenMaterial;
    // instance id of a source material -> its hidden copy
    std::unordered_map<int, std::shared_ptr<engine::Material>> m_HiddenMaterialCache;
    // instance id of a scene object -> hidden now (with the copies it shows)
    std::unordered_map<int, Hidden> m_HiddenState;
};

}  // namespace varnelo
