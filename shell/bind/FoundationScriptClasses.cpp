// The foundation runtime's classes as scripts see them (its entries of BindCustom's list).
#include <optional>
#include <string>

#include "foundation/config/GameConfig.h"
#include "foundation/extensions/BXAnimatorExtension.h"
#include "foundation/extensions/BXTransformExtension.h"
#include "foundation/framedriver/BXBehaviour.h"
#include "foundation/framedriver/YieldHelper.h"
#include "foundation/performance/PerformanceManager.h"
#include "foundation/performance/PerformanceMonitor.h"
#include "foundation/performance/StatisticResult.h"
#include "foundation/platform/PlatformUtil.h"
#include "foundation/text/BXStringExtension.h"
#include "foundation/time/TimeUtil.h"
#include "foundation/timers/TimerManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/AssetBundle.h"
#include "platform/lua/ClassBuilder.h"
#include "shell/bind/SubsystemScriptClasses.h"

namespace BX::Shell {
namespace {

using lua::ClassBuilder;
using lua::LuaState;

// A script text that may be nil, as the string helpers take it.
BXStringExtension::Text TextOf(const std::optional<std::string>& s) {
    // Keeps nil and empty text apart: nil becomes a Text made from nullptr, while "" still becomes
    // a Text made from a string. The callers hold the optional as a by-value parameter, so its
    // string lives until the helper called with the Text has returned. Keep to that pattern, and
    // don't store the Text beyond the call.
    return s ? BXStringExtension::Text(*s) : BXStringExtension::Text(nullptr);
}

// HasParameter is registered under one name in two forms, with two and with three arguments, and
// each form gets its own lambda because the address of an overloaded name doesn't say which
// overload is meant. The other helpers are passed as plain function pointers, so their script
// arguments follow the C++ parameter lists directly.
void RegisterAnimatorExtension(LuaState& s) {
    using E = BXAnimatorExtension;
    ClassBuilder<E>(s, "BXAnimatorExtension")
        .Static("HasParameter", [](engine::Animator* a, int hash) { return E::HasParameter(a, hash); })
        .Static("HasParameter",
                [](engine::Animator* a, int hash, int type) {
                    // Scripts pass the parameter type as a plain number. The cast doesn't check
                    // it, so the number has to be the value of one of the engine's enumerators.
                    return E::HasParameter(a, hash, static_cast<engine::AnimatorControllerParameterType>(type));
                })
        .Static("GetEntryClipNameHash", &E::GetEntryClipNameHash)
        .Static("GetLogicalAnimatorStateInfo", &E::GetLogicalAnimatorStateInfo)
        .Static("ClearData", &E::ClearData);
}

// The helpers take BXStringExtension::Text, so each lambda receives optional strings and converts
// them with TextOf. That lets a script pass nil for either argument and leaves the helper to
// decide what nil means. The argument order is kept: the text examined comes first, and the
// ending, beginning or folder comes second.
void RegisterStringExtension(LuaState& s) {
    using E = BXStringExtension;
    using T = std::optional<std::string>;
    ClassBuilder<E>(s, "BXStringExtension")
        .Static("GetTime33HashCode", [](T a) { return E::GetTime33HashCode(TextOf(a)); })
        .Static("BXEndsWith", [](T a, T b) { return E::BXEndsWith(TextOf(a), TextOf(b)); })
        .Static("BXStartsWith", [](T a, T b) { return E::BXStartsWith(TextOf(a), TextOf(b)); })
        .Static("BXIsInFolder", [](T a, T b) { return E::BXIsInFolder(TextOf(a), TextOf(b)); });
}

// Nearly every helper is registered by its address, so changing a parameter list in
// BXTransformExtension also changes what scripts must pass. A function pointer carries no default
// arguments, so a default declared in C++ doesn't reach scripts this way. The names are strings
// and aren't tied to the functions by the compiler: renaming a helper leaves the script name as it
// is, and a new helper stays invisible to scripts until it gets a line here.
void RegisterTransformExtension(LuaState& s) {
    using E = BXTransformExtension;
    ClassBuilder<E>(s, "BXTransformExtension")
        .Static("SetX", &E::SetX)
        .Static("SetY", &E::SetY)
        .Static("SetZ", &E::SetZ)
        .Static("SetXY", &E::SetXY)
        .Static("SetXYZ", &E::SetXYZ)
        .Static("AddX", &E::AddX)
        .Static("AddY", &E::AddY)
        .Static("SetLocalX", &E::SetLocalX)
        .Static("SetLocalY", &E::SetLocalY)
        .Static("SetLocalXY", &E::SetLocalXY)
        .Static("SetLocalXYZ", &E::SetLocalXYZ)
        .Static("SetLocalXYZZero", &E::SetLocalXYZZero)
        .Static("SetLocalEulerAngleZ", &E::SetLocalEulerAngleZ)
        .Static("SetXZ", &E::SetXZ)
        .Static("SetAnotherXYZ", &E::SetAnotherXYZ)
        .Static("AddZ", &E::AddZ)
        .Static("SetLocalZ", &E::SetLocalZ)
        .Static("SetLocalXZ", &E::SetLocalXZ)
        .Static("AddLocalX", &E::AddLocalX)
        .Static("AddLocalY", &E::AddLocalY)
        .Static("AddLocalZ", &E::AddLocalZ)
        .Static("AddLocalXZ", &E::AddLocalXZ)
        .Static("SetLocalEulerAngleX", &E::SetLocalEulerAngleX)
        .Static("SetLocalEulerAngleY", &E::SetLocalEulerAngleY)
        .Static("SetLocalEulerAngleXYZ", &E::SetLocalEulerAngleXYZ)
        .Static("AddLocalEulerAngleX", &E::AddLocalEulerAngleX)
        .Static("AddLocalEulerAngleY", &E::AddLocalEulerAngleY)
        .Static("AddLocalEulerAngleZ", &E::AddLocalEulerAngleZ)
        .Static("SetRotation", &E::SetRotation)
        .Static("SetLocalRotation", &E::SetLocalRotation)
        .Static("SetLocalRotationIdentity", &E::SetLocalRotationIdentity)
        .Static("SetLocalScaleX", &E::SetLocalScaleX)
        .Static("SetLocalScaleY", &E::SetLocalScaleY)
        .Static("SetLocalScaleZ", &E::SetLocalScaleZ)
        .Static("SetLocalScaleXYZ", &E::SetLocalScaleXYZ)
        .Static("SetLocalScaleAll", &E::SetLocalScaleAll)
        .Static("SetLocalScaleOne", &E::SetLocalScaleOne)
        .Static("GetPath", &E::GetPath)
        .Static("SetActive", &E::SetActive)
        .Static("GetActiveChildCount", &E::GetActiveChildCount)
        .Static("IndexInParent", &E::IndexInParent)
        .Static("SetActiveInChildren", &E::SetActiveInChildren)
        .Static("DestroyChildren", &E::DestroyChildren)
        // Any component matches: the first component of the first object of that name.
        .Static("GetComponentInChildrenWithName",
                [](engine::Transform* t, const std::string& name, bool includeInactive) {
                    // A template has no single address to register, so the lambda picks one
                    // instantiation. The component type is therefore fixed at compile time and a
                    // script can't choose it; the script passes only the transform, the name and
                    // the includeInactive flag.
                    return E::GetComponentInChildrenWithName<engine::Component>(t, name, includeInactive);
                })
        .Static("SetParentAndAlign", &E::SetParentAndAlign)
        .Static("ResetTransform", &E::ResetTransform);
}

// The properties have getters and no setters, so a script can look at a timer but changes it
// through the calls of BX.TimerManager, such as ChangeLoopTime and RemoveTimer. Each lambda
// returns by value, so what a script reads is a copy taken at that moment and doesn't follow the
// timer afterwards. No constructor is registered either, so scripts don't create this type
// themselves.
void RegisterTimerData(LuaState& s) {
    ClassBuilder<TimerData>(s, "BX.TimerData")
        .Property("id", [](TimerData& t) { return t.id; })
        .Property("loop", [](TimerData& t) { return t.loop; })
        .Property("loopGap", [](TimerData& t) { return t.loopGap; })
        .Property("expireTime", [](TimerData& t) { return t.expireTime; })
        .Property("unscaled", [](TimerData& t) { return t.unscaled; })
        .Property("isToBeRemoved", [](TimerData& t) { return t.isToBeRemoved; });
}

// Script callbacks get the timer's id; the data a script passes stays on its side.
void RegisterTimerManager(LuaState& s) {
    using M = TimerManager;
    // Turns a script function into the callback form the timers expect. The inner lambda captures
    // f by value, so the callback holds its own reference to the script function after the
    // registering call has returned. The data argument is unnamed and ignored, so AddTimer(2, f)
    // ends in f() with no arguments.
    auto call = [](BX::ScriptFunctionRef f) {
        return [f](const std::any&) { CallScript(f); };
    };
    // The counterpart of call for timers with data. It captures only the script function; the data
    // travels separately through the timer and comes back as the std::any argument. AddTimer(2, f,
    // d) therefore ends in f(d).
    auto withData = [](BX::ScriptFunctionRef f) {
        return [f](const std::any& data) {
            // The pointer form of any_cast yields null when the type differs, where the reference
            // form would throw. The match is exact: the any must hold a BX::ScriptValue, so
            // changing the type handed to the Add functions below would make the callback run
            // without its data.
            const auto* v = std::any_cast<BX::ScriptValue>(&data);
            // The test asks whether a ScriptValue was found, not what it contains. A ScriptValue
            // that holds nil would still be passed on as an argument.
            v ? CallScript(f, *v) : CallScript(f);
        };
    };
    // The lambdas copy call and withData into themselves because scripts invoke them long after
    // this function has returned; capturing by reference would leave them pointing at dead locals.
    // Each of the four Add names is registered twice, first with a time and a function, then with
    // a data value as well. Instance is given as a function, not as a stored pointer, which
    // matters because DestroyInstance is open to scripts too.
    ClassBuilder<M>(s, "BX.TimerManager")
        .LongLived()
        .StaticProperty("Instance", [] { return M::Instance(); })
        .Method("AddTimer", [call](M& m, float delay, BX::ScriptFunctionRef f) { return m.AddTimer(delay, call(f)); })
        .Method("AddUnscaledTimer",
                [call](M& m, float delay, BX::ScriptFunctionRef f) { return m.AddUnscaledTimer(delay, call(f)); })
        .Method("AddLoopTimer", [call](M& m, float gap, BX::ScriptFunctionRef f) { return m.AddLoopTimer(gap, call(f)); })
        .Method("AddUnscaledLoopTimer",
                [call](M& m, float gap, BX::ScriptFunctionRef f) { return m.AddUnscaledLoopTimer(gap, call(f)); })
        // The three-argument forms hand the script's data back to its callback.
        .Method("AddTimer", [withData](M& m, float delay, BX::ScriptFunctionRef f, const BX::ScriptValue& d) {
            // Here d goes to the timer as its own argument, and withData(f) knows nothing of it
            // until the timer calls back. The script's order is delay, function, data.
            return m.AddTimer(delay, withData(f), d);
        })
        .Method("AddUnscaledTimer", [withData](M& m, float delay, BX::ScriptFunctionRef f, const BX::ScriptValue& d) {
            return m.AddUnscaledTimer(delay, withData(f), d);
        })
        .Method("AddLoopTimer", [withData](M& m, float gap, BX::ScriptFunctionRef f, const BX::ScriptValue& d) {
            // For the loop forms the first number is the gap between runs, not a single delay; the
            // wrapping of the function and its data is the same.
            return m.AddLoopTimer(gap, withData(f), d);
        })
        .Method("AddUnscaledLoopTimer", [withData](M& m, float gap, BX::ScriptFunctionRef f, const BX::ScriptValue& d) {
            return m.AddUnscaledLoopTimer(gap, withData(f), d);
        })
        .Method("BXUpdate", &M::BXUpdate)
        .Method("GetTimer", &M::GetTimer)
        .Property("timeNow", [](M& m) { return m.timeNow; })
        .Property("unscaledTimeNow", [](M& m) { return m.unscaledTimeNow; })
        .Static("DestroyInstance", [] { M::DestroyInstance(); })
        .Method("ChangeLoopTime", &M::ChangeLoopTime)
        .Method("TriggerNow", &M::TriggerNow)
        .Method("RemoveTimer", &M::RemoveTimer)
        .Method("Clear", &M::Clear);
}

// The parameterless constructor lets a script make its own result object, which TimerData doesn't
// allow. The properties are bound straight to the class's members, with no conversion in between,
// so a change to a member's type changes what scripts see.
void RegisterStatisticResult(LuaState& s) {
    ClassBuilder<StatisticResult>(s, "BX.StatisticResult")
        .Constructor<>()
        .Property("intervalTime", &StatisticResult::intervalTime)
        .Property("avgFPS", &StatisticResult::avgFPS)
        .Property("shutter", &StatisticResult::shutter)
        .Property("avgCPU", &StatisticResult::avgCPU)
        .Property("avgMem", &StatisticResult::avgMem)
        .Property("peakMem", &StatisticResult::peakMem)
        .Property("shutterTime", &StatisticResult::shutterTime)
        .Method("clearValue", &StatisticResult::clearValue);
}

// DeviceRealQuality is turned into an int, so scripts compare it with numbers and depend on the
// order of the C++ enumerators. EnablePowerSaveMode is given a second function for writing, so an
// assignment from a script runs SetEnablePowerSaveMode and whatever that does, instead of setting
// a field.
void RegisterPerformanceManager(LuaState& s) {
    ClassBuilder<PerformanceManager>(s, "BX.PerformanceManager")
        .LongLived()
        .StaticProperty("Instance", [] { return PerformanceManager::Instance(); })
        .Method("Start", &PerformanceManager::Start)
        .Method("OnDisable", &PerformanceManager::OnDisable)
        .Method("IsBusy", &PerformanceManager::IsBusy)
        .Method("getStatisticResult", &PerformanceManager::getStatisticResult)
        .Property("CpuUsage", &PerformanceManager::CpuUsage)
        .Property("DeviceRealQuality", [](PerformanceManager& p) { return static_cast<int>(p.DeviceRealQuality()); })
        .Property("LastInputTime", [](PerformanceManager& p) { return p.LastInputTime(); })
        .Property("EnablePowerSaveMode", [](PerformanceManager& p) { return p.EnablePowerSaveMode(); },
                  [](PerformanceManager& p, bool on) { p.SetEnablePowerSaveMode(on); });
}

// Declared with engine::Component as its base, unlike the timer and performance managers, which
// are marked LongLived. Instance and DestroyInstance are both wrapped in lambdas without
// parameters, so a script passes them nothing and gets no result from the destroy call.
void RegisterPerformanceMonitor(LuaState& s) {
    using M = PerformanceMonitor;
    ClassBuilder<M>(s, "BX.PerformanceMonitor")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return M::Instance(); })
        .Method("SetCodeName", &M::SetCodeName)
        .Method("SetVersion", &M::SetVersion)
        .Method("SetChannel", &M::SetChannel)
        .Method("SetIdentify", &M::SetIdentify)
        .Method("SetURL", &M::SetURL)
        .Static("DestroyInstance", [] { M::DestroyInstance(); })
        .Property("FPS", &M::FPS);
}

