/*
 * Forwards advert requests to static Java methods and brings the SDK's events back to script
 * functions. The constructor ties each message name to its handler, so events can be routed from
 * construction on, before any advert call is made. The three requests share one class object,
 * which whichever runs first creates.
 */
#include "net/sdk/OpenADManager.h"

#include "platform/android/SdkActivities.h"

OpenADManager::OpenADManager() {
    OnMessage("OnAdLoadError", [this](const std::string& m) { OnAdLoadError(m); });
    OnMessage("OnAdVideoCached", [this](const std::string& m) { OnAdVideoCached(m); });
    OnMessage("OnAdShow", [this](const std::string& m) { OnAdShow(m); });
    OnMessage("OnAdVideoBarClick", [this](const std::string& m) { OnAdVideoBarClick(m); });
    OnMessage("OnAdClose", [this](const std::string& m) { OnAdClose(m); });
    OnMessage("OnAdVideoComplete", [this](const std::string& m) { OnAdVideoComplete(m); });
    OnMessage("OnAdVideoError", [this](const std::string& m) { OnAdVideoError(m); });
    OnMessage("OnAdRewardVerify", [this](const std::string& m) { OnAdRewardVerify(m); });
    OnMessage("OnAdSkippedVideo", [this](const std::string& m) { OnAdSkippedVideo(m); });
}

android::JavaClass& OpenADManager::OpenAD() {
    // If the construction throws, the optional stays empty and the next call tries again.
    if (!m_OpenAD) m_OpenAD.emplace(android::kAdvertSdkClass);
    return *m_OpenAD;
}

void OpenADManager::InitAd(const std::string& appID) { OpenAD().CallStatic("initAD", {appID}); }

void OpenADManager::LoadAd(const std::string& adID, const std::string& index) { OpenAD().CallStatic("loadAD", {adID, index}); }

void OpenADManager::ShowAd(const std::string& adID, const std::string& index) { OpenAD().CallStatic("showAD", {adID, index}); }
