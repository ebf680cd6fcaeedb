#pragma once
// Relays the Escape key (the Android back key) to the Lua instance of the object's
// BxLuaComponent as "onKeyESC": every frame while enabled, when the key went down in
// that frame. The BxLuaComponent is looked up anew on each press. Main thread only.
#include "shell/components/BxLuaComponent.h"

class KeyDown : public engine::Component {
public:
    void Update() override;

private:
    BxLuaFunctionCache func1;
};
