/*
 * Looks up scripted classes, runs their methods and keeps a log of bridge calls. A method call
 * resolves its target under mutex_, copies the method out, then goes through Invoke, which logs
 * the start, runs the method unlocked and writes the outcome back into the log entry. Field
 * accesses and failed lookups are logged in one step under the lock. Jobs for the UI thread have
 * their own queue, mutex and counters, and answers to the game leave through a replaceable sink.
 */
#include "platform/android/Runtime.h"

#include <stdexcept>

#include "platform/android/StandardClasses.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThread.h"

namespace android {
namespace {

// Leaves sequence and onUiThread at their defaults; Record stamps both when the entry joins the
// log.
CallRecord NewRecord(CallKind kind, std::string cls, std::string member, std::string signature, std::vector<Value> args) {
    CallRecord r;
    r.kind = kind;
    r.className = std::move(cls);
    r.member = std::move(member);
    r.signature = std::move(signature);
    r.args = std::move(args);
    return r;
}

// The default sink: the engine message to the scene object of that name. Engine
// objects are main-thread only, so an answer sent from another thread is refused.
void DeliverToEngine(const std::string& object, const std::string& method, const std::string& text) {
    if (!engine::IsMainThread()) {
        engine::Log::Error("[android] answer " + method + " sent off the main thread, dropped");
        return;
    }
    engine::Engine* e = engine::Engine::TryCurrent();
    // With no current engine the target is null as well, so that case ends in the same warning as
    // an unknown object.
    engine::SceneObject* target = e ? e->Find(object) : nullptr;
    if (!target) {
        engine::Log::Warning("[android] SendMessage: object " + object + " not found, " + method + " dropped");
        return;
    }
    target->SendMessage(method, text);
}

}  // namespace

Runtime& Runtime::Get() {
    static Runtime runtime;
    return runtime;
}

// The members are ready before the body runs, so the installer can call Define on this object. It
// has to use the reference it is given: during the first Get the static is still under
// construction, and calling Get again from here would re-enter its initialization.
Runtime::Runtime() : sink_(DeliverToEngine) { InstallStandardClasses(*this); }

Runtime::~Runtime() {
    {
        // The flag changes under the mutex so that UiLoop cannot test its condition, miss the
        // change and then sleep through the notification. The join comes after the lock is
        // released, because the loop needs the mutex to finish; jobs already queued still run
        // first.
        std::lock_guard<std::mutex> lock(uiMutex_);
        uiStop_ = true;
    }
    uiCv_.notify_all();
    if (uiThread_.joinable()) uiThread_.join();
}

// ---- scripting ----

void Runtime::Define(ClassDef def) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The name is copied out before def is moved into the map. Replacing a class swaps the whole
    // definition, static values included; objects made earlier hold only the class name, so their
    // next call finds the new one.
    std::string name = def.name_;
    classes_.insert_or_assign(std::move(name), std::move(def));
}

bool Runtime::HasClass(std::string_view name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return FindEntry(name) != nullptr;
}

void Runtime::ScriptStatic(std::string_view cls, std::string_view method, Method fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClassDef* def = FindEntry(cls);
    if (!def) throw std::logic_error("ScriptStatic: no class " + std::string(cls));
    def->staticMethods_[std::string(method)] = std::move(fn);
}

void Runtime::ScriptMethod(std::string_view cls, std::string_view method, Method fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClassDef* def = FindEntry(cls);
    if (!def) throw std::logic_error("ScriptMethod: no class " + std::string(cls));
    def->methods_[std::string(method)] = std::move(fn);
}

void Runtime::SetStatic(std::string_view cls, std::string_view field, Value value) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClassDef* def = FindEntry(cls);
    if (!def) throw std::logic_error("SetStatic: no class " + std::string(cls));
    def->statics_[std::string(field)] = std::move(value);
}

// A missing class and a missing field both read as null here, without a record, whereas
// GetStaticField logs and throws for either.
Value Runtime::Static(std::string_view cls, std::string_view field) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const ClassDef* def = FindEntry(cls);
    if (!def) return {};
    auto it = def->statics_.find(field);
    return it == def->statics_.end() ? Value() : it->second;
}

Value Runtime::Field(const ObjectPtr& obj, std::string_view field) const {
    if (!obj) return {};
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = obj->fields.find(field);
    return it == obj->fields.end() ? Value() : it->second;
}

void Runtime::SetField(const ObjectPtr& obj, std::string_view field, Value value) {
    if (!obj) return;
    std::lock_guard<std::mutex> lock(mutex_);
    obj->fields[std::string(field)] = std::move(value);
}

