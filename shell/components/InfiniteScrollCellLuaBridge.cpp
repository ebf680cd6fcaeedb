/*
 * Passes the messages sent to a list cell on to its Lua component, with a separate function cache
 * for each method.
 */
#include "shell/components/InfiniteScrollCellLuaBridge.h"

#include "foundation/text/IntParse.h"

void InfiniteScrollCellLuaBridge::Awake() {
    OnMessage("ScrollCellIndex", [this](const std::string& text) {
        // Text that is not a 32-bit integer is dropped, so Lua gets no false index 0.
        int32_t index = 0;
        if (BX::Text::IntParse::TryParseInt32(text, index)) ScrollCellIndex(index);
    });
    OnMessage("ScrollCellContent", [this](const std::string& text) { ScrollCellContent(text); });
    OnMessage("ScrollCellReturn", [this](const std::string&) { ScrollCellReturn(); });
}

BxLuaComponent* InfiniteScrollCellLuaBridge::Behaviour() {
    BxLuaComponent* target = behavior.Get();
    // The new look-up can also give null; that is stored too, so the next message tries again.
    if (!target || target->destroying()) {
        target = sceneObject()->GetComponent<BxLuaComponent>();
        behavior = target;
    }
    return target;
}

void InfiniteScrollCellLuaBridge::ScrollCellIndex(int index) {
    if (BxLuaComponent* target = Behaviour()) target->BridgeFunction("ScrollCellIndex", func1, index);
}

void InfiniteScrollCellLuaBridge::ScrollCellReturn() {
    if (BxLuaComponent* target = Behaviour()) target->BridgeFunction("ScrollCellReturn", func3);
}
