/*
 * Reads, writes, moves, deletes and lists files, and keeps the folder paths that file names are
 * joined to. Init gathers the device roots and InitWithRoots derives the other folders from them,
 * so one of the two has to run before the path getters give anything useful. The WriteFile forms
 * and WriteFileByte end in WriteRange, which fills a temporary neighbour and renames it over the
 * target. System failures arrive through errno or std::error_code, and Report gives them one
 * common log format.
 */
#include "content/files/FileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "content/files/HashUtil.h"
#include "foundation/debug/Debug.h"
#include "foundation/paths/PathUtil.h"
#include "platform/engine/Engine.h"

namespace fs = std::filesystem;

namespace BX {
namespace {

void Report(FileManager::FileOperation op, std::string_view path, std::string_view message) {
    Debug::LogErrorFormat("[FileManager] IOException: {0}, FullPath: {1}, Exception: {2}",
                          FileManager::OperationName(op), path, message);
}

// Takes the error number as a value, so the caller reads errno before later calls can change it.
std::string ErrnoMessage(std::string_view what, int err) {
    return std::string(what) + ": " + std::strerror(err);
}

// The folder part of a path, as the platform's directory-name rule gives it: empty
// for a bare file name, "/" for a file in the root.
std::string FolderOf(const std::string& path) {
    return fs::path(path).parent_path().string();
}

// Sets err only when it returns false.
bool WriteAll(int fd, const uint8_t* data, size_t length, int& err) {
    size_t done = 0;
    // One write may take fewer bytes than asked: if 60 of 100 are taken, the next call starts at
    // byte 60 with 40 left. A call interrupted by a signal is simply repeated.
    while (done < length) {
        ssize_t w = ::write(fd, data + done, length - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        done += static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

const char* FileManager::OperationName(FileOperation op) {
    switch (op) {
        case FileOperation::ReadFile: return "ReadFile";
        case FileOperation::WriteFile: return "WriteFile";
        case FileOperation::DeleteFile: return "DeleteFile";
        case FileOperation::CreateDirectory: return "CreateDirectory";
        case FileOperation::DeleteDirectory: return "DeleteDirectory";
        case FileOperation::ClearDirectory: return "ClearDirectory";
        case FileOperation::CopyFile: return "CopyFile";
        case FileOperation::MoveFile: return "MoveFile";
        case FileOperation::MoveDirectory: return "MoveDirectory";
    }
    // Reached only by a number cast to the enum that matches none of its names.
    return "Unknown";
}

void FileManager::Init() {
    engine::Engine* e = engine::Engine::TryCurrent();
    // Without an engine the cache root is empty; InitWithRoots then reports the failed cache
    // folder and carries on.
    std::string cacheRoot = e ? e->application().temporaryCachePath : std::string();
    InitWithRoots(Util::PathUtil::GetStreamingPath4WWW(), std::move(cacheRoot), Util::PathUtil::GetPersistentPath());
}

void FileManager::InitWithRoots(std::string streamingRoot, std::string cacheRoot, std::string persistentRoot) {
    streamingPath = std::move(streamingRoot);
    abStreamingPath = streamingPath + "/Bundles";
    cachePath = std::move(cacheRoot);
    persistentPath = std::move(persistentRoot);
    CreateDirectory(cachePath);
    // Without a persistent root the folders under it would be made at the file-system
    // root ("/Log", "/Downloads"): they stay unset, and every path built on them is empty.
    if (persistentPath.empty()) {
        Debug::LogError("[FileManager] No persistent data folder: the bundle, log and download folders stay unset.");
        // Cleared, not just left alone, so a second set-up with an empty root does not keep the
        // folders of the first.
        abPersistentPath.clear();
        logPath.clear();
        downloadPath.clear();
        return;
    }
    abPersistentPath = persistentPath + "/Bundles";
    logPath = persistentPath + "/Log";
    downloadPath = persistentPath + "/Downloads";
    CreateDirectory(logPath);
    CreateDirectory(downloadPath);
}

std::string FileManager::Join(const std::string& folder, std::string_view name) {
    // An unset folder names no file (not one at the file-system root).
    if (folder.empty()) return {};
    std::string out;
    out.reserve(folder.size() + 1 + name.size());
    out.append(folder).append("/").append(name);
    return out;
}

// Follows links, so a link to a file counts and a link whose target is gone does not. Anything
// that exists and is not a folder is a file here, and a failed query counts as missing.
bool FileManager::IsFileExist(const std::string& filePath) const {
    std::error_code ec;
    auto st = fs::status(filePath, ec);
    return !ec && fs::exists(st) && !fs::is_directory(st);
}

bool FileManager::IsDirectoryExist(const std::string& directory) const {
    std::error_code ec;
    return fs::is_directory(directory, ec);
}

// The size from fstat only reserves memory. The loop reads until the end of the file, so the
// result is right even if the file changes length meanwhile or reports a size of 0.
std::optional<FileManager::Bytes> FileManager::ReadFile(const std::string& filePath) {
    if (!IsFileExist(filePath)) return std::nullopt;
    int fd = ::open(filePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Report(FileOperation::ReadFile, filePath, ErrnoMessage("open", errno));
        return std::nullopt;
    }
    Bytes out;
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    uint8_t chunk[64 * 1024];
    for (;;) {
        ssize_t r = ::read(fd, chunk, sizeof chunk);
        if (r < 0) {
            if (errno == EINTR) continue;
            // Saved first, because close may overwrite errno before the report is made.
            int err = errno;
            ::close(fd);
            Report(FileOperation::ReadFile, filePath, ErrnoMessage("read", err));
            return std::nullopt;
        }
        if (r == 0) break;
        out.insert(out.end(), chunk, chunk + r);
    }
    ::close(fd);
    return out;
}

bool FileManager::WriteFile(const std::string& filePath, std::string_view data) {
    if (data.empty()) {
        Debug::LogError("WriteFile data is null!");
        return false;
    }
    // The range form works on a byte vector, so the text is copied into one.
    Bytes bytes(data.begin(), data.end());
    return WriteFile(filePath, &bytes, 0, static_cast<int>(bytes.size()));
}

bool FileManager::WriteFile(const std::string& filePath, const Bytes* data) {
    if (data == nullptr) {
        Debug::LogError("WriteFile data is null!");
        return false;
    }
    return WriteFile(filePath, data, 0, static_cast<int>(data->size()));
}

// The checks for negative numbers come before the casts to size_t, where a negative value would
// turn into a huge one; adding as size_t also keeps two large ints from overflowing. With 10 bytes
// of data, offset 4 and length 6 pass (4 + 6 = 10), while length 7 is refused.
bool FileManager::WriteFile(const std::string& filePath, const Bytes* data, int offset, int length) {
    if (data == nullptr) {
        Debug::LogError("WriteFile data is null!");
        return false;
    }
    // A range outside the data is the caller's error: refuse it before touching the
    // file, so an existing file keeps its contents.
    if (offset < 0 || length < 0 || static_cast<size_t>(offset) + static_cast<size_t>(length) > data->size()) {
        Report(FileOperation::WriteFile, filePath,
               Debug::FormatArgs("range offset {0}, length {1} lies outside data of {2} bytes", offset, length,
                                 data->size()));
        return false;
    }
    std::string folder = FolderOf(filePath);
    // The result is not needed here: if the folder cannot be made, opening the temporary file in
    // WriteRange fails and decides the outcome.
    if (!folder.empty() && !IsDirectoryExist(folder)) CreateDirectory(folder);
    return WriteRange(filePath, data->data() + offset, static_cast<size_t>(length));
}

bool FileManager::WriteFileByte(const std::string& filePath, const Bytes* data) {
    if (data == nullptr) {
        Debug::LogError("WriteFile data is null!");
        return false;
    }
    // Goes straight to WriteRange without making the parent folder, so a missing one shows up as a
    // failed open.
    return WriteRange(filePath, data->data(), data->size());
}

// Afterwards the file holds exactly the bytes. They go to a new file beside it that
// replaces the old one only once it is complete and on disk, so a failed write (a full
// disk, an error, the process ending) leaves the old file as it was and no partial file.
bool FileManager::WriteRange(const std::string& filePath, const uint8_t* data, size_t length) {
    // Counts the writes of this process, so that two of them never share a temporary name. It is a
    // plain variable without a lock, which relies on the main-thread rule.
    static uint64_t serial = 0;
    std::string failure;
    struct stat old;
    // The old file's state is kept for two uses: the permission check below and copying its mode
    // to the new file.
    const bool replacing = ::stat(filePath.c_str(), &old) == 0;
    // A file the process may not write stays refused, as an in-place write refuses it.
    if (replacing && ::access(filePath.c_str(), W_OK) != 0) {
        Report(FileOperation::WriteFile, filePath, ErrnoMessage("open", errno));
        return false;
    }
    const fs::path target(filePath);
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "." + std::string.
    std::string tempName = ".";
    // For "save.dat", the first write of process 812 gives ".save.dat.writing-812-1".
    tempName += target.filename().string();
    tempName += ".writing-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    // It has to lie in the target's own folder: rename works only within one file system, and
    // there it swaps the file in a single step.
    const std::string temp = (target.parent_path() / tempName).string();
    // O_EXCL makes the open fail if the name is already there, so a file left by someone else is
    // never written into.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        failure = ErrnoMessage("open", errno);
    } else {
        int err = 0;
        // The steps run in order and the first failure skips the rest. The new file would
        // otherwise have default permissions, so the old mode is copied to it; the mask drops the
        // file type bits from st_mode. The sync comes before the rename, or a crash could leave
        // the target's name on a file whose bytes never reached the disk.
        if (!WriteAll(fd, data, length, err)) {
            failure = ErrnoMessage("write", err);
        } else if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0) {
            failure = ErrnoMessage("chmod", errno);
        } else if (::fsync(fd) != 0) {
            failure = ErrnoMessage("sync", errno);
        }
        // A close error is recorded only when nothing failed earlier, so the report names the
        // first cause.
        if (::close(fd) != 0 && failure.empty()) failure = ErrnoMessage("close", errno);
        if (failure.empty() && ::rename(temp.c_str(), filePath.c_str()) != 0) failure = ErrnoMessage("rename", errno);
        // Needed after any failure, including a failed rename. After a successful rename the
        // temporary name no longer exists and must not be touched.
        if (!failure.empty()) ::unlink(temp.c_str());
    }
    if (failure.empty()) return true;
    Report(FileOperation::WriteFile, filePath, failure);
    return false;
}

bool FileManager::DeleteFile(const std::string& filePath) {
    // Nothing to delete counts as success, without a report.
    if (!IsFileExist(filePath)) return true;
    if (::unlink(filePath.c_str()) != 0) {
        Report(FileOperation::DeleteFile, filePath, ErrnoMessage("unlink", errno));
        return false;
    }
    return true;
}

// A missing source returns false without a report. The later steps share one error code: if making
// the target folder fails, the rename is skipped and that error is reported.
bool FileManager::MoveFile(const std::string& srcPath, const std::string& destPath) {
    if (!IsFileExist(srcPath)) return false;
    std::error_code ec;
    if (IsFileExist(destPath)) {
        // The same file under another spelling: deleting the destination would delete
        // the source, and the move has nothing to do.
        std::error_code srcError, destError;
        const fs::path from = fs::canonical(srcPath, srcError);
        const fs::path to = fs::canonical(destPath, destError);
        if (!srcError && !destError && from == to) return true;
        DeleteFile(destPath);
    }
    std::string folder = FolderOf(destPath);
    if (!folder.empty() && !IsDirectoryExist(folder)) fs::create_directories(folder, ec);
    if (!ec) {
        fs::rename(srcPath, destPath, ec);
        // Rename cannot cross file systems, so the file is copied instead. The source is removed
        // only after the copy succeeded, so a failed copy does not lose it.
        if (ec == std::errc::cross_device_link) {
            ec.clear();
            fs::copy_file(srcPath, destPath, fs::copy_options::overwrite_existing, ec);
            if (!ec) fs::remove(srcPath, ec);
        }
    }
    if (ec) {
        Report(FileOperation::MoveFile, srcPath + " to " + destPath, ec.message());
        return false;
    }
    return true;
}

bool FileManager::CreateDirectory(const std::string& directoryPath) {
    std::error_code ec;
    if (directoryPath.empty()) {
        Report(FileOperation::CreateDirectory, directoryPath, "empty path");
        return false;
    }
    fs::create_directories(directoryPath, ec);
    // A folder that already exists is a success. The second test catches a path that is occupied
    // by something other than a folder when no error was given.
    if (ec || !IsDirectoryExist(directoryPath)) {
        Report(FileOperation::CreateDirectory, directoryPath, ec ? ec.message() : "a file is in the way");
        return false;
    }
    return true;
}

bool FileManager::DeleteDirectory(const std::string& directoryPath) {
    std::error_code ec;
    if (!IsDirectoryExist(directoryPath)) {
        Report(FileOperation::DeleteDirectory, directoryPath, "no such directory");
        return false;
    }
    // The system's rmdir removes only an empty folder, so contents are never deleted through this
    // method.
    if (::rmdir(directoryPath.c_str()) != 0) {
        Report(FileOperation::DeleteDirectory, directoryPath, ErrnoMessage("rmdir", errno));
        return false;
    }
    return true;
}

// Lists the top level completely before deleting, so the iterator never walks a folder that is
// changing. It stops at the first failure, and what was deleted up to then stays deleted. Without
// includeSubDir the sub-folders and their contents are kept.
bool FileManager::ClearDirectory(const std::string& directoryPath, bool includeSubDir) {
    std::error_code ec;
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    fs::directory_iterator it(directoryPath, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code kindError;
        if (it->is_directory(kindError)) {
            folders.push_back(it->path());
        } else {
            files.push_back(it->path());
        }
    }
    if (ec) {
        Report(FileOperation::ClearDirectory, directoryPath, ec.message());
        return false;
    }
    for (const auto& f : files) {
        // A file that vanished since the listing makes remove return false with no error set, and
        // that is not a failure.
        if (!fs::remove(f, ec) && ec) {
            Report(FileOperation::ClearDirectory, directoryPath, ec.message() + ": " + f.string());
            return false;
        }
    }
    if (includeSubDir) {
        for (const auto& d : folders) {
            // Removes a linked folder as a link, without following it into its target.
            fs::remove_all(d, ec);
            if (ec) {
                Report(FileOperation::ClearDirectory, directoryPath, ec.message() + ": " + d.string());
                return false;
            }
        }
    }
    return true;
}

bool FileManager::ClearDirectory(const std::string& fullPath, const std::vector<std::string>* fileExtensionFilter,
                                 const std::vector<std::string>* folderFilter) {
    // A plain substring test on the full path, not a wildcard or a true extension test: ".tmp"
    // matches "/c/a.tmp" and also "/c/a.tmp.bak". An empty list matches nothing, while an empty
    // entry matches every path.
    auto matches = [](const std::string& path, const std::vector<std::string>& filter) {
        for (const auto& entry : filter) {
            if (path.find(entry) != std::string::npos) return true;
        }
        return false;
    };
    std::error_code ec;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    fs::directory_iterator it(fullPath, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code kindError;
        (it->is_directory(kindError) ? folders : files).push_back(it->path().string());
    }
    // A folder that cannot be listed gives false without a report. Once listed, the result is true
    // even if single deletions fail; those are reported by DeleteFile and DeleteDirectory.
    if (ec) return false;
    if (fileExtensionFilter) {
        for (const auto& f : files) {
            if (matches(f, *fileExtensionFilter)) DeleteFile(f);
        }
    }
    if (folderFilter) {
        for (const auto& d : folders) {
            if (matches(d, *folderFilter)) DeleteDirectory(d);
        }
    }
    return true;
}

std::string FileManager::GetFileMD5(const std::string& filePath) { return Util::HashUtil::GetFileHash(filePath, 0); }

int64_t FileManager::GetFileSize(const std::string& filePath) {
    if (!IsFileExist(filePath)) return 0;
    struct stat st;
    // The file was there a moment ago, so a failure here is a real error and gives -1, which
    // callers can tell from the 0 of a missing or empty file.
    if (::stat(filePath.c_str(), &st) != 0) {
        Report(FileOperation::ReadFile, filePath, ErrnoMessage("stat", errno));
        return -1;
    }
    return static_cast<int64_t>(st.st_size);
}

std::optional<std::string> FileManager::EraseExtension(const std::optional<std::string>& fullName) {
    if (!fullName) return std::nullopt;
    return EraseExtension(std::string_view(*fullName));
}

// Cuts at the last dot only, so "a.tar.gz" becomes "a.tar". A text whose only dot comes first,
// such as ".cfg", is returned whole.
std::string FileManager::EraseExtension(std::string_view fullName) {
    size_t p = fullName.rfind('.');
    if (p == std::string_view::npos || p == 0) return std::string(fullName);
    return std::string(fullName.substr(0, p));
}

// The result keeps its dot: "a.txt" gives ".txt". Text without a dot, with its only dot in front,
// or ending in a dot ("a.") gives empty text.
std::string FileManager::GetExtension(std::string_view fullName) {
    size_t p = fullName.rfind('.');
    if (p == std::string_view::npos || p == 0 || p + 1 >= fullName.size()) return {};
    return std::string(fullName.substr(p));
}

// Only the part after the last slash is searched, so dots in folder names do not matter:
// "/v1.2/ui.ab" gives "ui". Unlike in EraseExtension, a name such as ".cfg" gives empty text.
std::string FileManager::GetNameWithoutExtension(std::string_view fullPath) {
    size_t slash = fullPath.rfind('/');
    std::string_view name = slash == std::string_view::npos ? fullPath : fullPath.substr(slash + 1);
    size_t p = name.rfind('.');
    return std::string(p == std::string_view::npos ? name : name.substr(0, p));
}

bool FileManager::MatchesPattern(std::string_view name, std::string_view pattern) {
    // Iterative wildcard match with single-star backtracking.
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    // With name "xabab" and pattern "*ab", the star first takes nothing, then "x". The pattern now
    // fits the first "ab" but ends while name characters remain, so the star grows to "xa" and
    // then "xab", after which the last "ab" fits and both texts end together.
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the latest star takes one more character and matching restarts just
            // behind it. Earlier stars need no retry, so two positions are enough and no recursion
            // is needed.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here; whatever is left of the pattern after trailing stars would need
    // more characters, so it means no match.
    return p == pattern.size();
}

void FileManager::ForeachFile(const std::string& directoryPath, const std::function<void(const std::string&)>& action,
                              std::string_view searchPattern, bool topDirectoryOnly) {
    if (!action || !IsDirectoryExist(directoryPath)) return;
    std::vector<std::string> found;
    auto consider = [&](const fs::directory_entry& e) {
        std::error_code kindError;
        // Folders are never handed to the action, nor are links that lead to folders.
        if (e.is_directory(kindError)) return;
        if (MatchesPattern(e.path().filename().string(), searchPattern)) found.push_back(e.path().string());
    };
    // A listing error ends the walk without a report, and the files found before it are still
    // passed to the action.
    std::error_code ec;
    if (topDirectoryOnly) {
        for (fs::directory_iterator it(directoryPath, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            consider(*it);
    } else {
        // Sub-folders that may not be opened are passed over instead of ending the walk. Linked
        // folders are not entered, so a link back to a parent cannot cause an endless loop.
        for (fs::recursive_directory_iterator it(directoryPath, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            consider(*it);
    }
    // Listed first, called after: the action may create or delete files in the folder.
    for (const auto& path : found) action(path);
}

}  // namespace BX
