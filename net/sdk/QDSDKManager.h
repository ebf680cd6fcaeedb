#pragma once
// QDSDKManager: the bridge to the publishing SDK (start, login, role report, purchase,
// exit, toast and three queries), whose entry points are static methods of the SDK's
// activity class on the Android side (android::kPublishingSdkClass). It also opens the
// share menu of the social-sharing SDK and reports its result.
//
// A component singleton on "SingletonManagers": the Android side answers with engine
// messages named after the operations below (one text each), so the bridge must exist
// (its Instance used) before an answer arrives, or the answer finds no receiver and is
// lost. Main thread only. Android-side failures (android::JavaException) reach the
// caller; an answer whose script function is not set is dropped silently.
#include <optional>
#include <string>
#include <vector>

#include "foundation/singleton/SingletonManager.h"
#include "foundation/text/NullableText.h"
#include "platform/android/JavaClass.h"
#include "platform/script/ScriptFunction.h"
#include "platform/sdk/SocialShare.h"

class QDSDKManager : public BX::SingletonManager<QDSDKManager> {
public:
    static constexpr char s_FieldSplit = ',';

    engine::Handle<sdk::share::ShareMenu> shareComponent;            // null before InitShare
    engine::Handle<sdk::share::SharePrivacyConsent> privacyComponent;
    // The menu's five targets, in this order.
    std::vector<sdk::share::PlatformType> sharePlatformTypeArray = DefaultSharePlatforms();

    BX::ScriptFunctionRef mQDInitLoginSuccessCallback;
    BX::ScriptFunctionRef mQDInitLoginFailedCallback;
    BX::ScriptFunctionRef mQDSDKLoginSuccessCallback;
    BX::ScriptFunctionRef mQDSDKLoginFailedCallback;
    BX::ScriptFunctionRef mQDSDKPurchaseSuccessCallback;
    BX::ScriptFunctionRef mQDSDKPurchaseFailedCallback;
    BX::ScriptFunctionRef mQDSDKShareSuccessCallback;
    BX::ScriptFunctionRef mQDSDKShareFailedCallback;
    BX::ScriptFunctionRef mOnBackKeyDownCallback;

    QDSDKManager();

    // The publishing SDK's activity class, found on first use and held from then on.
    android::JavaClass& QDSDK();

    // ---- calls from the scripts ----
    void InitSDK();
    void Login();
    void SubmitServerAndRole(const std::string& serverID, const std::string& serverName, const std::string& roleID,
                             const std::string& roleName, const std::string& roleLevel, const std::string& roleCreateTime,
                             const std::string& cpUID);
    void Purchase(const std::string& CpOrderId, const std::string& GoodsId, const std::string& GoodsName,
                  const std::string& GoodsDesc, int32_t OrderAmount, const std::string& UnitName, int32_t GoodsNum,
                  int32_t GoinNum, const std::string& CpExtra);
    void exitGame();
    void showToast(const std::string& str);
    bool IsSDKReady();
    int32_t HasPermissionWriteStorage();
    int32_t IsRotationLocked();
    void DisplayUserService() {}
    void OnDeviceOrientationChange(int /*orientation*/) {}
    void RemoveDeviceOrientationObserver() {}
    void RegisterDeviceOrientationHandler() {}

    // Takes the share configuration object "/ShareConf/<channel>" (the configuration's
    // channel name for a nil or empty sub-channel): keeps it across scene loads, makes
    // OnShareResultHandler its sharing component's result handler, reports the privacy
    // policy granted and sets the five targets. Without that object (or its components)
    // the call fails with std::runtime_error.
    void InitShare(BX::Text::NullableText subChannel);
    // Shows the share menu with an image content at (x, y); nothing before InitShare.
    void ShowPlatformList(const std::string& text, const std::string& title, const std::string& imagePath,
                          const std::string& comment, int32_t x, int32_t y);
    // The sharing SDK's result: state 1 success, 2 failure, 3 cancel (logged only).
    void OnShareResultHandler(int reqID, sdk::share::ResponseState state, sdk::share::PlatformType type,
                              const sdk::share::ResultTable& result);

    // ---- setters (each replaces the earlier function) ----
    void SetQDInitSDKSuccessCallback(BX::ScriptFunctionRef f) { mQDInitLoginSuccessCallback = std::move(f); }
    void SetQDKInitSDKFailedCallback(BX::ScriptFunctionRef f) { mQDInitLoginFailedCallback = std::move(f); }
    void SetQDLoginSuccessCallback(BX::ScriptFunctionRef f) { mQDSDKLoginSuccessCallback = std::move(f); }
    void SetQDLoginFailedCallback(BX::ScriptFunctionRef f) { mQDSDKLoginFailedCallback = std::move(f); }
    void SetQDPurchaseSuccessCallback(BX::ScriptFunctionRef f) { mQDSDKPurchaseSuccessCallback = std::move(f); }
    void SetQDPurchaseFailedCallback(BX::ScriptFunctionRef f) { mQDSDKPurchaseFailedCallback = std::move(f); }
    void SetOnQDSDKShareSuccess(BX::ScriptFunctionRef f) { mQDSDKShareSuccessCallback = std::move(f); }
    void SetOnQDSDKShareFailed(BX::ScriptFunctionRef f) { mQDSDKShareFailedCallback = std::move(f); }
    void SetOnBackKeyDownCallback(BX::ScriptFunctionRef f) { mOnBackKeyDownCallback = std::move(f); }

    // ---- answers of the Android side (engine messages; not visible to scripts) ----
    void OnQDSDKInitSuccess(const std::string& message);
    void OnQDSDKInitFailed(const std::string& message);
    // Splits the message at every ',' and calls the login-success function with the
    // first four parts (a part the message lacks is nil; parts after the fourth are not
    // passed), then starts the crash-report service, with or without a function.
    void OnQDSDKLoginSuccess(const std::string& message);
    void OnQDSDKLoginFailed(const std::string& message);
    void OnQDSDKPaySuccess(const std::string& message);
    void OnQDSDKPayFailed(const std::string& message);
    void OnQDSDKShareSuccess(const std::string& message);
    void OnQDSDKShareFailed(const std::string& message);
    void OnBackKeyDown(const std::string& message);

    static std::vector<sdk::share::PlatformType> DefaultSharePlatforms();

private:
    std::optional<android::JavaClass> m_QDSDK;
};