ObjectPtr Runtime::Make(std::string_view cls) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The class need not be defined; a call on such an object can then resolve only through
    // viaClass. Ids come from the same counter as NewObject's.
    return std::make_shared<Object>(CanonicalClassName(cls), nextObjectId_++);
}

// ---- lookup (lock held) ----

ClassDef* Runtime::FindEntry(std::string_view cls) {
    // The returned pointer is for use under the lock only, since Define may replace the entry once
    // it is released. Callers that go on to run a method copy it out first.
    auto it = classes_.find(CanonicalClassName(cls));
    return it == classes_.end() ? nullptr : &it->second;
}

const ClassDef* Runtime::FindEntry(std::string_view cls) const {
    auto it = classes_.find(CanonicalClassName(cls));
    return it == classes_.end() ? nullptr : &it->second;
}

ClassDef& Runtime::RequireEntry(std::string_view cls) {
    ClassDef* def = FindEntry(cls);
    if (!def) throw JavaException("java.lang.ClassNotFoundException", CanonicalClassName(cls));
    return *def;
}

// Returns a copy, so the method can run after the lock is released. For an object of class A with
// super B and a viaClass C, the order is A, B, then C and its supers; the first match wins. An
// undefined class ends its walk quietly, and an empty result means that neither walk found the
// method.
Method Runtime::ResolveMethod(const std::string& objClass, std::string_view viaClass, std::string_view method) {
    // Walk a class and its supers; the depth bound keeps a cyclic script from hanging.
    auto walk = [&](std::string name) -> Method {
        for (int depth = 0; depth < 32 && !name.empty(); ++depth) {
            const ClassDef* def = FindEntry(name);
            if (!def) break;
            auto it = def->methods_.find(method);
            if (it != def->methods_.end()) return it->second;
            name = def->super_;
        }
        return nullptr;
    };
    if (Method m = walk(objClass)) return m;
    if (Method m = walk(CanonicalClassName(viaClass))) return m;
    return nullptr;
}

uint64_t Runtime::Record(CallRecord record) {
    // OnUiThread reads an atomic and takes no lock, which keeps the rule that mutex_ and uiMutex_
    // are never held together.
    record.onUiThread = OnUiThread();
    // Numbering and appending happen under one lock, so the log stays sorted by sequence.
    record.sequence = nextSequence_++;
    calls_.push_back(std::move(record));
    return calls_.back().sequence;
}

Value Runtime::Invoke(CallRecord record, const Method& fn, ObjectPtr self) {
    // Recorded when the call starts, so calls the method makes come after it; the result
    // is filled in when it returns (unless the record was cleared meanwhile).
    const std::vector<Value> args = record.args;
    const std::string cls = record.className, method = record.member;
    uint64_t sequence;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sequence = Record(std::move(record));
    }
    // Finds the entry again by sequence, because nested calls may have grown the log and moved its
    // storage. The search goes from the back, where recent entries sit: if call 5 made calls 6 and
    // 7, it steps over 7 and 6 to reach 5. After a ClearCalls there is no match and nothing is
    // written.
    auto finish = [&](const Value* result) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
            if (it->sequence != sequence) continue;
            if (result)
                it->result = *result;
            else
                it->threw = true;
            break;
        }
    };
    Call call{*this, cls, method, std::move(self), args};
    try {
        Value result = fn(call);
        finish(&result);
        return result;
    } catch (...) {
        finish(nullptr);
        throw;
    }
}

// ---- the bridge ----

void Runtime::FindClass(std::string_view cls) {
    std::lock_guard<std::mutex> lock(mutex_);
    CallRecord record = NewRecord(CallKind::FindClass, CanonicalClassName(cls), {}, {}, {});
    record.threw = FindEntry(cls) == nullptr;
    // Passed as a copy because threw and className are still read below. A failed lookup is thus
    // logged before it throws.
    Record(record);
    if (record.threw) throw JavaException("java.lang.ClassNotFoundException", record.className);
}

