#include "shell/boot/detail/BootLinks.h"

namespace varnelo::detail {

void PumpGameServer() {}
void TickChat() {}
void ChatPaused(bool) {}
engine::Routine ShrinkPools(int) { co_return; }

}  // namespace varnelo::detail
