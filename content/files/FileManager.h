#pragma once
// BX::FileManager: the scripts' file and folder service. Every path is a full path;
// failures are logged as "[FileManager] IOException: ..." reports and turned into the
// neutral result each operation names. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/singleton/Singleton.h"

namespace BX {

class FileManager : public Singleton<FileManager> {
public:
    // Names the operation in failure reports. CopyFile and MoveDirectory are never reported.
    enum class FileOperation : int32_t {
        ReadFile = 0,
        WriteFile = 1,
        DeleteFile = 2,
        CreateDirectory = 3,
        DeleteDirectory = 4,
        ClearDirectory = 5,
        CopyFile = 6,
        MoveFile = 7,
        MoveDirectory = 8,
    };
    static const char* OperationName(FileOperation op);

    using Bytes = std::vector<uint8_t>;

    // Instance() is the one object, set up by Init on first use. An object made
    // directly has not run Init: its folder texts are empty.
    FileManager() = default;

    // Names the folders from the device roots and makes the cache, log and download
    // folders (a failure is reported and set-up goes on). An empty persistent root is
    // refused with a log: the folders under it stay unset (empty), so nothing is made
    // or written at the file-system root. A path built on an unset folder is empty.
    void Init() override;
    // Same, from explicit roots (the engine's streaming, temporary-cache and persistent paths).
    void InitWithRoots(std::string streamingRoot, std::string cacheRoot, std::string persistentRoot);

    bool IsFileExist(const std::string& filePath) const;
    bool IsDirectoryExist(const std::string& directory) const;

    // The whole file; nullopt without a report when it does not exist.
    std::optional<Bytes> ReadFile(const std::string& filePath);

    // Text form: empty text logs "WriteFile data is null!" and fails.
    bool WriteFile(const std::string& filePath, std::string_view data);
    // Null data logs "WriteFile data is null!" and fails; an empty array gives an empty file.
    bool WriteFile(const std::string& filePath, const Bytes* data);
    bool WriteFile(const std::string& filePath, const Bytes& data) { return WriteFile(filePath, &data); }
    // Replaces the file by data[offset, offset + length), making missing parent folders.
    // A range outside the data is reported and leaves any existing file untouched. The
    // bytes go to a new file that replaces the old one once complete: a failed write
    // leaves the old file as it was (and no partial file).
    bool WriteFile(const std::string& filePath, const Bytes* data, int offset, int length);
    // Create or replace with exactly the data, as safely; the parent folder must exist.
    bool WriteFileByte(const std::string& filePath, const Bytes* data);

    bool DeleteFile(const std::string& filePath);
    bool MoveFile(const std::string& srcPath, const std::string& destPath);
    bool CreateDirectory(const std::string& directoryPath);
    // Removes an empty folder; anything else is reported and fails.
    bool DeleteDirectory(const std::string& directoryPath);
    bool ClearDirectory(const std::string& directoryPath, bool includeSubDir);
    // Deletes the top-level files and empty sub-folders whose full path contains any
    // entry of the matching filter (a null filter skips that kind).
    bool ClearDirectory(const std::string& fullPath, const std::vector<std::string>* fileExtensionFilter,
                        const std::vector<std::string>* folderFilter);

    std::string GetFileMD5(const std::string& filePath);
    // Bytes; 0 when missing; -1 with a report on failure.
    int64_t GetFileSize(const std::string& filePath);

    static std::optional<std::string> EraseExtension(const std::optional<std::string>& fullName);
    static std::string EraseExtension(std::string_view fullName);
    static std::string GetExtension(std::string_view fullName);
    static std::string GetNameWithoutExtension(std::string_view fullPath);

    const std::string& GetStreamingPath() const { return streamingPath; }
    const std::string& GetABStreamingPath() const { return abStreamingPath; }
    std::string GetABStreamingPath(std::string_view fileName) const { return Join(abStreamingPath, fileName); }
    const std::string& GetABPersistentPath() const { return abPersistentPath; }
    const std::string& GetCachePath() const { return cachePath; }
    std::string GetCachePath(std::string_view fileName) const { return Join(cachePath, fileName); }
    const std::string& GetDownloadPath() const { return downloadPath; }
    std::string GetDownloadPath(std::string_view fileName) const { return Join(downloadPath, fileName); }
    const std::string& GetLogPath() const { return logPath; }
    std::string GetLogPath(std::string_view fileName) const { return Join(logPath, fileName); }

    void ClearPersistentData() { ClearDirectory(persistentPath, true); }
    void ClearTemporaryCache() { ClearDirectory(cachePath, true); }

    // Calls action with the full path of every file whose name matches the wildcard
    // pattern ('*' any run, '?' one character), in the top folder or in all sub-folders.
    void ForeachFile(const std::string& directoryPath, const std::function<void(const std::string&)>& action,
                     std::string_view searchPattern, bool topDirectoryOnly);

    // The wildcard rule of ForeachFile, on a file name.
    static bool MatchesPattern(std::string_view name, std::string_view pattern);

    std::string streamingPath;
    std::string abStreamingPath;
    std::string cachePath;
    std::string persistentPath;
    std::string abPersistentPath;
    std::string logPath;
    std::string downloadPath;

private:
    static std::string Join(const std::string& folder, std::string_view name);
    bool WriteRange(const std::string& filePath, const uint8_t* data, size_t length);
};

}  // namespace BX
