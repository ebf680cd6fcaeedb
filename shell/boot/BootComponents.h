#pragma once
// Object-tree factories of the boot's components: "GameMain" and the update screen
// "GameUpdateMgr" (its widgets are found by child name when it wakes), with those of the
// Lua-bound components, so that scenes and templates can hold all of them.
namespace varnelo {

void RegisterBootComponentTypes();

}  // namespace varnelo
