/*
 * Passes destruction, quit, pause and the per-frame pump on to SkynetClientManager's instance; on
 * destruction and quit the singleton base does its own part first, then the manager is told.
 */
#include "net/connection/SkynetManagerWrapper.h"

#include "net/connection/SkynetClientManager.h"

namespace BX::Network {

void SkynetManagerWrapper::BXUpdate() { SkynetClientManager::Instance()->BXUpdate(); }

void SkynetManagerWrapper::OnDestroy() {
    SingletonManager<SkynetManagerWrapper>::OnDestroy();
    SkynetClientManager::Instance()->OnDestroy();
}

void SkynetManagerWrapper::OnApplicationQuit() {
    SingletonManager<SkynetManagerWrapper>::OnApplicationQuit();
    SkynetClientManager::Instance()->OnApplicationQuit();
}

void SkynetManagerWrapper::OnApplicationPause(bool vPause) { SkynetClientManager::Instance()->OnApplicationPause(vPause); }

}  // namespace BX::Network
