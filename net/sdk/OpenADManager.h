#pragma once
// OpenADManager: the bridge to the advert SDK (start, load, show), whose entry points are
// static methods of the SDK's activity class on the Android side
// (android::kAdvertSdkClass). Nine advert events come back as engine messages to
// "SingletonManagers", each with one text, which the bridge hands to the script function
// of that event (dropped when none is set). The bridge must exist (its Instance used)
// before an event arrives, or the event is lost. Main thread only; Android-side failures
// reach the caller.
#include <optional>
#include <string>

#include "foundation/singleton/SingletonManager.h"
#include "platform/android/JavaClass.h"
#include "platform/script/ScriptFunction.h"

class OpenADManager : public BX::SingletonManager<OpenADManager> {
public:
    BX::ScriptFunctionRef mAdLoadErrorCallback;
    BX::ScriptFunctionRef mAdVideoCachedCallback;
    BX::ScriptFunctionRef mAdShowCallback;
    BX::ScriptFunctionRef mAdVideoBarClickCallback;
    BX::ScriptFunctionRef mAdCloseCallback;
    BX::ScriptFunctionRef mAdVideoCompleteCallback;
    BX::ScriptFunctionRef mAdVideoErrorCallback;
    BX::ScriptFunctionRef mAdRewardVerifyCallback;
    BX::ScriptFunctionRef mAdSkippedVideoCallback;

    OpenADManager();

    // The advert SDK's activity class, found on first use and held from then on.
    android::JavaClass& OpenAD();

    void InitAd(const std::string& appID);
    void LoadAd(const std::string& adID, const std::string& index);
    void ShowAd(const std::string& adID, const std::string& index);

    void SetAdLoadErrorCallback(BX::ScriptFunctionRef f) { mAdLoadErrorCallback = std::move(f); }
    void SetAdVideoCachedCallback(BX::ScriptFunctionRef f) { mAdVideoCachedCallback = std::move(f); }
    void SetAdShowCallback(BX::ScriptFunctionRef f) { mAdShowCallback = std::move(f); }
    void SetAdVideoBarClickCallback(BX::ScriptFunctionRef f) { mAdVideoBarClickCallback = std::move(f); }
    void SetAdCloseCallback(BX::ScriptFunctionRef f) { mAdCloseCallback = std::move(f); }
    void SetAdVideoCompleteCallback(BX::ScriptFunctionRef f) { mAdVideoCompleteCallback = std::move(f); }
    void SetAdVideoErrorCallback(BX::ScriptFunctionRef f) { mAdVideoErrorCallback = std::move(f); }
    void SetAdRewardVerifyCallback(BX::ScriptFunctionRef f) { mAdRewardVerifyCallback = std::move(f); }
    void SetAdSkippedVideoCallback(BX::ScriptFunctionRef f) { mAdSkippedVideoCallback = std::move(f); }

    // ---- advert events (engine messages; not visible to scripts) ----
    void OnAdLoadError(const std::string& message) { BX::CallScript(mAdLoadErrorCallback, message); }
    void OnAdVideoCached(const std::string& message) { BX::CallScript(mAdVideoCachedCallback, message); }
    void OnAdShow(const std::string& message) { BX::CallScript(mAdShowCallback, message); }
    void OnAdVideoBarClick(const std::string& message) { BX::CallScript(mAdVideoBarClickCallback, message); }
    void OnAdClose(const std::string& message) { BX::CallScript(mAdCloseCallback, message); }
    void OnAdVideoComplete(const std::string& message) { BX::CallScript(mAdVideoCompleteCallback, message); }
    void OnAdVideoError(const std::string& message) { BX::CallScript(mAdVideoErrorCallback, message); }
    void OnAdRewardVerify(const std::string& message) { BX::CallScript(mAdRewardVerifyCallback, message); }
    void OnAdSkippedVideo(const std::string& message) { BX::CallScript(mAdSkippedVideoCallback, message); }

    // Empty; nothing calls it.
    static void callbackmethod(bool /*success*/, const std::string& /*message*/) {}

private:
    std::optional<android::JavaClass> m_OpenAD;
};
