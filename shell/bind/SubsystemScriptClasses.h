#pragma once
// The entries of BindCustom's list for the subsystems below the shell, one binding file
// each (the foundation runtime, content delivery, the game networking), beside the
// shell's own (shell/ScriptClasses.h). Each entry registers one class under its full
// name with the members its scripts use.
#include <vector>

#include "shell/lua/BindCustom.h"

namespace lua {
class LuaState;
}

namespace BX::Shell {

std::vector<BindEntry> FoundationScriptClasses();
std::vector<BindEntry> ContentScriptClasses();
std::vector<BindEntry> NetworkScriptClasses();

// BX.Buffer.ByteBuffer (DataAsString(), DataAtIndex(i), Length) and the list the
// receive function gets, BX.Network.skynet.MessageList (Count, Get(i), 0-based). The
// program's list leaves them out; the scripts can read server messages only through
// them, so the application registers them beside the list.
void RegisterMessageCarriers(lua::LuaState& s);

}  // namespace BX::Shell
