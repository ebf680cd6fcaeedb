#pragma once
// BX::Util::FileUtil: folder utilities of the build tools (nothing in the client calls
// them). Failures are logged with the tag "[FileUtil]" and the walk goes on, except in
// CompareFileContent, which throws when a file cannot be read.
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace BX::Util {

class FileUtil {
public:
    // An existing folder is kept unless deleteExisting, which removes it with everything
    // in it; then the folder is made (with its parents).
    static void PrepareEmptyFolder(const std::string& outputPath, bool deleteExisting);
    // Depth first: a folder whose sub-folders were all removed and that holds no file is
    // removed. Whether dir itself was removed.
    static bool RemoveEmptyDirectories(const std::string& dir);
    // Adds prefix + "/" + name for every file of dir to files, then walks every sub-folder
    // whose name does not contain ignoreDirectoryName (all of them without one) with
    // prefix + "/" + its name. An empty dir adds nothing; ignoreMeta is not used.
    static void GetAllFiles(const std::string& dir, const std::string& prefix, std::set<std::string>& files,
                            std::optional<std::string_view> ignoreDirectoryName, bool ignoreMeta);
    // True exactly when both files have the same length and bytes (two empty files are
    // equal). A file that cannot be opened or read throws std::system_error; both files
    // are closed on every path.
    static bool CompareFileContent(const std::string& first, const std::string& second);
    // Makes every sub-folder of sourcePath, at any depth, under destinationPath, then
    // copies every file to its place there, replacing existing files.
    static void CopyDirectory(const std::string& sourcePath, const std::string& destinationPath);
};

}  // namespace BX::Util
