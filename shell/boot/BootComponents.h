#pragma once
// Object-tree factories of the boot's components: "GameMain" and the update screen
// "GameUpdateMgr" (its widgets are found by child name when it wakes), with those of the
// template loaders and the Lua-bound components, so that scenes and templates can hold all of them.
// It also adds the Lua-bound components' classes to the Lua host's bind list: call it
// once, before the first scene loads.
namespace varnelo {

void RegisterBootComponentTypes();

}  // namespace varnelo
