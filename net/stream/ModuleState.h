#pragma once
// The life-cycle state shared by both game-server transports (TCP and KCP).
namespace BX::Network::skynet {

enum class ModuleState : int { INIT = 0, NORMAL = 1, PAUSE = 2, CLOSE = 3, EXIT = 4 };

}  // namespace BX::Network::skynet
