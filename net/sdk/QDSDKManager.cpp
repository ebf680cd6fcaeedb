/*
 * Carries script requests to the publishing SDK's static Java methods and turns its later answers
 * into script callbacks. A request such as Login returns at once without an outcome; the outcome
 * arrives as a named message, which the constructor has tied to a handler. Sharing takes another
 * path: InitShare finds the menu component, ShowPlatformList opens it, and OnShareResultHandler
 * receives the result, ending in the same two share callbacks as the Android messages. A
 * successful login also starts crash reporting.
 */
#include "net/sdk/QDSDKManager.h"

#include <stdexcept>

#include "foundation/config/GameConfig.h"
#include "foundation/debug/Debug.h"
#include "net/sdk/CrashReporterInit.h"
#include "net/sdk/GameConstants.h"
#include "platform/android/SdkActivities.h"
#include "platform/engine/DeviceInfo.h"
#include "platform/engine/Engine.h"

using BX::CallScript;
using BX::ScriptValue;
using sdk::share::PlatformType;
using sdk::share::ResponseState;

namespace {

// A member of the result table as text: a string unchanged, anything else as its JSON
// text, nothing when absent.
std::string TableText(const sdk::share::ResultTable& table, const char* key) {
    // A result that is not a JSON object has no members to look up, so it gives empty text.
    if (!table.is_object()) return {};
    auto it = table.find(key);
    if (it == table.end() || it->is_null()) return {};
    // Dumping a string would add quotes and escapes, so strings are taken as they are; a number 7
    // becomes the text 7.
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// Keeps empty fields, so positions stay meaningful: "a,,b" gives "a", "" and "b". The result has
// at least one part, since empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(separator, from);
        if (at == std::string::npos) {
            parts.push_back(text.substr(from));
            return parts;
        }
        parts.push_back(text.substr(from, at - from));
        // After a separator at the very end, from equals the text's size; substr accepts that and
        // yields a last empty part.
        from = at + 1;
    }
}

}  // namespace

// The quoted names are the keys by which answers find their handlers: renaming a method is
// harmless, but changing a string here cuts off its answer.
QDSDKManager::QDSDKManager() {
    // The Android side's answers, delivered by name to the shared host object.
    OnMessage("OnQDSDKInitSuccess", [this](const std::string& m) { OnQDSDKInitSuccess(m); });
    OnMessage("OnQDSDKInitFailed", [this](const std::string& m) { OnQDSDKInitFailed(m); });
    OnMessage("OnQDSDKLoginSuccess", [this](const std::string& m) { OnQDSDKLoginSuccess(m); });
    OnMessage("OnQDSDKLoginFailed", [this](const std::string& m) { OnQDSDKLoginFailed(m); });
    OnMessage("OnQDSDKPaySuccess", [this](const std::string& m) { OnQDSDKPaySuccess(m); });
    OnMessage("OnQDSDKPayFailed", [this](const std::string& m) { OnQDSDKPayFailed(m); });
    OnMessage("OnQDSDKShareSuccess", [this](const std::string& m) { OnQDSDKShareSuccess(m); });
    OnMessage("OnQDSDKShareFailed", [this](const std::string& m) { OnQDSDKShareFailed(m); });
    OnMessage("OnBackKeyDown", [this](const std::string& m) { OnBackKeyDown(m); });
}

// Serves as the member's initial value and as the list InitShare puts back, so a change here
// affects both.
std::vector<PlatformType> QDSDKManager::DefaultSharePlatforms() {
    return {PlatformType::QQ, PlatformType::QZone, PlatformType::WeChat, PlatformType::WeChatMoments, PlatformType::SinaWeibo};
}

android::JavaClass& QDSDKManager::QDSDK() {
    // A constructor that throws leaves the optional empty, so a later call looks the class up
    // again.
    if (!m_QDSDK) m_QDSDK.emplace(android::kPublishingSdkClass);
    return *m_QDSDK;
}

// ---- calls ----

void QDSDKManager::InitSDK() { QDSDK().CallStatic("initQDSDK"); }