ObjectPtr Runtime::NewObject(std::string_view cls, std::vector<Value> args) {
    ObjectPtr obj;
    Method ctor;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // args is copied here, since the path with a constructor needs it again for the record it
        // builds after the lock is released.
        CallRecord record = NewRecord(CallKind::NewObject, CanonicalClassName(cls), {}, {}, args);
        ClassDef* def = FindEntry(cls);
        if (!def) {
            record.threw = true;
            Record(std::move(record));
            throw JavaException("java.lang.ClassNotFoundException", CanonicalClassName(cls));
        }
        // The id is taken before the constructor runs, so objects made inside it get higher ids:
        // if this one is 4, the first nested one is 5. A constructor that throws still uses up the
        // id.
        obj = std::make_shared<Object>(def->name_, nextObjectId_++);
        ctor = def->constructor_;
        // Without a constructor there is nothing to run unlocked, so the call is logged complete
        // with its result and Invoke is skipped.
        if (!ctor) {
            record.objectId = obj->id;
            record.result = obj;
            Record(std::move(record));
            return obj;
        }
    }
    CallRecord record = NewRecord(CallKind::NewObject, obj->className, {}, {}, std::move(args));
    record.objectId = obj->id;
    // The constructor's own return value is dropped and the object returned instead, so that
    // Invoke stores the object as the record's result.
    Invoke(std::move(record), [&](Call& call) -> Value {
        ctor(call);
        return obj;
    }, obj);
    return obj;
}

Value Runtime::GetStaticField(std::string_view cls, std::string_view field) {
    std::lock_guard<std::mutex> lock(mutex_);
    CallRecord record = NewRecord(CallKind::GetStatic, CanonicalClassName(cls), std::string(field), {}, {});
    const ClassDef* def = FindEntry(cls);
    if (!def) {
        record.threw = true;
        Record(std::move(record));
        throw JavaException("java.lang.ClassNotFoundException", CanonicalClassName(cls));
    }
    auto it = def->statics_.find(field);
    if (it == def->statics_.end()) {
        record.threw = true;
        Record(std::move(record));
        throw JavaException("java.lang.NoSuchFieldError", CanonicalClassName(cls) + "." + std::string(field));
    }
    record.result = it->second;
    Record(record);
    return it->second;
}

void Runtime::SetStaticField(std::string_view cls, std::string_view field, Value value) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The value is copied into the record because the original is moved into the field below. A
    // field that does not exist yet is created.
    CallRecord record = NewRecord(CallKind::SetStatic, CanonicalClassName(cls), std::string(field), {}, {value});
    ClassDef* def = FindEntry(cls);
    record.threw = def == nullptr;
    Record(std::move(record));
    if (!def) throw JavaException("java.lang.ClassNotFoundException", CanonicalClassName(cls));
    def->statics_[std::string(field)] = std::move(value);
}

Value Runtime::CallStatic(std::string_view cls, std::string_view method, std::vector<Value> args, std::string_view signature) {
    Method fn;
    CallRecord record = NewRecord(CallKind::CallStatic, CanonicalClassName(cls), std::string(method), std::string(signature), std::move(args));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const ClassDef* def = FindEntry(cls);
        if (def) {
            // Only the named class is searched; unlike ResolveMethod, this does not climb to its
            // supers.
            auto it = def->staticMethods_.find(method);
            if (it != def->staticMethods_.end()) fn = it->second;
        }
        // An empty fn covers both a missing class and a missing method; def tells them apart once
        // the failure is logged.
        if (!fn) {
            record.threw = true;
            // Built before record is moved away, as the message needs its names.
            std::string what = record.className + "." + record.member;
            Record(std::move(record));
            if (!def) throw JavaException("java.lang.ClassNotFoundException", CanonicalClassName(cls));
            throw JavaException("java.lang.NoSuchMethodError", what);
        }
    }
    return Invoke(std::move(record), fn, nullptr);
}

Value Runtime::CallMethod(const ObjectPtr& obj, std::string_view viaClass, std::string_view method, std::vector<Value> args,
                          std::string_view signature) {
    // A null target throws before any record is made, so the log shows no trace of the call; the
    // object field accessors do the same.
    if (!obj) throw JavaException("java.lang.NullPointerException", "call of " + std::string(method) + " on null");
    Method fn;
    // The record names the object's own class even when the method is found through viaClass.
    CallRecord record = NewRecord(CallKind::CallMethod, obj->className, std::string(method), std::string(signature), std::move(args));
    record.objectId = obj->id;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fn = ResolveMethod(obj->className, viaClass, method);
        if (!fn) {
            record.threw = true;
            std::string what = record.className + "." + record.member;
            Record(std::move(record));
            throw JavaException("java.lang.NoSuchMethodError", what);
        }
    }
    return Invoke(std::move(record), fn, obj);
}

