/*
 * Defines two activity classes whose static methods do nothing, return a static field, or answer
 * with an engine message. The fields are read again at each call, so a test can change an answer
 * after the install by setting the field. Automatic answers and SendSdkAnswer reach the same host
 * object, so the game side receives both in the same way.
 */
#include "platform/android/SdkActivities.h"

#include "platform/android/ClassDef.h"
#include "platform/android/Runtime.h"

namespace android {
namespace {

constexpr const char* kHost = "SingletonManagers";

// The flag is looked up under the class name carried by the call, so each SDK class is switched on
// separately. A null or non-boolean value counts as false: an int 1 does not turn answers on.
bool AutoAnswer(Call& c) {
    const Value v = c.runtime.Static(c.className, "autoAnswer");
    return v.AsBool() && *v.AsBool();
}

// A void method that answers `method` with the text made by `text` when auto-answering.
Method Answering(const char* method, std::function<std::string(Call&)> text) {
    // The message goes out before the method returns its null result. The name is kept as a bare
    // pointer, so pass a literal or other text that outlives the installed method.
    return [method, text = std::move(text)](Call& c) {
        if (AutoAnswer(c)) c.runtime.SendMessage(kHost, method, text(c));
        return Value();
    };
}

Method Void() {
    return [](Call&) { return Value(); };
}

Method StaticField(const char* field) {
    return [field](Call& c) { return c.runtime.Static(c.className, field); };
}

}  // namespace

void InstallSdkActivities(Runtime& runtime) {
    runtime.Define(ClassDef(kPublishingSdkClass, "android.app.Activity")
                       .Static("autoAnswer", false)
                       .Static("sdkReady", true)
                       .Static("writeStoragePermission", int32_t{1})
                       .Static("rotationLocked", int32_t{0})
                       .StaticMethod("initQDSDK", Answering("OnQDSDKInitSuccess", [](Call&) { return std::string("init-ok"); }))
                       .StaticMethod("loginQDSDK",
                                     Answering("OnQDSDKLoginSuccess", [](Call&) { return std::string(kAutoLoginAnswer); }))
                       .StaticMethod("submitServerAndRole", Void())
                       .StaticMethod("purchase", Answering("OnQDSDKPaySuccess", [](Call& c) { return c.StringArg(0); }))
                       .StaticMethod("gameExit", Void())
                       .StaticMethod("MakeToast", Void())
                       .StaticMethod("isSDKReady", StaticField("sdkReady"))
                       .StaticMethod("hasPermissionWriteStorage", StaticField("writeStoragePermission"))
                       .StaticMethod("isRotationLocked", StaticField("rotationLocked")));

    runtime.Define(ClassDef(kAdvertSdkClass, "android.app.Activity")
                       .Static("autoAnswer", false)
                       .StaticMethod("initAD", Void())
                       .StaticMethod("loadAD", Answering("OnAdVideoCached", [](Call& c) { return c.StringArg(0); }))
                       .StaticMethod("showAD", [](Call& c) {
                           if (AutoAnswer(c)) {
                               // Completion and reward are reported before the close, in list
                               // order, all from within the showAD call.
                               const std::string id = c.StringArg(0);
                               for (const char* event : {"OnAdShow", "OnAdVideoComplete", "OnAdRewardVerify", "OnAdClose"})
                                   c.runtime.SendMessage(kHost, event, id);
                           }
                           return Value();
                       }));
}

void SendSdkAnswer(Runtime& runtime, const std::string& method, const std::string& text) {
    runtime.SendMessage(kHost, method, text);
}

}  // namespace android
