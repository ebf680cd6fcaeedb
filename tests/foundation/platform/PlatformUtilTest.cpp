/*
 * Drives PlatformUtil against a scripted Android runtime: a test sets static fields or scripts the
 * result or exception of a Java method, calls the utility, then reads back the calls the runtime
 * recorded. Two kinds of answer arrive later. Permission results come as a message to
 * SingletonManagers, while picker results are found by a poll of a static done field that advances
 * as the engine runs frames. Recorded calls pile up within a test, so ClearCalls comes first
 * wherever a count must cover only the latest step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/platform/PlatformUtil.h"
#include "platform/android/Runtime.h"
#include "platform/android/StandardClasses.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Handheld.h"
#include "platform/engine/Log.h"

using namespace BX::Util::Platform;
using android::Value;

namespace {

// The image tests expect these bytes to decode to a texture 2 wide and 2 high. They also serve as
// the counterexample to the placeholder in the isBogus checks.
const std::vector<uint8_t> kPng2x2 = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02,
    0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x16, 0x49, 0x44, 0x41,
    0x54, 0x78, 0x9c, 0x63, 0x60, 0x50, 0xf5, 0xca, 0x9f, 0xb2, 0x93, 0xe1, 0x1e, 0xb3, 0x86, 0x6f, 0xd1, 0x74, 0x00, 0x1c,
    0x8f, 0x04, 0x8b, 0xee, 0x4c, 0x25, 0x07, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Members are initialised in the order declared, so the engine exists before the runtime and the
// PlatformUtil instance are fetched, and it is destroyed after the other members.
struct PlatformUtilTest : ::testing::Test {
    engine::Engine engine;
    android::Runtime& rt = android::Runtime::Get();
    PlatformUtil* util = PlatformUtil::Instance();

    // Device state is faked through static fields of one class. A null value stands for a setting
    // or battery extra that is absent.
    void SetDevice(const char* field, Value v) { rt.SetStatic(android::kDeviceClass, field, std::move(v)); }
    // The object a recorded call passed as its first argument.
    static android::ObjectPtr FirstArgObject(const android::CallRecord& c) { return c.args.at(0).AsObject(); }
    // Takes only the tail of the key: "TEXT" reads the field "extra.android.intent.extra.TEXT" of
    // the recorded intent.
    Value Extra(const android::ObjectPtr& intent, const char* key) {
        return rt.Field(intent, std::string("extra.android.intent.extra.") + key);
    }
};

}  // namespace

// ---- permissions ----

TEST_F(PlatformUtilTest, PermissionRequestsGetIdsAndAnswersReachTheirHandlers) {
    std::vector<std::pair<int, bool>> answers;
    // The loop index is captured by value, so each recorded answer shows which handler ran and not
    // just that one did. Ids start at 1 and follow the order of the requests.
    for (int i = 1; i <= 3; ++i)
        util->AndroidGrantPermission("android.permission.CAMERA", [&answers, i](bool granted) { answers.push_back({i, granted}); });
    auto requests = rt.CallsOf("grantPermission");
    ASSERT_EQ(requests.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(requests[i].args, (std::vector<Value>{"android.permission.CAMERA", int32_t{i + 1}}));

    engine::LogCapture cap;
    // The sign carries the answer and the magnitude carries the id, so "-2" reaches the second
    // handler with false. Answering 2 before 1 shows that handlers are found by id and not by
    // arrival order.
    android::AnswerPermission(rt, 2, false);  // "-2"
    android::AnswerPermission(rt, 3, true);   // "3"
    android::AnswerPermission(rt, 3, true);   // a repeated answer calls again
    // Spaces around the number are accepted: " 1 " still grants request 1.
    rt.SendMessage("SingletonManagers", "GrantPermissionCallback", " 1 ");
    EXPECT_EQ(answers, (std::vector<std::pair<int, bool>>{{2, false}, {3, true}, {3, true}, {1, true}}));
    EXPECT_TRUE(cap.Errors().empty());
}

TEST_F(PlatformUtilTest, MalformedOrUnknownPermissionAnswersAreIgnored) {
    int calls = 0;
    util->AndroidGrantPermission("p", [&](bool) { ++calls; });
    engine::LogCapture cap;
    // Three of the nine texts, 7, -7 and 0, parse as numbers but name no request. The other six
    // are logged. "-2147483648" is among those six: it fits in 32 bits, but its magnitude does
    // not, so it cannot be turned into an id.
    for (const char* answer : {"7", "-7", "0", "abc", "", "1.0", "1,2", "2147483648", "-2147483648"})
        EXPECT_NO_THROW(rt.SendMessage("SingletonManagers", "GrantPermissionCallback", answer)) << answer;
    EXPECT_EQ(calls, 0);
    // Numbers naming no request are ignored quietly; text that is no id is logged.
    EXPECT_EQ(cap.Errors().size(), 6u);
    EXPECT_TRUE(cap.ContainsFragment("\"abc\" is not a request id"));
    EXPECT_TRUE(cap.ContainsFragment("\"-2147483648\" is not a request id"));
}

// ---- brightness ----

TEST_F(PlatformUtilTest, BrightnessLevelsRoundHalfToEvenInSinglePrecisionAndClamp) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The level is the value times 255. 0.5 gives 127.5 and 0.1 gives 25.5, which go to the even
    // neighbours 128 and 26. 0.3f times 255 is exactly 76.5 in single precision and goes to 76; in
    // double precision it lies just above 76.5 and would give 77. Values out of range clamp to 0
    // or 255, and NaN becomes 0.
    const std::pair<float, int32_t> table[] = {
        {0.5f, 128}, {0.3f, 76}, {0.1f, 26}, {1.0f, 255}, {0.0f, 0},  {1.5f, 255},
        {-0.2f, 0},  {0.002f, 1}, {0.998f, 254}, {nan, 0},  {std::numeric_limits<float>::infinity(), 255},
    };
    for (const auto& [value, level] : table) {
        // Drops the previous row's putInt, so that the size check and puts[0] belong to this row.
        rt.ClearCalls();
        PlatformUtil::SetScreenBrightness(value);
        auto puts = rt.CallsOf("putInt");
        ASSERT_EQ(puts.size(), 1u) << value;
        EXPECT_EQ(puts[0].className, "android.provider.Settings$System");
        EXPECT_EQ(puts[0].args.at(1), Value("screen_brightness"));
        EXPECT_EQ(puts[0].args.at(2), Value(level)) << value;
        ASSERT_NE(FirstArgObject(puts[0]), nullptr);
        EXPECT_EQ(FirstArgObject(puts[0])->className, "android.content.ContentResolver");
    }
}

TEST_F(PlatformUtilTest, BrightnessWithoutTheWritePermissionWritesNothing) {
    SetDevice("writeSettingsGranted", false);
    PlatformUtil::SetScreenBrightness(0.5f);
    EXPECT_TRUE(rt.CallsOf("putInt").empty());
    // The permission check is still made, once and with false as its argument; only the write is
    // skipped.
    auto checks = rt.CallsOf("checkSystemWritePermission");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].args, std::vector<Value>{false});
}

TEST_F(PlatformUtilTest, BrightnessFailuresAreSwallowedAndReadAsZero) {
    // The Java exception from the write must not reach the caller. Reading is the inverse of
    // writing, so a stored 51 comes back as 51 / 255 = 0.2.
    rt.ScriptStatic("android.provider.Settings$System", "putInt", android::Throws("java.lang.SecurityException", "denied"));
    EXPECT_NO_THROW(PlatformUtil::SetScreenBrightness(0.5f));
    SetDevice("setting.screen_brightness", int32_t{51});
    EXPECT_FLOAT_EQ(PlatformUtil::GetSystemBrightness(), 0.2f);
    SetDevice("setting.screen_brightness", nullptr);  // getInt throws SettingNotFoundException
    EXPECT_EQ(PlatformUtil::GetSystemBrightness(), 0.0f);
}

// ---- battery ----

TEST_F(PlatformUtilTest, BatteryTable) {
    struct Row {
        Value level, scale, status;
        float percent;
        BatteryState state;
    };
    // The percentage is level over scale times 100: 30 of 60 gives 50 and 1 of 3 gives 33.3. A
    // missing level, a missing scale or a scale of zero gives 50 instead. Status 2 is Charging, 3
    // and 4 are both NotCharge, 5 is Full, and a missing or other status is None.
    const Row rows[] = {
        {int32_t{30}, int32_t{60}, int32_t{2}, 50.0f, BatteryState::Charging},
        {nullptr, int32_t{100}, int32_t{3}, 50.0f, BatteryState::NotCharge},
        {int32_t{80}, nullptr, int32_t{4}, 50.0f, BatteryState::NotCharge},
        {int32_t{45}, int32_t{100}, int32_t{5}, 45.0f, BatteryState::Full},
        {int32_t{1}, int32_t{3}, int32_t{1}, 100.0f / 3.0f, BatteryState::None},
        {int32_t{100}, int32_t{100}, nullptr, 100.0f, BatteryState::None},
        {int32_t{10}, int32_t{0}, int32_t{6}, 50.0f, BatteryState::None},  // no percentage from a zero scale
    };
    for (const auto& r : rows) {
        SetDevice("batteryLevel", r.level);
        SetDevice("batteryScale", r.scale);
        SetDevice("batteryStatus", r.status);
        EXPECT_FLOAT_EQ(PlatformUtil::GetBatteryLevel(), r.percent) << r.level.Describe() << "/" << r.scale.Describe();
        EXPECT_EQ(PlatformUtil::GetBatteryState(), r.state) << r.status.Describe();
    }
    // One intent filter for the battery broadcast, made on first use.
    size_t filters = 0;
    // Counts over the whole run of rows, so a filter made anew for a later reading would push the
    // count above one.
    for (const auto& c : rt.Calls())
        if (c.kind == android::CallKind::NewObject && c.className == "android.content.IntentFilter") ++filters;
    EXPECT_EQ(filters, 1u);
    auto registers = rt.CallsOf("registerReceiver");
    // Level and state each query the battery once per row, so seven rows make 14 registrations.
    // The null receiver makes Android return the current sticky intent without registering a
    // listener.
    ASSERT_EQ(registers.size(), 2 * std::size(rows));
    EXPECT_TRUE(registers[0].args.at(0).IsNull());
}

TEST_F(PlatformUtilTest, BatteryWithoutAnActivityOrOnAFailure) {
    // A throwing query and a query that returns no intent both read as -1, which keeps "unknown"
    // apart from the 50 used when an intent came but lacks usable numbers.
    rt.ScriptMethod("android.app.Activity", "registerReceiver", android::Throws("java.lang.IllegalStateException", "x"));
    EXPECT_EQ(PlatformUtil::GetBatteryLevel(), -1.0f);
    EXPECT_EQ(PlatformUtil::GetBatteryState(), BatteryState::None);
    rt.ScriptMethod("android.app.Activity", "registerReceiver", android::Returns(nullptr));  // no sticky intent
    EXPECT_EQ(PlatformUtil::GetBatteryLevel(), -1.0f);
}

// Uses plain TEST with its own engine, since the fixture is not needed: the calls are static. With
// currentActivity null the getters return their unknown values and the join reports false; none of
// them throws.
TEST(PlatformUtilNoActivity, BatteryIsUnknownWithoutAnActivity) {
    engine::Engine engine;
    android::Runtime::Get().SetStatic(android::kPlayerClass, "currentActivity", nullptr);
    EXPECT_EQ(PlatformUtil::GetBatteryLevel(), -1.0f);
    EXPECT_EQ(PlatformUtil::GetBatteryState(), BatteryState::None);
    EXPECT_FALSE(PlatformUtil::OneKeyJoinQQGroup("key"));
}

// A battery reading leaves the filter and the latest intent held. Destroying the instance must
// release both, filter first. The reading comes before ClearCalls so that only disposals made by
// the destruction are compared.
TEST_F(PlatformUtilTest, DestroyingTheComponentDisposesTheBatteryHandles) {
    PlatformUtil::GetBatteryLevel();
    rt.ClearCalls();
    engine::LogCapture cap;
    PlatformUtil::DestroyInstance();
    std::vector<std::string> disposed;
    for (const auto& c : rt.Calls())
        if (c.kind == android::CallKind::Dispose) disposed.push_back(c.className);
    EXPECT_EQ(disposed, (std::vector<std::string>{"android.content.IntentFilter", "android.content.Intent"}));
    EXPECT_TRUE(cap.Contains("BX.Util.Platform.PlatformUtil is Destroyed"));
}

// ---- pickers ----

TEST_F(PlatformUtilTest, DatePickPollsUntilDoneAndCallsTheHandlerOnce) {
    std::vector<int64_t> dates;
    // The starting date goes to Java as a 32-bit integer, while the handler receives the result as
    // 64 bits.
    util->DatePick([&](int64_t t) { dates.push_back(t); }, 20240101);
    auto picks = rt.CallsOf("Pick");
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].className, android::kDatePickerClass);
    EXPECT_EQ(picks[0].args, std::vector<Value>{int32_t{20240101}});
    // While done is 0 the poll keeps waiting, so these frames must not call the handler. After the
    // value appears, three more frames still yield a single call, which shows that the poll ends
    // on delivery.
    engine.RunFrames(3);
    EXPECT_TRUE(dates.empty());
    rt.SetStatic(android::kDatePickerClass, "done", int32_t{20251224});
    engine.RunFrames(3);
    EXPECT_EQ(dates, std::vector<int64_t>{20251224});
}

TEST_F(PlatformUtilTest, ANewPickEndsThePollInProgress) {
    int dateCalls = 0;
    std::vector<bool> images;  // whether a texture came
    util->DatePick([&](int64_t) { ++dateCalls; }, 1);
    engine.RunFrames(2);
    util->ImagePick(false, [&](std::shared_ptr<engine::Texture2D> t) { images.push_back(t != nullptr); }, 512);
    // Both pickers now report a result, but only the image poll is alive. Setting the date's done
    // field as well proves that the first poll was stopped and not merely still waiting.
    rt.SetStatic(android::kDatePickerClass, "done", int32_t{5});
    rt.SetStatic(android::kImagePickerClass, "data", android::Bytes(kPng2x2));
    rt.SetStatic(android::kImagePickerClass, "done", int32_t{1});
    engine.RunFrames(3);
    EXPECT_EQ(dateCalls, 0);
    EXPECT_EQ(images, std::vector<bool>{true});
    auto picks = rt.CallsOf("Pick");
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[1].args, (std::vector<Value>{false, int32_t{512}}));
}

TEST_F(PlatformUtilTest, APickWithoutAHandlerStopsThePollAndAsksNothing) {
    int dateCalls = 0;
    util->DatePick([&](int64_t) { ++dateCalls; }, 1);
    // A null handler still cancels the earlier pick, but it sends no Pick to Java and leaves no
    // routine running. Hence one recorded Pick in total, and the 9 set below is never delivered.
    util->DatePick(nullptr, 2);
    rt.SetStatic(android::kDatePickerClass, "done", int32_t{9});
    engine.RunFrames(3);
    EXPECT_EQ(dateCalls, 0);
    EXPECT_EQ(rt.CallsOf("Pick").size(), 1u);
    EXPECT_EQ(engine.liveRoutineCount(), 0u);
}

TEST_F(PlatformUtilTest, AHandlerThatPicksAgainKeepsItsNewPick) {
    std::vector<int64_t> dates;
    // The handler starts a new pick while the poll that called it is still finishing. That poll
    // must not clear the newer handler or routine afterwards, or the 12 would be lost. The lambda
    // captures the function object by reference, so the object must outlive both picks; the size
    // check stops it after one repeat.
    std::function<void(int64_t)> handler = [&](int64_t t) {
        dates.push_back(t);
        if (dates.size() == 1) util->DatePick(handler, 0);
    };
    util->DatePick(handler, 0);
    rt.SetStatic(android::kDatePickerClass, "done", int32_t{11});
    engine.RunFrames(2);
    rt.SetStatic(android::kDatePickerClass, "done", int32_t{12});  // the second Pick reset it to 0
    engine.RunFrames(2);
    EXPECT_EQ(dates, (std::vector<int64_t>{11, 12}));
}

TEST_F(PlatformUtilTest, ImagePickResults) {
    struct Row {
        const char* what;
        Value data;
        bool texture;
        bool logged;
    };
    // In all six cases the handler is called exactly once, with a null texture unless the data
    // decodes. Empty, absent and placeholder data count as no picture and stay quiet; undecodable
    // bytes and a value of the wrong type also log an error.
    const Row rows[] = {
        {"an image", android::Bytes(kPng2x2), true, false},
        {"empty data", android::Bytes{}, false, false},
        {"no data", nullptr, false, false},
        {"the placeholder", android::Bytes(PlatformUtil::BogusBytes()), false, false},
        {"bytes that are no image", android::Bytes{1, 2, 3, 4}, false, true},
        {"data of the wrong type", "not bytes", false, true},
    };
    for (const auto& r : rows) {
        // Created afresh for each row, so an error logged by one row cannot satisfy or spoil the
        // check of the next.
        engine::LogCapture cap;
        std::vector<std::shared_ptr<engine::Texture2D>> got;
        util->ImagePick(true, [&](std::shared_ptr<engine::Texture2D> t) { got.push_back(t); }, 256);
        rt.SetStatic(android::kImagePickerClass, "data", r.data);
        rt.SetStatic(android::kImagePickerClass, "done", int32_t{1});
        engine.RunFrames(3);
        ASSERT_EQ(got.size(), 1u) << r.what;
        EXPECT_EQ(got[0] != nullptr, r.texture) << r.what;
        if (got[0]) {
            EXPECT_EQ(got[0]->name(), "ImagePicker");
            EXPECT_EQ(got[0]->width(), 2);
            EXPECT_EQ(got[0]->height(), 2);
        }
        EXPECT_EQ(!cap.Errors().empty(), r.logged) << r.what;
    }
}

TEST_F(PlatformUtilTest, ABrokenDoneFieldIsLoggedAndEndsThePoll) {
    int calls = 0;
    util->DatePick([&](int64_t) { ++calls; }, 0);
    engine::LogCapture cap;
    // Text where a number is expected ends the poll without calling the handler. Three frames with
    // a single error show that the read is not retried.
    rt.SetStatic(android::kDatePickerClass, "done", "tomorrow");
    engine.RunFrames(3);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(cap.Errors().size(), 1u);
    EXPECT_EQ(engine.liveRoutineCount(), 0u);
}

TEST(PlatformUtilBogus, PlaceholderChecks) {
    const auto& bogus = PlatformUtil::BogusBytes();
    EXPECT_EQ(bogus.size(), 122u);
    // The casts pick the overload, since a bare nullptr would fit both the byte and the texture
    // version. Null counts as bogus in either.
    EXPECT_TRUE(PlatformUtil::isBogus(static_cast<const std::vector<uint8_t>*>(nullptr)));
    EXPECT_TRUE(PlatformUtil::isBogus(&bogus));
    std::vector<uint8_t> changed = bogus;
    // Flips one bit and keeps the length at 122, so this fails if isBogus compares sizes alone.
    changed[60] ^= 1;
    EXPECT_FALSE(PlatformUtil::isBogus(&changed));
    const std::vector<uint8_t> empty;
    EXPECT_FALSE(PlatformUtil::isBogus(&empty));  // a length other than the placeholder's
    EXPECT_TRUE(PlatformUtil::isBogus(static_cast<const engine::Texture2D*>(nullptr)));
    engine::Texture2D placeholder("p", bogus);
    EXPECT_TRUE(PlatformUtil::isBogus(&placeholder));
    engine::Texture2D image("i", kPng2x2);
    EXPECT_FALSE(PlatformUtil::isBogus(&image));
}

// ---- intents, toast, device ----

TEST_F(PlatformUtilTest, ShareTextSendsAPlainTextIntentWithoutAStream) {
    PlatformUtil::Share("Title", "Body text", "");
    auto starts = rt.CallsOf("startActivity");
    ASSERT_EQ(starts.size(), 1u);
    android::ObjectPtr intent = FirstArgObject(starts[0]);
    ASSERT_NE(intent, nullptr);
    EXPECT_EQ(intent->className, "android.content.Intent");
    EXPECT_EQ(rt.Field(intent, "action"), Value("android.intent.action.SEND"));
    EXPECT_EQ(rt.Field(intent, "type"), Value("text/plain"));
    // The one title argument fills both the SUBJECT and the TITLE extra.
    EXPECT_EQ(Extra(intent, "SUBJECT"), Value("Title"));
    EXPECT_EQ(Extra(intent, "TITLE"), Value("Title"));
    EXPECT_EQ(Extra(intent, "TEXT"), Value("Body text"));
    EXPECT_TRUE(Extra(intent, "STREAM").IsNull());
    EXPECT_TRUE(rt.CallsOf("getUriForFile").empty());
}

TEST_F(PlatformUtilTest, ShareImageAddsAContentUriFromTheFileProvider) {
    PlatformUtil::Share("T", "x", "/sdcard/shot.png");
    auto uris = rt.CallsOf("getUriForFile");
    ASSERT_EQ(uris.size(), 1u);
    EXPECT_EQ(uris[0].args.at(1), Value(std::string(android::kDefaultPackageName) + ".fileprovider"));
    android::ObjectPtr intent = FirstArgObject(rt.CallsOf("startActivity").at(0));
    EXPECT_EQ(rt.Field(intent, "type"), Value("image/*"));
    android::ObjectPtr uri = Extra(intent, "STREAM").AsObject();
    ASSERT_NE(uri, nullptr);
    // The double slash is expected: the authority is followed by a slash and then by the absolute
    // path, which begins with its own.
    EXPECT_EQ(rt.Field(uri, "text"), Value("content://com.bx.shop.fileprovider//sdcard/shot.png"));
    EXPECT_EQ(Extra(intent, "TEXT"), Value("x"));
}

// Adds nothing to the fixture; GoogleTest takes the suite name from the class, so this test can be
// selected by a filter of its own.
struct PlatformUtilToastTsanTest : PlatformUtilTest {};

TEST_F(PlatformUtilToastTsanTest, TheToastIsShownOnTheUiThread) {
    PlatformUtil::MakeToast("Saved!");
    // The toast is made on another thread, so the recorded calls may be read only after that
    // thread has finished its work.
    rt.WaitForUiThread();
    auto made = rt.CallsOf("makeText");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0].onUiThread);
    EXPECT_EQ(made[0].args.at(1), Value("Saved!"));
    EXPECT_EQ(made[0].args.at(2), Value(int32_t{0}));
    EXPECT_EQ(FirstArgObject(made[0])->className, android::kActivityClass);
    auto shows = rt.CallsOf("show");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_TRUE(shows[0].onUiThread);
    // The request to switch threads is itself issued from the calling thread; only makeText and
    // show run on the UI thread.
    EXPECT_FALSE(rt.CallsOf("runOnUiThread").at(0).onUiThread);
}

TEST_F(PlatformUtilTest, DeviceFacts) {
    rt.SetStatic("android.os.Build", "MODEL", "SM-G9910");
    rt.SetStatic("android.os.Build$VERSION", "RELEASE", "13");
    EXPECT_EQ(PlatformUtil::AndroidGetDeviceName(), "SM-G9910");
    EXPECT_EQ(PlatformUtil::AndroidGetDeviceVersion(), "13");
    SetDevice("statusBarTop", int32_t{88});
    EXPECT_EQ(PlatformUtil::GetStatusBarHeight(), 88);
    size_t disposes = 0;
    // The comparison adds 1 for each disposal. The total is taken before the failing call below,
    // so it covers just the three successful reads.
    for (const auto& c : rt.Calls()) disposes += c.kind == android::CallKind::Dispose;
    EXPECT_EQ(disposes, 3u);
    rt.ScriptMethod("android.view.View", "getWindowVisibleDisplayFrame", android::Throws("java.lang.RuntimeException", "x"));
    // Unlike the brightness and battery getters, this one lets the Java exception through to its
    // caller.
    EXPECT_THROW(PlatformUtil::GetStatusBarHeight(), android::JavaException);
    // The counter is static and may already be above zero, so the test compares it with its
    // earlier value.
    const int before = engine::Handheld::VibrateCount();
    PlatformUtil::Vibrate();
    EXPECT_EQ(engine::Handheld::VibrateCount(), before + 1);
}

TEST_F(PlatformUtilTest, HelperClassCallsPassTheirArgumentsAndResults) {
    PlatformUtil::CopyToClipboard("invite code 42");
    EXPECT_EQ(rt.Static(android::kClipboardClass, "text"), Value("invite code 42"));
    EXPECT_TRUE(PlatformUtil::CopyFile("/a", "/b"));
    rt.ScriptStatic(android::kFileClass, "CopyFileFromStreamingAssets", android::Returns(false));
    EXPECT_FALSE(PlatformUtil::CopyFileFromStreamingAssets("x.bin", "/b"));
    EXPECT_TRUE(PlatformUtil::UnzipFile("/z.zip", "/out", "*.lua"));
    EXPECT_TRUE(PlatformUtil::UnzipFileFromStreamingAssets("z.zip", "/out", ""));
    EXPECT_TRUE(PlatformUtil::ZipFile("/dir", "/dir.zip"));
    EXPECT_EQ(rt.CallsOf("UnzipFile").at(0).args, (std::vector<Value>{"/z.zip", "/out", "*.lua"}));
    EXPECT_EQ(rt.CallsOf("ZipFileOrDirectory").at(0).className, android::kZipClass);
    // A string where a boolean result is expected surfaces as a JavaException; it is not converted
    // to true or false.
    rt.ScriptStatic(android::kZipClass, "UnzipFile", android::Returns("yes"));
    EXPECT_THROW(PlatformUtil::UnzipFile("/z.zip", "/out", ""), android::JavaException);
}

TEST_F(PlatformUtilTest, JoinGroupStartsAViewOfTheLink) {
    EXPECT_TRUE(PlatformUtil::OneKeyJoinQQGroup("mqqopensdkapi://bizAgent/qm/qr?k=abc"));
    android::ObjectPtr intent = FirstArgObject(rt.CallsOf("startActivity").at(0));
    android::ObjectPtr uri = rt.Field(intent, "data").AsObject();
    ASSERT_NE(uri, nullptr);
    EXPECT_EQ(rt.Field(uri, "text"), Value("mqqopensdkapi://bizAgent/qm/qr?k=abc"));
    // When no app can open the link, the exception is turned into a false result.
    rt.ScriptMethod("android.app.Activity", "startActivity", android::Throws("android.content.ActivityNotFoundException", ""));
    EXPECT_FALSE(PlatformUtil::OneKeyJoinQQGroup("x"));
}

TEST_F(PlatformUtilTest, OtherPlatformMembersDoNothing) {
    EXPECT_FALSE(PlatformUtil::iOSNativeReview());
    EXPECT_FALSE(PlatformUtil::iOSForceToSpeaker());
    std::vector<bool> answers;
    // On Android the handler is answered at once with false, so a caller waiting for it is not
    // left hanging. The null handler on the next line must be tolerated.
    util->iOSGrantMediaPermission(1, [&](bool g) { answers.push_back(g); });
    util->iOSGrantMediaPermission(1, nullptr);
    EXPECT_EQ(answers, std::vector<bool>{false});
    rt.ClearCalls();
    PlatformUtil::iOSSaveToAlbum("/x.png");
    PlatformUtil::InitNotifications();
    PlatformUtil::RegisterNotificationInSeconds(1, "c", 60, false, 0);
    PlatformUtil::ClearAllNotification(3);
    EXPECT_TRUE(rt.Calls().empty());
}
