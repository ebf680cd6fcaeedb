/*
 * Tests Escape each frame and looks for the Lua component only on a press.
 */
#include "shell/components/KeyDown.h"

#include "platform/engine/Input.h"

void KeyDown::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    if (BxLuaComponent* target = sceneObject()->GetComponent<BxLuaComponent>())
        target->BridgeFunction("onKeyESC", func1);
}
