#pragma once
// SkynetManagerWrapper: the component singleton that forwards the engine's destruction,
// quit and pause notifications to the game-server connection manager. It exists only once
// the scripts have read its Instance; no native code makes it.
#include "foundation/singleton/SingletonManager.h"

namespace BX::Network {

class SkynetManagerWrapper : public SingletonManager<SkynetManagerWrapper> {
public:
    // SkynetClientManager::Instance()->BXUpdate(). A script that calls it besides the boot
    // component's pump makes the pump run twice in that frame (each run delivers only
    // what is pending).
    void BXUpdate();

protected:
    void OnDestroy() override;
    void OnApplicationQuit() override;
    void OnApplicationPause(bool vPause) override;
};

}  // namespace BX::Network
