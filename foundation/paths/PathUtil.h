#pragma once
// PathUtil: the two device roots every folder of the system is built on, the
// streaming-assets root (read-only, packed into the application) and the persistent
// data root (writable), and the Android package name.
#include <string>

namespace BX::Util {

class PathUtil {
public:
    // The engine's streaming-assets path, unchanged: the form for web-request readers.
    static std::string GetStreamingPath4WWW();
    // The same path: the form for callers that open bundle files.
    static std::string GetStreamingPath4Bundle();
    // The persistent root: the engine's persistent data path, or when that is empty the
    // Android external files folder of the package. Cached once found non-empty; until
    // then every call asks again. Safe to call from several threads.
    static std::string GetPersistentPath();
    // External storage + "/Android/data/" + package + "/files", or "" on any failure.
    static std::string InternalGetPersistentDataPath();
    // The running application's package name, or "" on any failure.
    static std::string GetPackageName();
};

}  // namespace BX::Util
