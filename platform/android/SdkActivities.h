#pragma once
// The Android-side activity classes of the publishing SDK and of the advert SDK, as the
// game's bridges (QDSDKManager, OpenADManager) call them: static methods only. The
// runtime records every call with its arguments, so the stand-in keeps no state of its
// own; its answers are engine messages of one text to "SingletonManagers", sent when a
// test chooses (SendSdkAnswer), or at once from the call when the class's static field
// "autoAnswer" is true (what a headless run of the client uses).
//
// Installed into every fresh Runtime with the standard classes.
#include <string>
#include <string_view>

namespace android {

class Runtime;

// The publishing SDK's activity. Static methods and their default results:
//   initQDSDK(), loginQDSDK(), gameExit(), MakeToast(text)           → void
//   submitServerAndRole(7 texts)                                      → void
//   purchase(cpOrderId, goodsId, goodsName, goodsDesc, int orderAmount,
//            unitName, int goodsNum, int coinNum, cpExtra)            → void
//   isSDKReady()                → the static "sdkReady" (bool, default true)
//   hasPermissionWriteStorage() → the static "writeStoragePermission" (int, default 1)
//   isRotationLocked()          → the static "rotationLocked" (int, default 0)
// With "autoAnswer": initQDSDK answers OnQDSDKInitSuccess "init-ok", loginQDSDK answers
// OnQDSDKLoginSuccess with kAutoLoginAnswer, purchase answers OnQDSDKPaySuccess with the
// order id.
inline constexpr const char* kPublishingSdkClass = "com.bx.shop.sdk.QDSDKActivity";

// The advert SDK's activity: initAD(appId), loadAD(adId, index), showAD(adId, index),
// all void. With "autoAnswer": loadAD answers OnAdVideoCached, showAD answers OnAdShow,
// OnAdVideoComplete, OnAdRewardVerify and OnAdClose, each with the advert id.
inline constexpr const char* kAdvertSdkClass = "com.bx.shop.sdk.OpenADActivity";

// The login answer of an automatic login: four comma-separated parts.
inline constexpr const char* kAutoLoginAnswer = "standin-uid,standin-token,standin-name,standin-channel";

void InstallSdkActivities(Runtime& runtime);

// An SDK answer as the Android side sends it: the message `method` with one text to the
// shared host object "SingletonManagers".
void SendSdkAnswer(Runtime& runtime, const std::string& method, const std::string& text);

}  // namespace android
