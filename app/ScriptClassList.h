#pragma once
// What the scripts can reach, as the application ships it: the binding layer's own lists
// (the engine, its UI, the tweening library), the two carriers of received messages
// (BX.Buffer.ByteBuffer and the receive function's list) and the program's list of 146
// classes (BindCustom), filled once from every subsystem's entries. Call before the Lua
// host's set-up starts; the set-up spreads the registrations over frames.
#include <vector>

#include "platform/lua/LuaSetup.h"

class BxLuaScriptMng;

namespace BX::App {

// The registrations in order (the list is filled at the first call).
std::vector<lua::Registration> ScriptClassRegistrations();
// Adds them to the host's bind list.
void InstallScriptClasses(BxLuaScriptMng& host);

}  // namespace BX::App
