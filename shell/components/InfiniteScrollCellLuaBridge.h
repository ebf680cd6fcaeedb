#pragma once
// On a cell of the recycling scroll list: turns the list's three cell messages into calls
// of the same-named methods of the cell's Lua instance (the BxLuaComponent beside it).
// The list's data sources send "ScrollCellIndex" (the data index), "ScrollCellContent"
// (the data object) and "ScrollCellReturn" (nothing) to the cell's object; as named
// engine messages the index arrives as decimal text and the content as its text.
// Main thread only.
#include <string>

#include "shell/components/BxLuaComponent.h"

class InfiniteScrollCellLuaBridge : public engine::Component {
public:
    void Awake() override;

    void ScrollCellIndex(int index);
    template <class T>
    void ScrollCellContent(const T& data) {
        if (BxLuaComponent* target = Behaviour()) target->BridgeFunction("ScrollCellContent", func2, data);
    }
    void ScrollCellReturn();

private:
    // The BxLuaComponent of the object, looked up again while it is absent or destroyed.
    BxLuaComponent* Behaviour();

    engine::Handle<BxLuaComponent> behavior;
    BxLuaFunctionCache func1, func2, func3;
};
