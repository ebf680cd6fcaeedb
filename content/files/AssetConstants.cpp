/*
 * Builds the three data package paths on the first successful request and serves them from one
 * function-local object. The accessors go through ThePaths, which asks the current engine for its
 * folders and repeats that, with a log line, on every call until both are known.
 */
#include "content/files/AssetConstants.h"

#include "foundation/debug/Debug.h"
#include "platform/engine/Engine.h"

namespace varnelo::Constants {
namespace {

struct Paths {
    bool set = false;
    std::string package, unzip, builtIn;
};

const Paths& ThePaths() {
    static Paths paths;
    // A separate object, so a caller that came too early holds a reference to text that stays
    // empty after the real paths are filled in.
    static const Paths none;
    if (paths.set) return paths;
    engine::Engine* eng = engine::Engine::TryCurrent();
    const std::string persistent = eng ? eng->application().persistentDataPath : std::string();
    const std::string streaming = eng ? eng->application().streamingAssetsPath : std::string();
    if (persistent.empty() || streaming.empty()) {
        BX::Debug::LogError("[AssetConstants] The engine's data folders are not set: no data package paths.");
        return none;
    }
    paths.package = persistent + "/" + AssetConstants::s_DataPackageName;
    paths.unzip = persistent + "/DataPackage/";
    paths.builtIn = streaming + "/" + AssetConstants::s_DataPackageName;
    paths.set = true;
    return paths;
}

}  // namespace

const std::string& AssetConstants::s_DataPackagePath() { return ThePaths().package; }
const std::string& AssetConstants::s_DataPackageUnzipPath() { return ThePaths().unzip; }
const std::string& AssetConstants::s_BuiltInDataPackagePath() { return ThePaths().builtIn; }

}  // namespace varnelo::Constants
