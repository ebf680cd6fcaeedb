/*
 * Forwards the boot's calls to the networking, chat and pool singletons, so that GameMain and the
 * states need none of their headers; ShrinkPools returns the pool manager's routine for the caller
 * to yield on.
 */
#include "shell/boot/detail/BootLinks.h"

#include "content/pools/PoolManager.h"
#include "net/chat/ChatManager.h"
#include "net/connection/SkynetClientManager.h"

namespace varnelo::detail {

void PumpGameServer() { BX::Network::SkynetClientManager::Instance()->BXUpdate(); }

void TickChat() { BX::Chat::ChatManager::GetInstance()->OnUpdate(); }

void ChatPaused(bool pause) { BX::Chat::ChatManager::GetInstance()->OnGamePaused(pause); }

engine::Routine ShrinkPools(int percentage) { return BX::PoolManager::Instance()->CoroutineShrinkPool(percentage); }

}  // namespace varnelo::detail