void RegisterTimeUtil(LuaState& s) {
    // The cast fixes the result as a signed 64-bit integer whatever type the C++ function returns.
    // Width matters for milliseconds: a signed 32-bit count ends at 2,147,483,647, which is
    // reached after about 24.8 days.
    ClassBuilder<Util::TimeUtil>(s, "BX.Util.TimeUtil")
        .Static("GetMilliseconds", [] { return static_cast<int64_t>(Util::TimeUtil::GetMilliseconds()); });
}

// The Android and iOS functions are registered without any platform condition, so PlatformUtil has
// to define all of them on each platform this is built for. GetBatteryState reaches scripts as an
// int. isBogus takes the shared texture and passes on its raw pointer, which is valid for the call
// because the caller's shared_ptr still holds it; an empty shared_ptr arrives there as null.
// NativeShareKey is copied into a std::string for the script.
void RegisterPlatformUtil(LuaState& s) {
    using P = Util::Platform::PlatformUtil;
    ClassBuilder<P>(s, "BX.Util.Platform.PlatformUtil")
        .Base<engine::Component>()
        .Static("AndroidGetDeviceVersion", &P::AndroidGetDeviceVersion)
        .Static("AndroidGetDeviceName", &P::AndroidGetDeviceName)
        .Static("GetStatusBarHeight", &P::GetStatusBarHeight)
        .Static("Vibrate", &P::Vibrate)
        .Static("SetScreenBrightness", &P::SetScreenBrightness)
        .Static("GetSystemBrightness", &P::GetSystemBrightness)
        .Static("GetBatteryLevel", &P::GetBatteryLevel)
        .Static("GetBatteryState", [] { return static_cast<int>(P::GetBatteryState()); })
        .Static("CopyToClipboard", &P::CopyToClipboard)
        .Static("AndroidCheckSystemWritePermission", &P::AndroidCheckSystemWritePermission)
        .Static("CopyFile", &P::CopyFile)
        .Static("CopyFileFromStreamingAssets", &P::CopyFileFromStreamingAssets)
        .Static("UnzipFile", &P::UnzipFile)
        .Static("UnzipFileFromStreamingAssets", &P::UnzipFileFromStreamingAssets)
        .Static("ZipFile", &P::ZipFile)
        .Static("isBogus", [](const std::shared_ptr<engine::Texture2D>& t) { return P::isBogus(t.get()); })
        .Static("OneKeyJoinQQGroup", &P::OneKeyJoinQQGroup)
        .Static("Share", &P::Share)
        .Static("MakeToast", &P::MakeToast)
        .Static("iOSNativeReview", &P::iOSNativeReview)
        .Static("iOSForceToSpeaker", &P::iOSForceToSpeaker)
        .Static("iOSSaveToAlbum", &P::iOSSaveToAlbum)
        .Static("InitNotifications", &P::InitNotifications)
        .Static("RegisterNotification", &P::RegisterNotification)
        .Static("RegisterNotificationWithEpoch", &P::RegisterNotificationWithEpoch)
        .Static("RegisterNotificationInSeconds", &P::RegisterNotificationInSeconds)
        .Static("ClearAllNotification", &P::ClearAllNotification)
        .StaticProperty("NativeShareKey", [] { return std::string(P::NativeShareKey); });
}