Value Runtime::GetObjectField(const ObjectPtr& obj, std::string_view field) {
    if (!obj) throw JavaException("java.lang.NullPointerException", "field " + std::string(field) + " of null");
    std::lock_guard<std::mutex> lock(mutex_);
    CallRecord record = NewRecord(CallKind::GetField, obj->className, std::string(field), {}, {});
    record.objectId = obj->id;
    auto it = obj->fields.find(field);
    if (it == obj->fields.end()) {
        record.threw = true;
        Record(std::move(record));
        throw JavaException("java.lang.NoSuchFieldError", obj->className + "." + std::string(field));
    }
    record.result = it->second;
    Record(record);
    return it->second;
}

void Runtime::SetObjectField(const ObjectPtr& obj, std::string_view field, Value value) {
    if (!obj) throw JavaException("java.lang.NullPointerException", "field " + std::string(field) + " of null");
    std::lock_guard<std::mutex> lock(mutex_);
    CallRecord record = NewRecord(CallKind::SetField, obj->className, std::string(field), {}, {value});
    record.objectId = obj->id;
    // Logged before the write, with its own copy of the value, as the original is moved into the
    // field next.
    Record(std::move(record));
    obj->fields[std::string(field)] = std::move(value);
}

void Runtime::RecordDispose(std::string_view cls, uint64_t objectId) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the log changes: the object and its class stay usable through other handles.
    CallRecord record = NewRecord(CallKind::Dispose, CanonicalClassName(cls), {}, {}, {});
    record.objectId = objectId;
    Record(std::move(record));
}

// ---- the record ----

std::vector<CallRecord> Runtime::Calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

// An empty member gathers the FindClass, NewObject and Dispose records, which have no member name.
std::vector<CallRecord> Runtime::CallsOf(std::string_view member) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<CallRecord> out;
    for (const auto& c : calls_)
        if (c.member == member) out.push_back(c);
    return out;
}

void Runtime::ClearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    // nextSequence_ is not reset, so a call still running cannot mistake a newer entry for its own
    // when it finishes.
    calls_.clear();
}

// ---- the UI thread ----

void Runtime::RunOnUiThread(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(uiMutex_);
        // Once the destructor has begun, new jobs are dropped without a word.
        if (uiStop_) return;
        uiJobs_.push_back(std::move(fn));
        ++uiQueued_;
        // The new thread waits for uiMutex_ until this block ends, and then finds the job already
        // queued.
        if (!uiThread_.joinable()) uiThread_ = std::thread([this] { UiLoop(); });
    }
    // The loop and the callers of WaitForUiThread share one condition variable; waking a single
    // thread could pick the wrong kind.
    uiCv_.notify_all();
}

void Runtime::WaitForUiThread() {
    std::unique_lock<std::mutex> lock(uiMutex_);
    // A snapshot, so later jobs do not prolong the wait: with 5 queued and 3 done it returns once
    // 5 are done, even if a sixth has arrived. This relies on jobs running in order. Calling it
    // from a UI job would wait on that job itself, which counts as done only after it returns.
    const uint64_t target = uiQueued_;
    uiCv_.wait(lock, [&] { return uiDone_ >= target || uiStop_; });
}

// Until the UI thread starts, the stored id is the default one, which matches no running thread.
bool Runtime::OnUiThread() const { return uiThreadId_.load() == std::this_thread::get_id(); }

void Runtime::UiLoop() {
    uiThreadId_.store(std::this_thread::get_id());
    std::unique_lock<std::mutex> lock(uiMutex_);
    for (;;) {
        uiCv_.wait(lock, [&] { return uiStop_ || !uiJobs_.empty(); });
        // Reached with an empty queue only when stopping; with jobs left, the loop keeps going and
        // drains them before it returns.
        if (uiJobs_.empty()) return;  // stopping with nothing left
        auto job = std::move(uiJobs_.front());
        uiJobs_.pop_front();
        // Released while the job runs, so that the job can queue further jobs without deadlock.
        lock.unlock();
        // An exception that left the thread function would end the process through std::terminate.
        try {
            job();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("[android] exception on the UI thread: ") + e.what());
        } catch (...) {
            engine::Log::Error("[android] exception on the UI thread");
        }
        lock.lock();
        // Counted after a failed job too, or WaitForUiThread would wait for a total that is never
        // reached.
        ++uiDone_;
        uiCv_.notify_all();
    }
}

// ---- answers to the game ----

void Runtime::SetMessageSink(MessageSink sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    sink_ = std::move(sink);
}

void Runtime::SendMessage(const std::string& object, const std::string& method, const std::string& text) {
    MessageSink sink;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied under the lock and called outside it, so the sink may call back into the runtime
        // or replace itself. It runs on the sender's thread, and an empty sink discards the
        // message.
        sink = sink_;
    }
    if (sink) sink(object, method, text);
}

}  // namespace android
