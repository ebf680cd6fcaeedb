#pragma once
// Builds bundle files and their manifest from a source folder (see README.md).
#include <string>

namespace BX::Tools {

struct BuildOptions {
    std::string source;
    std::string output;
    std::string version;   // empty: the one in bundles.json
    int location = 0;      // BundleLocation of the records
};

// Returns false (and prints why) when the source is unusable.
bool BuildBundles(const BuildOptions& options);

}  // namespace BX::Tools
