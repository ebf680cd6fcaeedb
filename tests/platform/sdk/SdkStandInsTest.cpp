#include <gtest/gtest.h>

#include <thread>

#include "platform/android/JavaClass.h"
#include "platform/android/Runtime.h"
#include "platform/android/SdkActivities.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ObjectTree.h"
#include "platform/sdk/CrashReport.h"
#include "platform/sdk/SocialShare.h"

using namespace sdk;

// ---- the social-sharing SDK ----

TEST(ShareMenuStandIn, ShowPlatformListRecordsTheRequestAndAnswerCallsTheCurrentHandler) {
    engine::Engine engine;
    // One call builds a child named after the argument under the ShareConf root and puts both
    // components on it, so the menu is ready to use without further setup.
    engine::SceneObject* conf = share::MakeShareConfiguration("ch");
    EXPECT_EQ(engine.Find("/ShareConf/ch"), conf);
    auto* sdk = conf->GetComponent<share::ShareMenu>();
    ASSERT_NE(sdk, nullptr);
    ASSERT_NE(conf->GetComponent<share::SharePrivacyConsent>(), nullptr);

    share::ShareContent content;
    content.SetText("t");
    content.SetShareType(share::ContentType::Image);
    // The return value is the request id, counted from 1, and it is what Answer takes later to say
    // which request is meant.
    EXPECT_EQ(sdk->ShowPlatformList({share::PlatformType::QQ}, content, 3, 4), 1);
    // An empty platform list is still a request: it is recorded and takes the next id, 2.
    EXPECT_EQ(sdk->ShowPlatformList({}, content, 0, 0), 2);
    ASSERT_EQ(sdk->Requests().size(), 2u);
    EXPECT_EQ(sdk->Requests()[0].platforms, std::vector<share::PlatformType>{share::PlatformType::QQ});
    EXPECT_EQ(sdk->Requests()[0].content.Text(), "t");

    // Answer looks for the handler when it is called. With none set the answer is dropped and not
    // kept for later, which is why only id 2 appears in the list below.
    sdk->Answer(1, share::ResponseState::Success, share::PlatformType::QQ, share::ResultTable::object());  // no handler: nothing
    std::vector<std::pair<int, share::ResponseState>> got;
    sdk->shareHandler = [&](int id, share::ResponseState state, share::PlatformType, const share::ResultTable&) {
        got.emplace_back(id, state);
    };
    sdk->Answer(2, share::ResponseState::Cancel, share::PlatformType::QQ, share::ResultTable::object());
    EXPECT_EQ(got, (std::vector<std::pair<int, share::ResponseState>>{{2, share::ResponseState::Cancel}}));

    // A second channel joins the same ShareConf root.
    engine::SceneObject* other = share::MakeShareConfiguration("ch2");
    // Equal parents show that the second call reused the existing root instead of making another
    // ShareConf beside it.
    EXPECT_EQ(other->transform().parent(), conf->transform().parent());
}

TEST(ShareMenuStandIn, SceneFilesCanCarryTheComponents) {
    engine::Engine engine;
    // The scene text names its components by type strings, so the types are registered before the
    // scene is built.
    share::RegisterComponentTypes();
    ASSERT_TRUE(engine::BuildSceneFromText(R"({"name":"S","objects":[{"name":"ShareConf","children":[
        {"name":"store","components":[{"type":"ShareMenu"},{"type":"SharePrivacyConsent"}]}]}]})",
                                           "share scene"));
    engine::SceneObject* conf = engine.Find("/ShareConf/store");
    ASSERT_NE(conf, nullptr);
    EXPECT_NE(conf->GetComponent<share::ShareMenu>(), nullptr);
    EXPECT_NE(conf->GetComponent<share::SharePrivacyConsent>(), nullptr);
}

// ---- the crash-report service ----

TEST(CrashReportStandIn, RecordsEveryCallAndKeepsTheSettings) {
    using crash::CrashReportAgent;
    // Earlier tests in the same process may have left calls and settings in the agent; without the
    // reset the exact list compared below could hold extra entries.
    CrashReportAgent::Reset();
    EXPECT_FALSE(CrashReportAgent::IsInitialized());
    CrashReportAgent::ConfigDebugMode(true);
    // Arguments are recorded as text, so the number 250 is expected as "250", true as "true" and a
    // log severity by its name.
    CrashReportAgent::ConfigDefault("c", "v", "u", 250);
    CrashReportAgent::ConfigAutoReportLogLevel(crash::LogSeverity::LogWarning);
    CrashReportAgent::ConfigAutoQuitApplication(true);
    CrashReportAgent::InitWithAppId("id");
    CrashReportAgent::SetUserId("player");
    CrashReportAgent::ReportException("E", "msg", "stack");
    CrashReportAgent::PrintLog(crash::LogSeverity::LogInfo, "line");
    // The comparison covers order as well as content. The IsInitialized query made before the
    // first setting is not in the list, so queries leave no record.
    const std::vector<crash::ServiceCall> expected = {
        {"ConfigDebugMode", {"true"}},       {"ConfigDefault", {"c", "v", "u", "250"}},
        {"ConfigAutoReportLogLevel", {"LogWarning"}}, {"ConfigAutoQuitApplication", {"true"}},
        {"InitWithAppId", {"id"}},           {"SetUserId", {"player"}},
        {"ReportException", {"E", "msg", "stack"}}, {"PrintLog", {"LogInfo", "line"}},
    };
    EXPECT_EQ(CrashReportAgent::Calls(), expected);
    // The settings are copied here, so they remain readable whatever the later Reset clears.
    const auto s = CrashReportAgent::Settings();
    EXPECT_TRUE(s.debugMode);
    EXPECT_EQ(s.channel, "c");
    EXPECT_EQ(s.delayMs, 250);
    EXPECT_EQ(s.autoReportLevel, crash::LogSeverity::LogWarning);
    EXPECT_TRUE(s.autoQuitApplication);
    EXPECT_EQ(s.appId, "id");
    // Starts counts initialisations, so a second InitWithAppId would show here even though the app
    // id looked the same.
    EXPECT_EQ(s.starts, 1);
    EXPECT_EQ(s.userId, "player");
    EXPECT_TRUE(CrashReportAgent::IsInitialized());
    CrashReportAgent::Reset();
    EXPECT_TRUE(CrashReportAgent::Calls().empty());
}

