/*
 * Resolves the streaming and persistent roots from the current engine, with a fall-back through
 * Android's Java classes for the persistent one. GetPersistentPath tries the engine first, then
 * InternalGetPersistentDataPath, which builds a folder path from external storage and
 * GetPackageName. The lock-guarded cache serves the persistent path only; streaming paths are read
 * from the engine on each call.
 */
#include "foundation/paths/PathUtil.h"

#include <mutex>

#include "platform/android/JavaClass.h"
#include "platform/android/StandardClasses.h"
#include "platform/engine/Engine.h"

namespace BX::Util {
namespace {

// Guards the cache. Lock order: this lock, then the Android runtime's own lock (taken
// inside the bridge calls of the fall-back); nothing calls back into PathUtil.
std::mutex cacheMutex;
std::string persistentDataPath;

std::string EnginePersistentPath() {
    engine::Engine* e = engine::Engine::TryCurrent();
    // With no engine the result is empty, which sends GetPersistentPath to its fall-back.
    return e ? e->application().persistentDataPath : std::string();
}

std::string EngineStreamingPath() {
    engine::Engine* e = engine::Engine::TryCurrent();
    return e ? e->application().streamingAssetsPath : std::string();
}

}  // namespace

std::string PathUtil::GetStreamingPath4WWW() { return EngineStreamingPath(); }

std::string PathUtil::GetStreamingPath4Bundle() { return EngineStreamingPath(); }

std::string PathUtil::GetPersistentPath() {
    // Held through the whole lookup, so threads arriving together wait for one result instead of
    // each making the Java calls.
    std::lock_guard<std::mutex> lock(cacheMutex);
    if (!persistentDataPath.empty()) return persistentDataPath;
    std::string path = EnginePersistentPath();
    if (path.empty()) path = InternalGetPersistentDataPath();
    persistentDataPath = path;
    return path;
}

std::string PathUtil::InternalGetPersistentDataPath() {
    try {
        android::JavaClass environment("android/os/Environment");
        android::JavaObject storage(
            android::AsObject(environment.CallStatic("getExternalStorageDirectory", {}, "()Ljava/io/File;")));
        android::Value absolute = storage.CallVia("java/io/File", "getAbsolutePath", {}, "()Ljava/lang/String;");
        if (absolute.IsNull()) return {};
        return android::AsString(absolute) + "/Android/data/" + GetPackageName() + "/files";
    } catch (...) {
        return {};
    }
}

std::string PathUtil::GetPackageName() {
    try {
        android::JavaClass player(android::kPlayerClass);
        android::JavaObject activity(android::AsObject(player.GetStatic("currentActivity")));
        std::string name = android::AsString(
            activity.CallVia("android/content/ContextWrapper", "getPackageName", {}, "()Ljava/lang/String;"));
        // The name is already held in a std::string, so it does not depend on the Java references
        // released here.
        activity.Dispose();
        player.Dispose();
        return name;
    } catch (...) {
        return {};
    }
}

}  // namespace BX::Util
