/*
 * Prepares, prunes, lists, compares and copies whole folder trees. The folder methods log their
 * failures through Failed and, where they can, go on with the remaining entries, while
 * CompareFileContent throws std::system_error because its false already means that the contents
 * differ. The methods share no state. The recursive ones read one folder to its end before
 * descending or removing anything.
 */
#include "content/files/FileUtil.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/debug/Debug.h"

namespace fs = std::filesystem;

namespace BX::Util {
namespace {

void Failed(std::string_view what, const std::string& path, const std::error_code& ec) {
    Debug::LogErrorFormat("[FileUtil] {0} {1}: {2}", what, path, ec.message());
}

// Closes the descriptor on every path.
struct ReadFile {
    int fd = -1;
    // When this throws, the destructor does not run, so close is never called on a descriptor that
    // was not opened.
    explicit ReadFile(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path);
    }
    ~ReadFile() { ::close(fd); }
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    // Fills up to n bytes (fewer only at the end of the file).
    size_t Read(uint8_t* out, size_t n, const std::string& path) {
        size_t got = 0;
        // A single read may return less than asked before the end of the file, so it is repeated
        // until the buffer is full. CompareFileContent depends on this: it takes a short block as
        // the end.
        while (got < n) {
            const ssize_t r = ::read(fd, out + got, n - got);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) throw std::system_error(errno, std::generic_category(), "cannot read " + path);
            if (r == 0) break;
            got += static_cast<size_t>(r);
        }
        return got;
    }
};

}  // namespace

// With deleteExisting false, an existing folder keeps its contents. A failed removal is logged and
// the folder is still created if missing.
void FileUtil::PrepareEmptyFolder(const std::string& outputPath, bool deleteExisting) {
    std::error_code ec;
    if (deleteExisting && fs::exists(outputPath, ec)) {
        fs::remove_all(outputPath, ec);
        if (ec) Failed("cannot remove", outputPath, ec);
    }
    fs::create_directories(outputPath, ec);
    if (ec) Failed("cannot create", outputPath, ec);
}

// Works from the deepest folders up and returns true only if dir itself was removed. A folder that
// held nothing but empty folders is therefore removed too.
bool FileUtil::RemoveEmptyDirectories(const std::string& dir) {
    std::error_code ec;
    std::vector<fs::path> folders;
    bool holdsFile = false;
    for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code kind;
        // A link to a folder counts as a file: it keeps its parent alive, and the walk never
        // leaves the tree through it.
        if (it->is_directory(kind) && !it->is_symlink(kind))
            folders.push_back(it->path());
        else
            holdsFile = true;
    }
    if (ec) {
        Failed("cannot list", dir, ec);
        return false;
    }
    bool allRemoved = true;
    // The recursive call stands on the left of the "&&" so that it runs for every sub-folder, even
    // after one of them could not be removed.
    for (const fs::path& sub : folders) allRemoved = RemoveEmptyDirectories(sub.string()) && allRemoved;
    if (!allRemoved || holdsFile) return false;
    fs::remove(dir, ec);
    if (ec) {
        Failed("cannot remove", dir, ec);
        return false;
    }
    return true;
}

// Adds names built from prefix, not from dir: with prefix "res", the file "ui/a.png" below dir is
// stored as "res/ui/a.png". The set is added to and never cleared, so several calls can fill it.
void FileUtil::GetAllFiles(const std::string& dir, const std::string& prefix, std::set<std::string>& files,
                           std::optional<std::string_view> ignoreDirectoryName, bool /*ignoreMeta*/) {
    if (dir.empty()) return;
    std::error_code ec;
    std::vector<fs::path> folders;
    for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code kind;
        if (it->is_directory(kind))
            folders.push_back(it->path());
        else
            files.insert(prefix + "/" + it->path().filename().string());
    }
    if (ec) {
        Failed("cannot list", dir, ec);
        return;
    }
    for (const fs::path& sub : folders) {
        const std::string name = sub.filename().string();
        // Skips a folder, with everything below it, if its name merely contains the given text:
        // "tmp" also skips "tmp_old".
        if (ignoreDirectoryName && name.find(*ignoreDirectoryName) != std::string::npos) continue;
        GetAllFiles(sub.string(), prefix + "/" + name, files, ignoreDirectoryName, false);
    }
}

bool FileUtil::CompareFileContent(const std::string& first, const std::string& second) {
    ReadFile a(first);
    ReadFile b(second);
    std::error_code ec;
    const auto lengthA = fs::file_size(first, ec);
    if (ec) throw std::system_error(ec, "cannot size " + first);
    const auto lengthB = fs::file_size(second, ec);
    if (ec) throw std::system_error(ec, "cannot size " + second);
    // Different lengths settle the answer without reading any contents.
    if (lengthA != lengthB) return false;
    constexpr size_t kBlock = 1 << 20;
    std::vector<uint8_t> bufferA(kBlock), bufferB(kBlock);
    for (;;) {
        const size_t n = a.Read(bufferA.data(), kBlock, first);
        const size_t m = b.Read(bufferB.data(), kBlock, second);
        if (n != m || std::memcmp(bufferA.data(), bufferB.data(), n) != 0) return false;
        // Both blocks have the same length here, so a short one means that both files ended. Files
        // of 2.5 MiB take three rounds, the last with half a block; files of exactly 1 MiB take a
        // second round that reads 0 bytes.
        if (n < kBlock) return true;
    }
}

// The place of each entry under the destination is its path with the source folder in
// front replaced: only that leading part, so a sub-folder that repeats the source's
// name further down keeps its place.
void FileUtil::CopyDirectory(const std::string& sourcePath, const std::string& destinationPath) {
    std::error_code ec;
    const fs::path source(sourcePath);
    const fs::path destination(destinationPath);
    // The whole tree is listed before anything is created, so a new destination inside the source
    // is not walked into and copied again.
    std::vector<fs::path> folders, files;
    for (fs::recursive_directory_iterator it(source, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code kind;
        (it->is_directory(kind) ? folders : files).push_back(it->path());
    }
    // An incomplete listing copies nothing at all, whereas later failures are logged one by one
    // and the copying goes on.
    if (ec) {
        Failed("cannot list", sourcePath, ec);
        return;
    }
    // The destination itself too, so the top folder's files have a place.
    fs::create_directories(destination, ec);
    if (ec) Failed("cannot create", destinationPath, ec);
    for (const fs::path& folder : folders) {
        // With source "/a/ui", the folder "/a/ui/x/ui" becomes "x/ui" under the destination.
        const fs::path to = destination / folder.lexically_relative(source);
        fs::create_directories(to, ec);
        if (ec) Failed("cannot create", to.string(), ec);
    }
    for (const fs::path& file : files) {
        const fs::path to = destination / file.lexically_relative(source);
        // Files already at the destination are overwritten; others there that the source lacks are
        // left in place.
        fs::copy_file(file, to, fs::copy_options::overwrite_existing, ec);
        if (ec) Failed("cannot copy", file.string() + " to " + to.string(), ec);
    }
}

}  // namespace BX::Util