// All three properties are read-only. A lambda with a deduced return type drops references, so a
// script gets a value even if an accessor returns a reference into the behaviour.
void RegisterBehaviour(LuaState& s) {
    using B = FrameDriver::BXBehaviour;
    ClassBuilder<B>(s, "BX.FrameDriver.BXBehaviour")
        .Base<engine::Component>()
        .Property("CachedSceneObject", [](B& b) { return b.CachedSceneObject(); })
        .Property("CachedTransform", [](B& b) { return b.CachedTransform(); })
        .Property("CachedName", [](B& b) { return b.CachedName(); });
}

// WaitForEndOfFrame is a function in C++ but a property for scripts, so they read it without
// parentheses, whereas SecondsKey and Clear are called.
void RegisterYieldHelper(LuaState& s) {
    ClassBuilder<Yield::YieldHelper>(s, "BX.Yield.YieldHelper")
        .Static("SecondsKey", &Yield::YieldHelper::SecondsKey)
        .StaticProperty("WaitForEndOfFrame", [] { return Yield::YieldHelper::WaitForEndOfFrame(); })
        .Static("Clear", &Yield::YieldHelper::Clear);
}

// The settings are read-only for scripts, and their getters ask GameConfig when they run instead
// of capturing a value during registration, so a read after Load can see what Load changed. None
// of these lambdas calls Load itself. UpdateURL is optional in C++; value_or gives scripts a
// string in place of nil when it has no value. ConfigFile and ConfigPath are constants copied into
// strings.
void RegisterGameConfig(LuaState& s) {
    using C = Conf::GameConfig;
    ClassBuilder<C>(s, "BX.Conf.GameConfig")
        .Static("Load", &C::Load)
        .StaticProperty("UpdateURL", [] { return C::UpdateURL().value_or(""); })
        .StaticProperty("ServerUrl", [] { return C::ServerUrl(); })
        .StaticProperty("ChannelName", [] { return C::ChannelName(); })
        .StaticProperty("GitVersion", [] { return C::GitVersion(); })
        .StaticProperty("CustomData", [] { return C::CustomData(); })
        .StaticProperty("UploadURL", [] { return C::UploadURL(); })
        .StaticProperty("DownloadURL", [] { return C::DownloadURL(); })
        .StaticProperty("AppMarket", [] { return C::AppMarket(); })
        .StaticProperty("Domain", [] { return C::Domain(); })
        .StaticProperty("AppChannel", [] { return C::AppChannel(); })
        .StaticProperty("ConfigFile", [] { return std::string(C::ConfigFile); })
        .StaticProperty("ConfigPath", [] { return std::string(C::ConfigPath); })
        .Static("GetConfigContent", &C::GetConfigContent);
}

}  // namespace

