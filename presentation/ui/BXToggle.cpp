/*
 * Looks up the two state objects by path and switches between them as the toggle's value changes.
 */
#include "presentation/ui/BXToggle.h"

#include "foundation/extensions/BXSceneObjectExtension.h"

namespace BX::UI {

void BXToggle::Awake() {
    auto find = [this](const std::string& path) -> engine::SceneObject* {
        engine::Transform* t = path.empty() ? nullptr : transform().Find(path);
        return t ? t->sceneObject() : nullptr;
    };
    if (!objIsOnFalse.Get()) objIsOnFalse = find(objIsOnFalsePath);
    if (!objIsOnTrue.Get()) objIsOnTrue = find(objIsOnTruePath);
    // The listener goes through a handle, so a call after the toggle is destroyed does nothing.
    const engine::Handle<BXToggle> self(this);
    onValueChanged.AddListener([self](bool on) {
        if (BXToggle* t = self.Get()) t->SetUI(on);
    });
    // The listener hears only later changes, so the starting state is applied here.
    SetUI(isOn());
}

void BXToggle::SetUI(bool on) {
    BXSceneObjectExtension::BXSetActive(objIsOnFalse.Get(), !on);
    BXSceneObjectExtension::BXSetActive(objIsOnTrue.Get(), on);
}

}  // namespace BX::UI
