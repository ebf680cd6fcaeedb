#pragma once
// The simulated Android runtime behind the bridge (JavaClass, JavaObject): a registry
// of scripted classes, the objects they make, a record of every bridge call, a UI
// thread of its own for runOnUiThread, and the channel on which the Android side
// answers the game (engine messages with one text).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/android/ClassDef.h"
#include "platform/android/Value.h"

namespace android {

enum class CallKind { FindClass, NewObject, GetStatic, SetStatic, CallStatic, CallMethod, GetField, SetField, Dispose };

// One bridge call as the game made it.
struct CallRecord {
    CallKind kind = CallKind::CallStatic;
    std::string className;  // dotted form; for instance calls the object's class
    std::string member;     // field or method name; empty for FindClass, NewObject, Dispose
    std::string signature;  // as the caller gave it, or empty
    std::vector<Value> args;
    uint64_t objectId = 0;  // the target object (instance calls, Dispose of an object)
    Value result;
    bool threw = false;
    bool onUiThread = false;
    uint64_t sequence = 0;  // order of the calls' starts, from 1
};

class Runtime {
public:
    // The process's runtime, with the system and application classes installed.
    static Runtime& Get();

    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // ---- scripting (what tests and the stand-in's classes use; not recorded) ----
    void Define(ClassDef def);  // adds the class or replaces one of that name
    bool HasClass(std::string_view name) const;
    // Replaces (or adds) one method of a defined class; a missing class throws
    // std::logic_error, since that is a mistake in the test.
    void ScriptStatic(std::string_view cls, std::string_view method, Method fn);
    void ScriptMethod(std::string_view cls, std::string_view method, Method fn);
    void SetStatic(std::string_view cls, std::string_view field, Value value);
    Value Static(std::string_view cls, std::string_view field) const;  // null when absent
    Value Field(const ObjectPtr& obj, std::string_view field) const;   // null when absent
    void SetField(const ObjectPtr& obj, std::string_view field, Value value);
    // An object of a class, made without its constructor (for scripted results).
    ObjectPtr Make(std::string_view cls);

    // ---- the bridge (recorded; Android-side failures throw JavaException) ----
    void FindClass(std::string_view cls);
    ObjectPtr NewObject(std::string_view cls, std::vector<Value> args);
    Value GetStaticField(std::string_view cls, std::string_view field);
    void SetStaticField(std::string_view cls, std::string_view field, Value value);
    Value CallStatic(std::string_view cls, std::string_view method, std::vector<Value> args, std::string_view signature = {});
    // An instance method: looked up on the object's class and its supers, then on
    // viaClass (the class the caller took the method from) and its supers.
    Value CallMethod(const ObjectPtr& obj, std::string_view viaClass, std::string_view method, std::vector<Value> args,
                     std::string_view signature = {});
    Value GetObjectField(const ObjectPtr& obj, std::string_view field);
    void SetObjectField(const ObjectPtr& obj, std::string_view field, Value value);
    void RecordDispose(std::string_view cls, uint64_t objectId);

    // ---- the record ----
    std::vector<CallRecord> Calls() const;
    // The records whose member is the given name (any kind).
    std::vector<CallRecord> CallsOf(std::string_view member) const;
    void ClearCalls();

    // ---- the UI thread ----
    // Queues fn on the UI thread, which starts on first use and runs jobs in order.
    // An exception of a job is logged and dropped.
    void RunOnUiThread(std::function<void()> fn);
    // Blocks until every job queued before the call has run.
    void WaitForUiThread();
    bool OnUiThread() const;

    // ---- answers to the game ----
    // object, method and one text, as an engine message. The default sink delivers it
    // at once to the engine scene object of that name; called off the main thread it
    // logs and drops the answer (engine objects are main-thread only). Tests may replace it.
    using MessageSink = std::function<void(const std::string& object, const std::string& method, const std::string& text)>;
    void SetMessageSink(MessageSink sink);
    void SendMessage(const std::string& object, const std::string& method, const std::string& text);

private:
    ClassDef* FindEntry(std::string_view cls);  // lock held
    const ClassDef* FindEntry(std::string_view cls) const;
    ClassDef& RequireEntry(std::string_view cls);  // lock held; throws ClassNotFound
    Method ResolveMethod(const std::string& objClass, std::string_view viaClass, std::string_view method);  // lock held
    uint64_t Record(CallRecord record);  // lock held; returns the record's sequence
    // Runs fn outside the lock and records the call with its result or failure.
    Value Invoke(CallRecord record, const Method& fn, ObjectPtr self);
    void UiLoop();

    // Lock order: mutex_ and uiMutex_ are never held together; neither is held while a
    // scripted method, a UI job or the message sink runs (they may call back in).
    mutable std::mutex mutex_;
    std::map<std::string, ClassDef, std::less<>> classes_;
    std::vector<CallRecord> calls_;
    uint64_t nextObjectId_ = 1;
    uint64_t nextSequence_ = 1;
    MessageSink sink_;

    std::mutex uiMutex_;
    std::condition_variable uiCv_;
    std::deque<std::function<void()>> uiJobs_;
    uint64_t uiQueued_ = 0;  // jobs ever queued
    uint64_t uiDone_ = 0;    // jobs ever finished
    bool uiStop_ = false;
    std::thread uiThread_;
    std::atomic<std::thread::id> uiThreadId_{};
};

}  // namespace android