TEST(CrashReportStandIn, CallableFromSeveralThreads) {
    using crash::CrashReportAgent;
    // The count below is exact, so it has to start from an empty list.
    CrashReportAgent::Reset();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            // Four threads of 100 calls each must leave 4 x 100 = 400 records; an append lost to a
            // race would lower the count. The order between threads is left open.
            for (int i = 0; i < 100; ++i) CrashReportAgent::PrintLog(crash::LogSeverity::LogDebug, "x");
        });
    // Every thread is joined before the list is read, so the count cannot be taken while calls are
    // still arriving.
    for (auto& t : threads) t.join();
    EXPECT_EQ(CrashReportAgent::Calls().size(), 400u);
}

// ---- the SDK activities of the Android stand-in ----

TEST(SdkActivities, AFreshRuntimeHoldsBothActivitiesWithPlainAnswers) {
    android::Runtime rt;
    EXPECT_TRUE(rt.HasClass(android::kPublishingSdkClass));
    EXPECT_TRUE(rt.HasClass(android::kAdvertSdkClass));
    android::JavaClass qd(android::kPublishingSdkClass, rt);
    EXPECT_TRUE(android::AsBool(qd.CallStatic("isSDKReady")));
    // This permission query answers with an integer and not a boolean, hence AsInt where
    // isSDKReady takes AsBool.
    EXPECT_EQ(android::AsInt(qd.CallStatic("hasPermissionWriteStorage")), 1);
    EXPECT_EQ(android::AsInt(qd.CallStatic("isRotationLocked")), 0);
    // Login returns null at once, since its outcome travels as a message; the call is recorded all
    // the same.
    EXPECT_TRUE(qd.CallStatic("loginQDSDK").IsNull());
    EXPECT_EQ(rt.CallsOf("loginQDSDK").size(), 1u);
}

TEST(SdkActivities, AutoAnswersAndSdkAnswersGoToSingletonManagers) {
    android::Runtime rt;
    std::vector<std::string> answers;
    // Each message is flattened to object.method(text), so one list checks the receiver, the
    // method, the text and the order together.
    rt.SetMessageSink([&](const std::string& object, const std::string& method, const std::string& text) {
        answers.push_back(object + "." + method + "(" + text + ")");
    });
    android::JavaClass qd(android::kPublishingSdkClass, rt);
    android::JavaClass ad(android::kAdvertSdkClass, rt);
    qd.CallStatic("initQDSDK");
    EXPECT_TRUE(answers.empty());  // no automatic answer by default
    // The switch is a static field of each Java class, so it has to be set on both for both to
    // answer.
    rt.SetStatic(android::kPublishingSdkClass, "autoAnswer", true);
    rt.SetStatic(android::kAdvertSdkClass, "autoAnswer", true);
    // Init is called again because the earlier call is not answered afterwards: switching the
    // answers on affects later calls only, and the expected list holds a single init message.
    qd.CallStatic("initQDSDK");
    qd.CallStatic("loginQDSDK");
    // The first argument is the order id, and it comes back as the text of the success message.
    qd.CallStatic("purchase", {"o-1", "g", "n", "d", int32_t{1}, "u", int32_t{1}, int32_t{1}, "x"});
    ad.CallStatic("loadAD", {"ad", "0"});
    // One showAD produces four messages in a fixed order: show, complete, reward, close. Each
    // carries the first argument.
    ad.CallStatic("showAD", {"ad", "0"});
    // This sends a message without any Java call before it, which is how a test can produce a
    // failure the automatic answers do not give.
    android::SendSdkAnswer(rt, "OnQDSDKPayFailed", "o-2");
    EXPECT_EQ(answers, (std::vector<std::string>{
                           "SingletonManagers.OnQDSDKInitSuccess(init-ok)",
                           std::string("SingletonManagers.OnQDSDKLoginSuccess(") + android::kAutoLoginAnswer + ")",
                           "SingletonManagers.OnQDSDKPaySuccess(o-1)",
                           "SingletonManagers.OnAdVideoCached(ad)",
                           "SingletonManagers.OnAdShow(ad)",
                           "SingletonManagers.OnAdVideoComplete(ad)",
                           "SingletonManagers.OnAdRewardVerify(ad)",
                           "SingletonManagers.OnAdClose(ad)",
                           "SingletonManagers.OnQDSDKPayFailed(o-2)",
                       }));
}
