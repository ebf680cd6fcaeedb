#pragma once
// varnelo::Constants::AssetConstants: where the data package lives, from the engine's own
// folders: "DataPackage.zip" in the persistent data folder, unpacked into
// "<persistent>/DataPackage/", and its built-in copy in the streaming assets. The paths
// are fixed the first time they are asked for with both engine folders set; before
// that (no engine, or an empty folder) they are empty, never a path at the file-system
// root. Main thread only.
#include <string>

namespace varnelo::Constants {

class AssetConstants {
public:
    static constexpr const char* s_DataPackageName = "DataPackage.zip";

    static const std::string& s_DataPackagePath();
    static const std::string& s_DataPackageUnzipPath();
    static const std::string& s_BuiltInDataPackagePath();
};

}  // namespace varnelo::Constants
