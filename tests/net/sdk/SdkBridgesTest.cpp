/*
 * Drives the publishing, advert, share and crash reporter bridges from both ends. Calls going out
 * are read back from the Android runtime's call record, while answers coming in are sent by
 * message name and end in script functions that record their arguments. A bridge hears answers
 * only once its first Instance call has made it, so the tests create bridges and set functions
 * before they send. A login success has a second effect beside its script function: it starts the
 * crash reporter with values from the configuration and the device.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/config/GameConfig.h"
#include "foundation/singleton/SingletonHostObject.h"
#include "net/sdk/CrashReporterInit.h"
#include "net/sdk/GameConstants.h"
#include "net/sdk/OpenADManager.h"
#include "net/sdk/QDSDKManager.h"
#include "platform/android/Runtime.h"
#include "platform/android/SdkActivities.h"
#include "platform/engine/DeviceInfo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/sdk/CrashReport.h"
#include "platform/sdk/SocialShare.h"

using android::Value;
using BX::ScriptValue;
using sdk::crash::CrashReportAgent;
using sdk::crash::ServiceCall;
using sdk::share::PlatformType;
using sdk::share::ResponseState;

namespace {

// A script function together with the list of calls made to it. The list is shared with the
// function, so the test can read it while the bridge holds the function. calls must stay declared
// before fn, because members are initialised in that order and fn is built from calls.
struct Recorder {
    std::shared_ptr<std::vector<std::vector<ScriptValue>>> calls = std::make_shared<std::vector<std::vector<ScriptValue>>>();
    BX::ScriptFunctionRef fn = BX::MakeRecordingFunction(calls);
    size_t Count() const { return calls->size(); }
    // The arguments of call i as texts ("<nil>" for nil).
    std::vector<std::string> Texts(size_t i = 0) const {
        // at() throws when call i was never made, so comparing Texts() with an empty list also
        // proves that the function was called, just without arguments. An empty string stays ""
        // and is not confused with nil.
        std::vector<std::string> out;
        for (const ScriptValue& v : calls->at(i)) out.push_back(v.AsString() ? *v.AsString() : v.IsNil() ? "<nil>" : "<other>");
        return out;
    }
};

// One expected or recorded Android call. The defaulted comparison covers the name and the
// arguments, so two vectors of calls are equal only when the order matches too.
struct Call {
    std::string member;
    std::vector<Value> args;
    bool operator==(const Call&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print calls when a comparison
// fails. It has to stay in the same namespace as Call for that.
std::ostream& operator<<(std::ostream& os, const Call& c) {
    os << c.member << "(";
    for (size_t i = 0; i < c.args.size(); ++i) os << (i ? ", " : "") << c.args[i].Describe();
    return os << ")";
}

// GoogleTest builds a new fixture for each test, so each test has its own engine. The runtime, the
// resources and the crash reporter's record are reached through static functions and outlive it,
// which is why SetUp and TearDown reset them by hand.
struct SdkTest : ::testing::Test {
    engine::Engine engine;
    android::Runtime& rt = android::Runtime::Get();

    void SetUp() override {
        // Registered before GameConfig::Load, which needs the text. The channel and version given
        // here are the ones the login tests expect to see in the crash reporter's calls.
        engine::Resources::RegisterText("Configuration", R"({"CHANNEL":"store","gitVersion":"1.4.2-abc"})");
        BX::Conf::GameConfig::Load();
        android::InstallSdkActivities(rt);  // fresh activity classes (a test may script them)
        // Cleared after the install, so that a test's record starts with its own calls.
        rt.ClearCalls();
        CrashReportAgent::Reset();
    }
    void TearDown() override { engine::Resources::Unregister("Configuration"); }

    // Keeps the order of the record and leaves out the other kinds of call, such as class lookups,
    // which FindClassCount counts instead.
    std::vector<Call> StaticCallsOf(const char* cls) const {
        std::vector<Call> out;
        for (const auto& r : rt.Calls())
            if (r.kind == android::CallKind::CallStatic && r.className == cls) out.push_back({r.member, r.args});
        return out;
    }
    size_t FindClassCount(const char* cls) const {
        size_t n = 0;
        // The comparison is added as 0 or 1.
        for (const auto& r : rt.Calls()) n += r.kind == android::CallKind::FindClass && r.className == cls;
        return n;
    }
    void Answer(const char* method, const std::string& text) { android::SendSdkAnswer(rt, method, text); }

    // The calls one start of the crash reporter must make, in this order, with every argument
    // written as text. Only the channel, version, user and app id vary; the rest is fixed for all
    // starts.
    static std::vector<ServiceCall> CrashStart(const std::string& channel, const std::string& version, const std::string& user,
                                               const std::string& appId) {
        return {{"ConfigDebugMode", {"false"}},
                {"ConfigDefault", {channel, version, user, "0"}},
                {"ConfigAutoReportLogLevel", {"LogError"}},
                {"ConfigAutoQuitApplication", {"false"}},
                {"InitWithAppId", {appId}}};
    }
};

}  // namespace

// ---- the calls the stand-in records ----

TEST_F(SdkTest, PublishingSdkCallsAndTheirArguments) {
    QDSDKManager* qd = QDSDKManager::Instance();
    ASSERT_NE(qd, nullptr);
    qd->InitSDK();
    qd->Login();
    qd->SubmitServerAndRole("1", "Server One", "r9", "Rex", "12", "1700000000", "cp-1");
    qd->Purchase("o-1", "g-2", "Gem", "100 gems", 600, "CNY", 1, 100, "extra");
    qd->exitGame();
    qd->showToast("hello");
    EXPECT_TRUE(qd->IsSDKReady());
    EXPECT_EQ(qd->HasPermissionWriteStorage(), 1);
    EXPECT_EQ(qd->IsRotationLocked(), 0);
    // These four calls have no entry in the expected list below, so the comparison also proves
    // that they make no static call on the publishing SDK's class.
    qd->DisplayUserService();
    qd->OnDeviceOrientationChange(1);
    qd->RemoveDeviceOrientationObserver();
    qd->RegisterDeviceOrientationHandler();

    const std::vector<Call> expected = {
        {"initQDSDK", {}},
        {"loginQDSDK", {}},
        {"submitServerAndRole", {"1", "Server One", "r9", "Rex", "12", "1700000000", "cp-1"}},
        {"purchase", {"o-1", "g-2", "Gem", "100 gems", int32_t{600}, "CNY", int32_t{1}, int32_t{100}, "extra"}},
        {"gameExit", {}},
        {"MakeToast", {"hello"}},
        {"isSDKReady", {}},
        {"hasPermissionWriteStorage", {}},
        {"isRotationLocked", {}},
    };
    // Compares the whole record, so an extra, missing or reordered call fails as well as a wrong
    // argument. The prices and counts of the purchase are expected as 32-bit integers, not as
    // texts.
    EXPECT_EQ(StaticCallsOf(android::kPublishingSdkClass), expected);
    EXPECT_EQ(FindClassCount(android::kPublishingSdkClass), 1u);  // the handle is made once

    // The queries return what the SDK gives.
    rt.SetStatic(android::kPublishingSdkClass, "sdkReady", false);
    // -1 and 7 lie outside 0 and 1, so the checks below would fail if the bridge turned these
    // integers into a yes or no on the way.
    rt.SetStatic(android::kPublishingSdkClass, "writeStoragePermission", int32_t{-1});
    rt.SetStatic(android::kPublishingSdkClass, "rotationLocked", int32_t{7});
    EXPECT_FALSE(qd->IsSDKReady());
    EXPECT_EQ(qd->HasPermissionWriteStorage(), -1);
    EXPECT_EQ(qd->IsRotationLocked(), 7);
}

TEST_F(SdkTest, AdvertSdkCallsAndTheirArguments) {
    OpenADManager* ad = OpenADManager::Instance();
    ad->InitAd("app-1");
    ad->LoadAd("ad-7", "0");
    ad->ShowAd("ad-7", "2");
    const std::vector<Call> expected = {
        {"initAD", {"app-1"}},
        {"loadAD", {"ad-7", "0"}},
        {"showAD", {"ad-7", "2"}},
    };
    EXPECT_EQ(StaticCallsOf(android::kAdvertSdkClass), expected);
    // Three calls but one class lookup: the bridge keeps its class handle between calls.
    EXPECT_EQ(FindClassCount(android::kAdvertSdkClass), 1u);
    // Called through the class with no function set. There is no result to check, the test only
    // needs it to return without throwing.
    OpenADManager::callbackmethod(true, "nothing happens");
}

TEST_F(SdkTest, AndroidFailuresReachTheCaller) {
    // Replaces the activity's own method with one that throws. The bridge must let the exception
    // through instead of swallowing it. The script does not leak into later tests, because SetUp
    // installs new activity classes.
    rt.ScriptStatic(android::kPublishingSdkClass, "loginQDSDK", android::Throws("java.lang.IllegalStateException", "not ready"));
    EXPECT_THROW(QDSDKManager::Instance()->Login(), android::JavaException);
}

// ---- answers ----

TEST_F(SdkTest, PublishingSdkAnswersReachTheStoredFunctions) {
    QDSDKManager* qd = QDSDKManager::Instance();
    Recorder initOk, initFail, loginFail, payOk, payFail, shareOk, shareFail, back;
    qd->SetQDInitSDKSuccessCallback(initOk.fn);
    qd->SetQDKInitSDKFailedCallback(initFail.fn);
    qd->SetQDLoginFailedCallback(loginFail.fn);
    qd->SetQDPurchaseSuccessCallback(payOk.fn);
    qd->SetQDPurchaseFailedCallback(payFail.fn);
    qd->SetOnQDSDKShareSuccess(shareOk.fn);
    qd->SetOnQDSDKShareFailed(shareFail.fn);
    qd->SetOnBackKeyDownCallback(back.fn);

    // Each answer has its own text, so one delivered to the wrong function shows up in the checks.
    // The commas in this one and in the failed payment stay in the text: these answers reach the
    // script as one argument, unlike a login success, which is split.
    Answer("OnQDSDKInitSuccess", "init,ok");
    Answer("OnQDSDKInitFailed", "ignored text");
    Answer("OnQDSDKLoginFailed", "ignored too");
    Answer("OnQDSDKPaySuccess", "order-1");
    Answer("OnQDSDKPayFailed", "order-2,cancelled");
    Answer("OnQDSDKShareSuccess", "wechat");
    Answer("OnQDSDKShareFailed", "qq");
    Answer("OnBackKeyDown", "");

    EXPECT_EQ(initOk.Texts(), std::vector<std::string>{"init,ok"});
    EXPECT_EQ(initFail.Texts(), std::vector<std::string>{});  // no argument, whatever the message holds
    EXPECT_EQ(loginFail.Texts(), std::vector<std::string>{});
    EXPECT_EQ(payOk.Texts(), std::vector<std::string>{"order-1"});
    EXPECT_EQ(payFail.Texts(), std::vector<std::string>{"order-2,cancelled"});
    EXPECT_EQ(shareOk.Texts(), std::vector<std::string>{"wechat"});
    EXPECT_EQ(shareFail.Texts(), std::vector<std::string>{"qq"});
    // The back key is sent with an empty text, and its function is called with no argument at all,
    // not with an empty string.
    EXPECT_EQ(back.Count(), 1u);
    EXPECT_TRUE(back.Texts().empty());

    // A later setter replaces the function.
    Recorder payOk2;
    // Checks both sides of the replacement: the old function keeps its count of 1, and only the
    // new one sees order-3.
    qd->SetQDPurchaseSuccessCallback(payOk2.fn);
    Answer("OnQDSDKPaySuccess", "order-3");
    EXPECT_EQ(payOk.Count(), 1u);
    EXPECT_EQ(payOk2.Texts(), std::vector<std::string>{"order-3"});
}

TEST_F(SdkTest, AnswersWithoutAFunctionAreDroppedSilently) {
    // Both bridges must exist first. Without a receiver the engine logs that the message was
    // dropped, and the test would then be about a missing object instead of a missing function.
    QDSDKManager::Instance();
    OpenADManager::Instance();
    engine::LogCapture cap;
    // OnQDSDKLoginSuccess is not in this list because it does more than call a function: it starts
    // the crash reporter even when no function is set.
    for (const char* m : {"OnQDSDKInitSuccess", "OnQDSDKInitFailed", "OnQDSDKLoginFailed", "OnQDSDKPaySuccess", "OnQDSDKPayFailed",
                          "OnQDSDKShareSuccess", "OnQDSDKShareFailed", "OnBackKeyDown", "OnAdLoadError", "OnAdClose"})
        Answer(m, "x");
    EXPECT_TRUE(cap.Errors().empty());
    EXPECT_TRUE(cap.Warnings().empty());
}

TEST_F(SdkTest, AdvertEventsReachTheirFunctions) {
    OpenADManager* ad = OpenADManager::Instance();
    // Pairs a message name with the setter that should store its function, so one loop can cover
    // all the advert events.
    struct Event {
        const char* name;
        void (OpenADManager::*setter)(BX::ScriptFunctionRef);
    };
    const Event events[] = {
        {"OnAdLoadError", &OpenADManager::SetAdLoadErrorCallback},
        {"OnAdVideoCached", &OpenADManager::SetAdVideoCachedCallback},
        {"OnAdShow", &OpenADManager::SetAdShowCallback},
        {"OnAdVideoBarClick", &OpenADManager::SetAdVideoBarClickCallback},
        {"OnAdClose", &OpenADManager::SetAdCloseCallback},
        {"OnAdVideoComplete", &OpenADManager::SetAdVideoCompleteCallback},
        {"OnAdVideoError", &OpenADManager::SetAdVideoErrorCallback},
        {"OnAdRewardVerify", &OpenADManager::SetAdRewardVerifyCallback},
        {"OnAdSkippedVideo", &OpenADManager::SetAdSkippedVideoCallback},
    };
    // Each element is built by its own default construction, so the recorders do not share a call
    // list.
    std::vector<Recorder> recorders(std::size(events));
    for (size_t i = 0; i < std::size(events); ++i) {
        const auto setter = events[i].setter;  // loaded first: GCC's bounds check misreads events[i].setter inside ->*
        (ad->*setter)(recorders[i].fn);
    }
    // Sent only after every setter has run. A setter that wrote to another event's slot would
    // overwrite a function there, and the counts or texts below would no longer match.
    for (size_t i = 0; i < std::size(events); ++i) Answer(events[i].name, std::string("text of ") + events[i].name);
    for (size_t i = 0; i < std::size(events); ++i) {
        // Stops here on a wrong count, since Texts() would throw if there were no call to read.
        ASSERT_EQ(recorders[i].Count(), 1u) << events[i].name;
        EXPECT_EQ(recorders[i].Texts(), std::vector<std::string>{std::string("text of ") + events[i].name});
    }
}

TEST_F(SdkTest, AnswersBeforeTheBridgeExistsAreLost) {
    // No host object yet: the Android side finds no receiver.
    {
        // The capture lives only in this block, where no host object exists and the engine itself
        // reports the lost message.
        engine::LogCapture cap;
        Answer("OnQDSDKLoginSuccess", "a,b,c,d");
        EXPECT_TRUE(cap.ContainsFragment("SendMessage: object SingletonManagers not found, OnQDSDKLoginSuccess dropped"));
    }
    // The host object exists (another singleton made it) but the bridge does not.
    BX::SingletonHostObject::sharedSceneObject();
    Answer("OnQDSDKLoginSuccess", "a,b,c,d");
    Answer("OnAdShow", "ad");
    // A login success that reached a bridge would have started the crash reporter, so an empty
    // record shows that nobody handled it.
    EXPECT_TRUE(CrashReportAgent::Calls().empty());

    // Created now: only later answers arrive.
    Recorder login, shown;
    QDSDKManager::Instance()->SetQDLoginSuccessCallback(login.fn);
    OpenADManager::Instance()->SetAdShowCallback(shown.fn);
    // Nothing was kept for later delivery. The earlier answers do not appear when the bridges are
    // created or when the functions are set.
    EXPECT_EQ(login.Count() + shown.Count(), 0u);
    Answer("OnQDSDKLoginSuccess", "e,f,g,h");
    Answer("OnAdShow", "ad2");
    EXPECT_EQ(login.Texts(), (std::vector<std::string>{"e", "f", "g", "h"}));
    EXPECT_EQ(shown.Texts(), std::vector<std::string>{"ad2"});
}

TEST_F(SdkTest, AutoAnsweringActivitiesAnswerThroughTheEngine) {
    // With autoAnswer set, the activities reply to the calls by themselves and the test sends
    // nothing through Answer.
    rt.SetStatic(android::kPublishingSdkClass, "autoAnswer", true);
    rt.SetStatic(android::kAdvertSdkClass, "autoAnswer", true);
    QDSDKManager* qd = QDSDKManager::Instance();
    OpenADManager* ad = OpenADManager::Instance();
    Recorder init, login, pay, reward, closed;
    // The functions are set before the calls that cause the answers, because an answer that finds
    // no function is dropped and not repeated.
    qd->SetQDInitSDKSuccessCallback(init.fn);
    qd->SetQDLoginSuccessCallback(login.fn);
    qd->SetQDPurchaseSuccessCallback(pay.fn);
    ad->SetAdRewardVerifyCallback(reward.fn);
    ad->SetAdCloseCallback(closed.fn);
    qd->InitSDK();
    qd->Login();
    qd->Purchase("o-9", "g", "n", "d", 1, "u", 1, 1, "x");
    ad->ShowAd("ad-1", "0");
    // Read straight after the calls, with no wait or engine step between, so the answers must have
    // arrived by the time the calls return.
    EXPECT_EQ(init.Texts(), std::vector<std::string>{"init-ok"});
    EXPECT_EQ(login.Texts(), (std::vector<std::string>{"standin-uid", "standin-token", "standin-name", "standin-channel"}));
    EXPECT_EQ(pay.Texts(), std::vector<std::string>{"o-9"});
    // One ShowAd produces two answers, the reward and the close, and both carry the advert's id.
    // The purchase above is answered with its order id in the same way.
    EXPECT_EQ(reward.Texts(), std::vector<std::string>{"ad-1"});
    EXPECT_EQ(closed.Texts(), std::vector<std::string>{"ad-1"});
}

// ---- login success and the crash reporter ----

TEST_F(SdkTest, LoginSuccessWithFourPartsThenTheCrashReporterStarts) {
    QDSDKManager* qd = QDSDKManager::Instance();
    Recorder login;
    qd->SetQDLoginSuccessCallback(login.fn);
    Answer("OnQDSDKLoginSuccess", "uid-1,tok-2,Name,chan");
    EXPECT_EQ(login.Texts(), (std::vector<std::string>{"uid-1", "tok-2", "Name", "chan"}));
    // The crash reporter's user is the device identifier, not the uid from the login answer.
    const std::string device = engine::DeviceInfo::Get().deviceUniqueIdentifier;
    EXPECT_EQ(CrashReportAgent::Calls(), CrashStart("store", "1.4.2-abc", device, "4f2a9c71d0"));
    const auto settings = CrashReportAgent::Settings();
    EXPECT_FALSE(settings.debugMode);
    EXPECT_EQ(settings.autoReportLevel, sdk::crash::LogSeverity::LogError);
    // Ties the literal used above to the constant: the id that reached the service must be the one
    // GameConstants returns.
    EXPECT_EQ(settings.appId, varnelo::Constants::GameConstants::GetCrashReporterAppID());
}

// The answer is split at commas and the function gets exactly four arguments, filled with nil when
// parts are missing and cut after the fourth. An unusual count is not a reason to refuse the
// login.
TEST_F(SdkTest, LoginSuccessWithThreeOrFiveParts) {
    QDSDKManager* qd = QDSDKManager::Instance();
    Recorder login;
    qd->SetQDLoginSuccessCallback(login.fn);
    engine::LogCapture cap;
    Answer("OnQDSDKLoginSuccess", "a,b,c");
    Answer("OnQDSDKLoginSuccess", "a,b,c,d,e");
    Answer("OnQDSDKLoginSuccess", "");
    // An ASSERT, because the next lines read calls 0 to 2 by index.
    ASSERT_EQ(login.Count(), 3u);
    EXPECT_EQ(login.Texts(0), (std::vector<std::string>{"a", "b", "c", "<nil>"}));  // the missing part is nil
    EXPECT_EQ(login.Texts(1), (std::vector<std::string>{"a", "b", "c", "d"}));      // the fifth is not passed
    // Splitting an empty text gives one empty part, not zero parts, so the first argument is ""
    // and the other three are nil.
    EXPECT_EQ(login.Texts(2), (std::vector<std::string>{"", "<nil>", "<nil>", "<nil>"}));
    EXPECT_TRUE(cap.ContainsFragment("login answer with 3 of its 4 parts"));
    EXPECT_EQ(CrashReportAgent::Settings().starts, 3);  // the service starts after every one
}

TEST_F(SdkTest, TwoLoginsStartTheCrashReporterTwiceEvenWithoutAFunction) {
    // Creates the bridge but sets no login function, which shows that starting the crash reporter
    // does not depend on one.
    QDSDKManager::Instance();
    Answer("OnQDSDKLoginSuccess", "1,2,3,4");
    Answer("OnQDSDKLoginSuccess", "5,6,7,8");
    const std::string device = engine::DeviceInfo::Get().deviceUniqueIdentifier;
    auto once = CrashStart("store", "1.4.2-abc", device, "4f2a9c71d0");
    auto twice = once;
    // The second login repeats the full sequence of five calls. The start is not skipped because
    // the service is already running.
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(CrashReportAgent::Calls(), twice);
    EXPECT_EQ(CrashReportAgent::Settings().starts, 2);
}

// Calls the initialiser directly, without a login, so a failure here points to its own order of
// calls and not to the bridge. The settings must come before InitWithAppId.
TEST_F(SdkTest, CrashReporterInitCallsTheServiceInOrder) {
    CrashReporterInit::Init("ch", "v1", "dev", "app");
    EXPECT_EQ(CrashReportAgent::Calls(), CrashStart("ch", "v1", "dev", "app"));
    EXPECT_TRUE(CrashReportAgent::IsInitialized());
}

TEST_F(SdkTest, GameConstants) {
    using varnelo::Constants::GameConstants;
    EXPECT_EQ(GameConstants::CodeName, "Quinbury");
    EXPECT_EQ(GameConstants::DefaultRenderFrame, 30);
    EXPECT_EQ(GameConstants::LiteUpdateFrameInterval, 15);
    EXPECT_EQ(GameConstants::AutoHideFrameInterval, 15);
    EXPECT_EQ(GameConstants::ResourceUpdateID, "11");
    EXPECT_TRUE(GameConstants::IsOnlineGame);
    EXPECT_TRUE(GameConstants::MoniterURL.ends_with("/api/fps/addFps"));
    EXPECT_EQ(GameConstants::LoadingScene, "Loading");
    EXPECT_EQ(GameConstants::MainScene, "MainScene");
    EXPECT_TRUE(GameConstants::EditorMainScene.starts_with("Assets/BXResources/Scenes/MainScene"));
    // True when no character falls outside the lower-case hex digits. That also holds for an empty
    // string, so each use is paired with a check of the length.
    auto hex = [](const std::string& s) { return s.find_first_not_of("0123456789abcdef") == std::string::npos; };
    EXPECT_EQ(GameConstants::GetCrashReporterAppID().size(), 10u);
    EXPECT_TRUE(hex(GameConstants::GetCrashReporterAppID()));
    EXPECT_EQ(GameConstants::GetSecondCrashReporterAppID().size(), 8u);
    EXPECT_TRUE(hex(GameConstants::GetSecondCrashReporterAppID()));
    EXPECT_EQ(GameConstants::SecondCrashReporterOtherAppID.size(), 8u);
}

// ---- the share menu ----

TEST_F(SdkTest, ShareMenuStatesOneTwoAndThree) {
    // The scene object InitShare has to find by its channel name, with the menu and the privacy
    // consent components on it.
    engine::SceneObject* conf = sdk::share::MakeShareConfiguration("partner");
    auto* share = conf->GetComponent<sdk::share::ShareMenu>();
    auto* privacy = conf->GetComponent<sdk::share::SharePrivacyConsent>();
    QDSDKManager* qd = QDSDKManager::Instance();
    Recorder ok, failed;
    qd->SetOnQDSDKShareSuccess(ok.fn);
    qd->SetOnQDSDKShareFailed(failed.fn);

    qd->ShowPlatformList("t", "title", "/tmp/share.png", "c", 1, 2);  // before InitShare: nothing
    EXPECT_TRUE(share->Requests().empty());

    qd->InitShare("partner");
    // InitShare must store the components of this very object, so pointers are compared and not
    // just tested for null.
    EXPECT_EQ(qd->shareComponent.Get(), share);
    EXPECT_EQ(qd->privacyComponent.Get(), privacy);
    EXPECT_EQ(privacy->Submissions(), std::vector<bool>{true});
    EXPECT_TRUE(conf->dontDestroyOnLoad());

    qd->ShowPlatformList("look at my shop", "My shop", "/tmp/share.png", "nice", 120, 340);
    // Exactly one request also proves that the call made before InitShare was not kept and sent
    // later. The ASSERT guards the index on the next line.
    ASSERT_EQ(share->Requests().size(), 1u);
    const auto& req = share->Requests()[0];
    EXPECT_EQ(req.platforms, (std::vector<PlatformType>{PlatformType::QQ, PlatformType::QZone, PlatformType::WeChat,
                                                        PlatformType::WeChatMoments, PlatformType::SinaWeibo}));
    // Checked as a number besides its name, since the number is what would change unnoticed if the
    // enum were reordered. The share type below is pinned the same way, and it is not among the
    // values the caller passes.
    EXPECT_EQ(static_cast<int>(req.platforms[0]), 24);
    EXPECT_EQ(req.content.Text(), "look at my shop");
    EXPECT_EQ(req.content.Title(), "My shop");
    EXPECT_EQ(req.content.ImagePath(), "/tmp/share.png");
    EXPECT_EQ(req.content.Comment(), "nice");
    EXPECT_EQ(static_cast<int>(req.content.ShareType()), 2);
    EXPECT_EQ(req.x, 120);
    EXPECT_EQ(req.y, 340);

    engine::LogCapture cap;
    // 1: success, the result table as JSON text.
    share->Answer(req.reqID, ResponseState::Success, PlatformType::WeChat, sdk::share::ResultTable{{"platform", 22}});
    // The table is passed as compact JSON text in one argument. The same request id is answered
    // five times in this test, so each state is handled by itself and an earlier answer does not
    // close the request.
    EXPECT_EQ(ok.Texts(), std::vector<std::string>{R"({"platform":22})"});
    // 2: failure, logged and passed on.
    share->Answer(req.reqID, ResponseState::Fail, PlatformType::QQ,
                  sdk::share::ResultTable{{"error_code", 404}, {"error_msg", "not installed"}});
    EXPECT_TRUE(cap.Contains("fail! error code = 404; error msg = not installed"));
    EXPECT_EQ(failed.Texts(), std::vector<std::string>{R"({"error_code":404,"error_msg":"not installed"})"});
    // 3: cancelled, logged only.
    share->Answer(req.reqID, ResponseState::Cancel, PlatformType::QQ, sdk::share::ResultTable::object());
    EXPECT_TRUE(cap.Contains("cancel !"));
    // 0 and 4: nothing.
    share->Answer(req.reqID, ResponseState::Begin, PlatformType::QQ, sdk::share::ResultTable::object());
    share->Answer(req.reqID, ResponseState::BeginUPLoad, PlatformType::QQ, sdk::share::ResultTable::object());
    // Still one call each after all five answers, so cancel, begin and upload reached neither
    // function.
    EXPECT_EQ(ok.Count(), 1u);
    EXPECT_EQ(failed.Count(), 1u);
    // The failure and cancel lines were captured above, but neither of them was logged as an
    // error.
    EXPECT_TRUE(cap.Errors().empty());
}

TEST_F(SdkTest, InitShareWithAnEmptySubChannelUsesTheConfiguredChannel) {
    engine::SceneObject* conf = sdk::share::MakeShareConfiguration("store");  // the configuration's CHANNEL
    QDSDKManager* qd = QDSDKManager::Instance();
    qd->InitShare("");
    EXPECT_EQ(qd->shareComponent.Get(), conf->GetComponent<sdk::share::ShareMenu>());
    // Null is treated like the empty name and falls back to the configured channel. Consent is
    // submitted on each InitShare, which gives two entries here although the object is the same.
    qd->InitShare(nullptr);
    EXPECT_EQ(conf->GetComponent<sdk::share::SharePrivacyConsent>()->Submissions(), (std::vector<bool>{true, true}));

    // Another channel's object: the last call wins.
    engine::SceneObject* other = sdk::share::MakeShareConfiguration("outlet");
    qd->InitShare("outlet");
    EXPECT_EQ(qd->shareComponent.Get(), other->GetComponent<sdk::share::ShareMenu>());
    // Requests follow the component stored last. The first object's menu must stay empty, or the
    // menu would open for the wrong channel.
    qd->ShowPlatformList("t", "t", "p", "c", 0, 0);
    EXPECT_EQ(other->GetComponent<sdk::share::ShareMenu>()->Requests().size(), 1u);
    EXPECT_TRUE(conf->GetComponent<sdk::share::ShareMenu>()->Requests().empty());
}

TEST_F(SdkTest, InitShareWithoutItsConfigurationObjectFails) {
    QDSDKManager* qd = QDSDKManager::Instance();
    EXPECT_THROW(qd->InitShare("nowhere"), std::runtime_error);
    // The failed call left no component behind, so the share menu is still in its uninitialised
    // state.
    EXPECT_EQ(qd->shareComponent.Get(), nullptr);
    // The object is now there to be found under its parent, so the second failure has another
    // cause: the components are missing. The parent must be created first, because the next line
    // looks it up by name.
    engine::SceneObject::Create("ShareConf");
    engine::SceneObject::Create("bare", engine::Engine::Current().Find("ShareConf"));
    EXPECT_THROW(qd->InitShare("bare"), std::runtime_error);  // no sharing components on it
}

TEST_F(SdkTest, TheBridgesLiveOnTheSharedHostObject) {
    QDSDKManager* qd = QDSDKManager::Instance();
    OpenADManager* ad = OpenADManager::Instance();
    // Answers are addressed to one object by name, so both bridges must sit on it to be reached. A
    // repeated Instance call returns the same bridge and does not add a second one, which would
    // handle each answer twice.
    EXPECT_EQ(qd->sceneObject(), BX::SingletonHostObject::sharedSceneObject());
    EXPECT_EQ(ad->sceneObject(), BX::SingletonHostObject::sharedSceneObject());
    EXPECT_EQ(QDSDKManager::Instance(), qd);
}
