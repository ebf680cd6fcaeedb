#pragma once
// What the boot calls of the game networking and the scene-object pools, in one place.
#include "platform/engine/Routine.h"

namespace varnelo::detail {

// The game-server connection's per-frame pump.
void PumpGameServer();
// The chat client's per-frame tick and its pause signal.
void TickChat();
void ChatPaused(bool pause);
// Shrinks the idle scene-object pools by the percentage; ends when they are shrunk.
engine::Routine ShrinkPools(int percentage);

}  // namespace varnelo::detail
