#pragma once
// The tutorial's entries of the program's list of script classes (BindCustom): the data
// loader's player key and trigger look-ups, the action records and their parameter
// records (every saved field as a property), the action state, the helper, sections,
// the manager (Instance, CurrentSection, starting and jumping sections) and the mask.
#include <vector>

#include "platform/lua/LuaSetup.h"

namespace BX::FTUE {

std::vector<lua::BindEntry> TutorialScriptClasses();

}  // namespace BX::FTUE
