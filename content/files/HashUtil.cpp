/*
 * Computes MD5 digests through one hasher and one 1 MiB buffer held in a function-local static, so
 * two digests must never be interleaved. Text and byte arrays pass through Md5 in a single Begin,
 * Update, End sequence; GetFileHash runs the same three steps itself and feeds the buffer block by
 * block. GetFileHashFast reads only sixteen small samples and folds their separate digests
 * together. Results leave as text through ToHexString, and an empty string marks a file that could
 * not be hashed.
 */
#include "content/files/HashUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "content/files/Md5Stream.h"
#include "foundation/debug/Debug.h"

namespace BX::Util {
namespace {

using Digest = std::array<uint8_t, 16>;

// The shared hasher and read buffer, made on first use and kept for the run, so a
// digest allocates nothing once warm.
struct Hasher {
    Md5Stream md5;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(1 << 20);

    void Begin() { md5.Reset(); }
    void Update(const void* data, size_t n) { md5.Update({static_cast<const uint8_t*>(data), n}); }
    Digest End() {
        Digest d{};
        md5.Finish(d);
        return d;
    }
};

Hasher& SharedHasher() {
    static Hasher hasher;
    return hasher;
}

Digest Md5(const void* data, size_t n) {
    Hasher& h = SharedHasher();
    h.Begin();
    h.Update(data, n);
    return h.End();
}

// Closes the descriptor on every path.
struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    // A copy would close the same descriptor twice.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
};

// stat follows symbolic links, so a link to a regular file passes; folders, devices and paths that
// cannot be examined do not.
bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads up to n bytes at pos, retrying short reads until end of file. -1 on error.
ssize_t ReadAt(int fd, uint8_t* out, size_t n, off_t pos) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd, out + got, n - got, pos + static_cast<off_t>(got));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // End of file is no error: a 20-byte tail gives 20, and a position at the end gives 0.
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

std::string ErrnoText(int err) { return std::string(std::strerror(err)) + " (errno " + std::to_string(err) + ")"; }

}  // namespace

std::string HashUtil::Get(std::string_view s) {
    Digest d = Md5(s.data(), s.size());
    return ToHexString(d);
}

std::string HashUtil::Get(std::span<const uint8_t> data) {
    Digest d = Md5(data.data(), data.size());
    return ToHexString(d);
}

std::string HashUtil::ToHexString(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(bytes.size() * 2, '0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
    return out;
}

std::string HashUtil::GetFileHash(const std::string& path, int64_t offset) {
    if (!IsRegularFile(path)) {
        Debug::LogErrorFormat("[HashUtil] File doesn't exists: {0}.", path);
        return {};
    }
    FileDescriptor file(path);
    if (file.fd < 0) {
        Debug::LogErrorFormat("[HashUtil] Compute File Hash Error: {0}, Exception: {1}.", path, "open: " + ErrnoText(errno));
        return {};
    }
    ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    Hasher& h = SharedHasher();
    h.Begin();
    // An offset at or past the end makes the first read return 0; the result is then the MD5 of no
    // bytes, not an empty string.
    off_t pos = offset >= 1 ? static_cast<off_t>(offset) : 0;
    for (;;) {
        ssize_t r = ::pread(file.fd, h.buffer.data(), h.buffer.size(), pos);
        if (r < 0) {
            if (errno == EINTR) continue;
            Debug::LogErrorFormat("[HashUtil] Compute File Hash Error: {0}, Exception: {1}.", path, "read: " + ErrnoText(errno));
            // The shared digest is left half fed; the Begin of the next one discards it.
            return {};
        }
        if (r == 0) break;
        h.Update(h.buffer.data(), static_cast<size_t>(r));
        pos += r;
    }
    Digest d = h.End();
    return ToHexString(d);
}

std::string HashUtil::GetFileHashFast(const std::string& path, int64_t /*offset*/) {
    if (!IsRegularFile(path)) return {};
    FileDescriptor file(path);
    if (file.fd < 0) return {};
    struct stat st;
    if (::fstat(file.fd, &st) != 0) return {};
    // For 1600 bytes the step is 100 and samples start at 0, 100 and so on up to 1500, the last
    // covering bytes 1500 to 1531. Below 512 bytes the step is under 32, so samples overlap.
    const int64_t step = static_cast<int64_t>(st.st_size) / 16;
    Digest digest{};
    std::array<uint8_t, 32> sample;
    for (int k = 0; k < 16; ++k) {
        ssize_t n = ReadAt(file.fd, sample.data(), sample.size(), static_cast<off_t>(step * k));
        if (n < 0) return {};
        // Only the n bytes just read are hashed: a sample near the end can be short, and the rest
        // of the array is stale.
        Digest d = Md5(sample.data(), static_cast<size_t>(n));
        for (size_t j = 0; j < digest.size(); ++j) digest[j] ^= d[j];
    }
    return ToHexString(digest);
}

}  // namespace BX::Util
