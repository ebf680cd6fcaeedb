/*
 * Drives the simulated Java runtime through class and object handles and checks what it answers,
 * throws and records. Handles forward their lookups and calls to the single Runtime, which looks
 * up the class, runs the scripted or built-in method and keeps an entry for the call, even when it
 * throws. Classes, static fields, the call record and the message sink belong to that shared
 * Runtime and not to a test. A test that checks positions in the record therefore clears it first,
 * and one that doesn't filters by member name.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/android/JavaClass.h"
#include "platform/android/Runtime.h"
#include "platform/android/StandardClasses.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

using namespace android;

TEST(AndroidRuntime, DottedAndSlashedNamesNameOneClass) {
    JavaClass slashed("android/os/Build$VERSION");
    JavaClass dotted("android.os.Build$VERSION");
    // The field is set after both handles exist, so each must read the class's current value and
    // not a copy taken when it was made.
    Runtime::Get().SetStatic("android/os/Build$VERSION", "RELEASE", "14");
    EXPECT_EQ(AsString(slashed.GetStatic("RELEASE")), "14");
    EXPECT_EQ(AsString(dotted.GetStatic("RELEASE")), "14");
}

TEST(AndroidRuntime, UnknownClassAndMemberSurfaceAsJavaExceptions) {
    try {
        JavaClass missing("com/example/Nope");
        // Reached only if the constructor returned: the class is looked up when the handle is
        // made, not on its first call.
        FAIL() << "no exception";
    } catch (const JavaException& e) {
        EXPECT_EQ(e.JavaClass(), "java.lang.ClassNotFoundException");
    }
    JavaClass build("android.os.Build");
    EXPECT_THROW(build.GetStatic("NO_SUCH_FIELD"), JavaException);
    EXPECT_THROW(build.CallStatic("noSuchMethod"), JavaException);
    // A call to a method that doesn't exist still leaves an entry, marked as thrown. Filtering by
    // this name keeps other recorded calls out of the count.
    auto calls = Runtime::Get().CallsOf("noSuchMethod");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].threw);
}

TEST(AndroidRuntime, ScriptedAnswersAndTheCallRecord) {
    Runtime& rt = Runtime::Get();
    // A scripted method gets the call and reads its arguments by position, so "guest" and 7 come
    // back as "guest,7". Throws builds a method that raises the given Java exception.
    rt.Define(ClassDef("com.example.Sdk")
                  .StaticMethod("login", [](Call& c) { return Value(c.StringArg(0) + "," + std::to_string(c.IntArg(1))); })
                  .StaticMethod("pay", Throws("java.lang.IllegalStateException", "not logged in")));
    // Clearing before the handle is made keeps its class lookup as entry 0, followed by login as 1
    // and pay as 2.
    rt.ClearCalls();
    JavaClass sdk("com/example/Sdk");
    EXPECT_EQ(AsString(sdk.CallStatic("login", {"guest", int32_t{7}}, "(Ljava/lang/String;I)Ljava/lang/String;")), "guest,7");
    try {
        sdk.CallStatic("pay", {int32_t{600}});
        FAIL() << "no exception";
    } catch (const JavaException& e) {
        EXPECT_EQ(e.JavaClass(), "java.lang.IllegalStateException");
    }
    auto calls = rt.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, CallKind::FindClass);
    EXPECT_EQ(calls[1].className, "com.example.Sdk");
    EXPECT_EQ(calls[1].member, "login");
    EXPECT_EQ(calls[1].signature, "(Ljava/lang/String;I)Ljava/lang/String;");
    EXPECT_EQ(calls[1].args, (std::vector<Value>{"guest", int32_t{7}}));
    EXPECT_EQ(calls[1].result, Value("guest,7"));
    EXPECT_TRUE(calls[2].threw);

    // Replaces the answer of a method that is already defined. The existing handle sees the
    // change, because the method is found at call time.
    rt.ScriptStatic("com.example.Sdk", "login", Returns(nullptr));
    EXPECT_TRUE(sdk.CallStatic("login", {"x", int32_t{1}}).IsNull());
}

TEST(AndroidRuntime, ObjectsAnswerMethodsOfTheirSuperClasses) {
    JavaClass player(kPlayerClass);
    JavaObject activity(AsObject(player.GetStatic("currentActivity")));
    // The method is asked for by way of an ancestor class, yet the activity object itself answers.
    EXPECT_EQ(AsString(activity.CallVia("android/content/ContextWrapper", "getPackageName")), kDefaultPackageName);
    JavaObject window(AsObject(activity.Call("getWindow")));
    JavaObject view(AsObject(window.Call("getDecorView")));
    JavaObject rect = JavaObject::New("android.graphics.Rect");
    // The answer comes back through the argument: the call fills the rectangle it is given, so the
    // same object is read afterwards.
    view.Call("getWindowVisibleDisplayFrame", {rect.Raw()});
    EXPECT_EQ(AsInt(rect.Get("top")), 63);
}

TEST(AndroidRuntime, DisposedHandlesAreRecordedAndRefuseUse) {
    Runtime& rt = Runtime::Get();
    JavaObject file = JavaObject::New("java.io.File", {"/tmp/a"});
    JavaClass cls("java.io.File");
    // Cleared once both handles exist, so that only the disposals are counted.
    rt.ClearCalls();
    file.Dispose();
    cls.Dispose();
    // Disposing of a class handle again is ignored and leaves no entry: three calls, two records.
    cls.Dispose();
    auto calls = rt.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, CallKind::Dispose);
    // The object id tells the two kinds of disposal apart: an object handle records its id, a
    // class handle records 0.
    EXPECT_NE(calls[0].objectId, 0u);
    EXPECT_EQ(calls[1].kind, CallKind::Dispose);
    EXPECT_EQ(calls[1].objectId, 0u);
    EXPECT_THROW(file.Call("getAbsolutePath"), JavaException);
    EXPECT_THROW(cls.New({"/tmp/b"}), JavaException);
}

TEST(AndroidRuntime, WrongResultTypeIsAClassCastException) {
    try {
        // Conversion checks the type and doesn't parse, so a string of digits is no integer.
        AsInt(Value("12"));
        FAIL() << "no exception";
    } catch (const JavaException& e) {
        EXPECT_EQ(e.JavaClass(), "java.lang.ClassCastException");
    }
    // Null is not a wrong type: it converts to an empty string or a null object instead of
    // throwing.
    EXPECT_EQ(AsString(Value()), "");
    EXPECT_EQ(AsObject(Value()), nullptr);
}

TEST(AndroidRuntimeTsanTest, RunOnUiThreadRunsJobsInOrderOnItsOwnThread) {
    Runtime& rt = Runtime::Get();
    std::vector<int> order;  // written by the UI thread only, read after the wait
    std::atomic<bool> onUi{true};
    const auto caller = std::this_thread::get_id();
    // The jobs use this function's locals by reference, so the wait below must come before the
    // function returns.
    for (int i = 0; i < 5; ++i)
        rt.RunOnUiThread([&, i] {
            order.push_back(i);
            if (!rt.OnUiThread() || std::this_thread::get_id() == caller) onUi = false;
        });
    // A job that throws must not end the UI thread or drop the queue: the job after it still adds
    // its 5.
    rt.RunOnUiThread([] { throw std::runtime_error("job failed"); });
    rt.RunOnUiThread([&] { order.push_back(5); });
    rt.WaitForUiThread();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(onUi);
    EXPECT_FALSE(rt.OnUiThread());
}

TEST(AndroidRuntime, AnswersReachTheMessageSink) {
    Runtime& rt = Runtime::Get();
    std::vector<std::string> seen;
    rt.SetMessageSink([&](const std::string& object, const std::string& method, const std::string& text) {
        seen.push_back(object + "|" + method + "|" + text);
    });
    // The sign carries the answer and the number the request: refusing 3 sends "-3", granting 4
    // sends "4".
    AnswerPermission(rt, 3, false);
    AnswerPermission(rt, 4, true);
    rt.SendMessage("SingletonManagers", "OnPay", JoinAnswer({"1", "order-9", "ok"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"SingletonManagers|GrantPermissionCallback|-3",
                                              "SingletonManagers|GrantPermissionCallback|4",
                                              "SingletonManagers|OnPay|1,order-9,ok"}));
}

namespace {
// Collects the texts it is sent. The handler is registered in Awake, and the test gets its first
// message without stepping the engine, so Awake has run by then.
struct Receiver : engine::Component {
    std::vector<std::string> got;
    void Awake() override {
        OnMessage("GrantPermissionCallback", [this](const std::string& text) { got.push_back(text); });
    }
};
}  // namespace

TEST(AndroidRuntime, TheDefaultSinkDeliversToTheEngineObjectByName) {
    engine::Engine engine;
    auto* host = engine::SceneObject::Create("SingletonManagers");
    auto* receiver = host->AddComponent<Receiver>();
    engine::LogCapture cap;
    AnswerPermission(Runtime::Get(), 2, false);
    EXPECT_EQ(receiver->got, std::vector<std::string>{"-2"});
    Runtime::Get().SendMessage("NoSuchObject", "GrantPermissionCallback", "1");
    EXPECT_TRUE(cap.ContainsFragment("NoSuchObject"));
    // An answer sent from another thread is not delivered, so the receiver keeps its single "-2".
    // One error in all is logged between the unknown object above and this call.
    std::thread other([] { AnswerPermission(Runtime::Get(), 3, true); });
    other.join();
    EXPECT_EQ(receiver->got.size(), 1u);
    EXPECT_EQ(cap.Errors().size(), 1u);
}

TEST(AndroidRuntime, ACallIsRecordedBeforeTheCallsItMakes) {
    Runtime& rt = Runtime::Get();
    // The inner call's exception passes through the outer method, so both entries end up marked as
    // thrown.
    rt.Define(ClassDef("com.example.Outer").StaticMethod("run", [](Call& c) {
        return c.runtime.CallStatic("android.os.Build", "nope", {});  // throws NoSuchMethodError
    }));
    rt.ClearCalls();
    EXPECT_THROW(JavaClass("com.example.Outer").CallStatic("run"), JavaException);
    auto calls = rt.Calls();
    ASSERT_EQ(calls.size(), 3u);
    // An entry takes its place when the call starts and gets its outcome later. Recording on
    // return would put "nope" before "run".
    EXPECT_EQ(calls[1].member, "run");
    EXPECT_EQ(calls[2].member, "nope");
    EXPECT_TRUE(calls[1].threw);
    EXPECT_TRUE(calls[2].threw);
    EXPECT_LT(calls[1].sequence, calls[2].sequence);
}
