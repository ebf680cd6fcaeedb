#pragma once
// Object-tree factories of the boot's components: "GameMain" and the update screen
// "GameUpdateMgr" (its widgets are found by child name when it wakes).
namespace varnelo {

void RegisterBootComponentTypes();

}  // namespace varnelo