// Building this list registers nothing; each entry only pairs a script name with the function that
// registers it once it is given a LuaState. The functions sit in an unnamed namespace, so this
// list is their way out: a new Register function without an entry never runs.
std::vector<BindEntry> FoundationScriptClasses() {
    // Each name repeats the string given to ClassBuilder inside the paired function, and nothing
    // makes the compiler compare them, so change both together. The three extension classes carry
    // no "BX." prefix in either place.
    return {
        {"BXAnimatorExtension", RegisterAnimatorExtension},
        {"BXStringExtension", RegisterStringExtension},
        {"BXTransformExtension", RegisterTransformExtension},
        {"BX.TimerData", RegisterTimerData},
        {"BX.TimerManager", RegisterTimerManager},
        {"BX.StatisticResult", RegisterStatisticResult},
        {"BX.PerformanceManager", RegisterPerformanceManager},
        {"BX.PerformanceMonitor", RegisterPerformanceMonitor},
        {"BX.Util.TimeUtil", RegisterTimeUtil},
        {"BX.Util.Platform.PlatformUtil", RegisterPlatformUtil},
        {"BX.FrameDriver.BXBehaviour", RegisterBehaviour},
        {"BX.Yield.YieldHelper", RegisterYieldHelper},
        {"BX.Conf.GameConfig", RegisterGameConfig},
    };
}

}  // namespace BX::Shell