// Gives no result here; the answer comes later through OnQDSDKLoginSuccess or OnQDSDKLoginFailed.
void QDSDKManager::Login() { QDSDK().CallStatic("loginQDSDK"); }

void QDSDKManager::SubmitServerAndRole(const std::string& serverID, const std::string& serverName, const std::string& roleID,
                                       const std::string& roleName, const std::string& roleLevel,
                                       const std::string& roleCreateTime, const std::string& cpUID) {
    QDSDK().CallStatic("submitServerAndRole", {serverID, serverName, roleID, roleName, roleLevel, roleCreateTime, cpUID});
}

void QDSDKManager::Purchase(const std::string& CpOrderId, const std::string& GoodsId, const std::string& GoodsName,
                            const std::string& GoodsDesc, int32_t OrderAmount, const std::string& UnitName, int32_t GoodsNum,
                            int32_t GoinNum, const std::string& CpExtra) {
    // Arguments go by position, and the amount and both counts are passed as integers, not text;
    // the order and types must agree with the Java method.
    QDSDK().CallStatic("purchase",
                       {CpOrderId, GoodsId, GoodsName, GoodsDesc, OrderAmount, UnitName, GoodsNum, GoinNum, CpExtra});
}

void QDSDKManager::exitGame() { QDSDK().CallStatic("gameExit"); }

void QDSDKManager::showToast(const std::string& str) { QDSDK().CallStatic("MakeToast", {str}); }

bool QDSDKManager::IsSDKReady() { return android::AsBool(QDSDK().CallStatic("isSDKReady")); }

int32_t QDSDKManager::HasPermissionWriteStorage() { return android::AsInt(QDSDK().CallStatic("hasPermissionWriteStorage")); }

int32_t QDSDKManager::IsRotationLocked() { return android::AsInt(QDSDK().CallStatic("isRotationLocked")); }

// ---- share ----

void QDSDKManager::InitShare(BX::Text::NullableText subChannel) {
    std::string channel;
    // Null is tested first, so the view is read only when there is text. A sub-channel "abc" leads
    // to "/ShareConf/abc"; with no configured channel name either, the path ends at the slash.
    if (subChannel.IsNull() || subChannel.View().empty()) {
        channel = BX::Conf::GameConfig::ChannelName().value_or("");
    } else {
        channel = std::string(subChannel.View());
    }
    const std::string path = "/ShareConf/" + channel;
    engine::Engine& eng = engine::Engine::Current();
    engine::SceneObject* conf = eng.Find(path);
    if (!conf) throw std::runtime_error("[QDSDKManager] no share configuration object " + path);
    auto* share = conf->GetComponent<sdk::share::ShareMenu>();
    auto* privacy = conf->GetComponent<sdk::share::SharePrivacyConsent>();
    // Both lookups are checked before anything is changed, so a failed call leaves the earlier
    // components, handler and target list in place.
    if (!share || !privacy) throw std::runtime_error("[QDSDKManager] " + path + " lacks the sharing SDK's components");
    if (eng.application().isPlaying) conf->MarkDontDestroyOnLoad();
    shareComponent = share;
    // The handler captures an engine handle instead of a bare this: a result can arrive after the
    // manager is gone, and Get then gives null and the result is dropped.
    share->shareHandler = [self = engine::Handle<QDSDKManager>(this)](int reqID, ResponseState state, PlatformType type,
                                                                      const sdk::share::ResultTable& result) {
        if (QDSDKManager* m = self.Get()) m->OnShareResultHandler(reqID, state, type, result);
    };
    privacyComponent = privacy;
    privacy->SubmitPolicyGrantResult(true);
    // Undoes any change made to this public list since construction.
    sharePlatformTypeArray = DefaultSharePlatforms();
}

