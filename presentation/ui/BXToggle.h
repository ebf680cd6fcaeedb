#pragma once
// BX::UI::BXToggle: a toggle that shows objIsOnTrue while on and objIsOnFalse while off.
// When created it follows its own value changes and shows its current state; SetUI(on)
// changes each object's own active flag only where it exists and differs. Main thread
// only.
#include <string>

#include "platform/ui/Toggle.h"

namespace BX::UI {

class BXToggle : public ui::Toggle {
public:
    engine::Handle<engine::SceneObject> objIsOnFalse;
    engine::Handle<engine::SceneObject> objIsOnTrue;
    // Editor data: paths below the toggle, looked up when it wakes while unset.
    std::string objIsOnFalsePath, objIsOnTruePath;

    void SetUI(bool isOn);
    void Awake() override;
};

}  // namespace BX::UI