void QDSDKManager::ShowPlatformList(const std::string& text, const std::string& title, const std::string& imagePath,
                                    const std::string& comment, int32_t x, int32_t y) {
    sdk::share::ShareMenu* share = shareComponent.Get();
    // Returns silently, so neither share callback runs for this request.
    if (!share) return;
    sdk::share::ShareContent content;
    content.SetText(text);
    content.SetImagePath(imagePath);
    content.SetTitle(title);
    content.SetComment(comment);
    content.SetShareType(sdk::share::ContentType::Image);
    // Installed again at every opening, which replaces any other handler set on the component
    // since InitShare.
    share->shareHandler = [self = engine::Handle<QDSDKManager>(this)](int reqID, ResponseState state, PlatformType type,
                                                                      const sdk::share::ResultTable& result) {
        if (QDSDKManager* m = self.Get()) m->OnShareResultHandler(reqID, state, type, result);
    };
    share->ShowPlatformList(sharePlatformTypeArray, content, x, y);
}

void QDSDKManager::OnShareResultHandler(int /*reqID*/, ResponseState state, PlatformType /*type*/,
                                        const sdk::share::ResultTable& result) {
    // Only failure and success reach the scripts; a cancelled share or any other state runs no
    // callback.
    switch (state) {
        case ResponseState::Cancel: BX::Debug::Log("cancel !"); return;
        case ResponseState::Fail:
            BX::Debug::Log("fail! error code = " + TableText(result, "error_code") + "; error msg = " +
                           TableText(result, "error_msg"));
            // The script gets the whole table as JSON text, while OnQDSDKShareFailed passes the
            // Android message unchanged to this same function, so it must cope with both forms.
            CallScript(mQDSDKShareFailedCallback, result.dump());
            return;
        case ResponseState::Success: CallScript(mQDSDKShareSuccessCallback, result.dump()); return;
        default: return;
    }
}

// ---- answers ----

void QDSDKManager::OnQDSDKInitSuccess(const std::string& message) { CallScript(mQDInitLoginSuccessCallback, message); }

// Despite the callback's name, this reports a failed start of the SDK, not a failed login. The
// message is discarded and the function runs without arguments.
void QDSDKManager::OnQDSDKInitFailed(const std::string&) { CallScript(mQDInitLoginFailedCallback); }

void QDSDKManager::OnQDSDKLoginSuccess(const std::string& message) {
    const std::vector<std::string> parts = Split(message, s_FieldSplit);
    // Too few parts only cause a warning. For "7,ab,cd" there are three, so the script still runs,
    // with nil as its fourth argument.
    if (parts.size() < 4)
        BX::Debug::LogWarningFormat("[QDSDKManager] login answer with {0} of its 4 parts", parts.size());
    if (mQDSDKLoginSuccessCallback) {
        // The bounds check separates missing from empty: in "7,,x" the second argument is empty
        // text, the fourth nil.
        const auto part = [&parts](size_t i) { return i < parts.size() ? ScriptValue(parts[i]) : ScriptValue(); };
        CallScript(mQDSDKLoginSuccessCallback, part(0), part(1), part(2), part(3));
    }
    // Runs after the script function and again at each successful login. A missing channel name or
    // version becomes empty text.
    CrashReporterInit::Init(BX::Conf::GameConfig::ChannelName().value_or(""), BX::Conf::GameConfig::GitVersion().value_or(""),
                            engine::DeviceInfo::Get().deviceUniqueIdentifier,
                            varnelo::Constants::GameConstants::GetCrashReporterAppID());
}

// Drops the message, unlike OnQDSDKPayFailed, which hands its text to the script.
void QDSDKManager::OnQDSDKLoginFailed(const std::string&) { CallScript(mQDSDKLoginFailedCallback); }

void QDSDKManager::OnQDSDKPaySuccess(const std::string& message) { CallScript(mQDSDKPurchaseSuccessCallback, message); }

void QDSDKManager::OnQDSDKPayFailed(const std::string& message) { CallScript(mQDSDKPurchaseFailedCallback, message); }

void QDSDKManager::OnQDSDKShareSuccess(const std::string& message) { CallScript(mQDSDKShareSuccessCallback, message); }

void QDSDKManager::OnQDSDKShareFailed(const std::string& message) { CallScript(mQDSDKShareFailedCallback, message); }

void QDSDKManager::OnBackKeyDown(const std::string&) { CallScript(mOnBackKeyDownCallback); }
