/*
 * Reads single entries out of a packed file: three magic bytes, a little-endian entry count, a
 * table of names and sizes, then the contents back to back in table order. Load parses and checks
 * the table and keeps only names, sizes and the offset where the contents begin. GetData derives
 * an entry's place from those and opens the file again for each read, so no descriptor is held
 * between calls. Get adds the scrambled twin as a second choice when the plain name gives no data.
 */
#include "content/packed/VFS.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "content/packed/Encryption.h"
#include "foundation/debug/Debug.h"

namespace BX::Util {
namespace {

// A read-only file read through a small buffer, closed on every path.
class TableReader {
public:
    explicit TableReader(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~TableReader() {
        if (fd_ >= 0) ::close(fd_);
    }
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    bool ok() const { return fd_ >= 0; }
    bool failed() const { return failed_; }
    int64_t length() const {
        struct stat st;
        return ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
    }
    // Counts the bytes handed to the caller, not those already buffered, so it is the file offset
    // of the next unread byte. Load relies on that for headerOffset.
    int64_t position() const { return consumed_; }

    // Reads up to n bytes; returns how many (fewer only at the end of the file).
    size_t Read(uint8_t* out, size_t n) {
        size_t got = 0;
        while (got < n) {
            // Equal indexes mean the buffer is used up, which is also the state before the first
            // read.
            if (pos_ == end_ && !Fill()) break;
            size_t take = std::min(n - got, end_ - pos_);
            std::memcpy(out + got, buf_ + pos_, take);
            pos_ += take;
            got += take;
        }
        consumed_ += static_cast<int64_t>(got);
        return got;
    }

    bool ReadInt32(int32_t& v) {
        uint8_t b[4];
        if (Read(b, 4) != 4) return false;
        // Lowest byte first: 2C 01 00 00 gives 44 + 256 = 300. Widening to uint32_t keeps the
        // shift by 24 out of the sign bit of an int.
        v = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
        return true;
    }

    // 7 bits per byte, lowest group first, at most 5 bytes.
    enum class VarResult { Ok, End, Bad };
    // The top bit of a byte says that another follows: AC 02 gives 0x2C + (2 << 7) = 44 + 256 =
    // 300.
    VarResult Read7BitInt(int32_t& v) {
        uint32_t value = 0;
        for (int i = 0; i < 5; ++i) {
            uint8_t b;
            if (Read(&b, 1) != 1) return VarResult::End;
            // Four bytes fill 28 bits, so the fifth has room for four more. The mask also covers
            // its continuation bit, which makes the fifth byte the last one allowed. Bit 31 can
            // still be set, so the caller has to test for a negative result.
            if (i == 4 && (b & 0xF0) != 0) return VarResult::Bad;
            value |= uint32_t(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) {
                v = static_cast<int32_t>(value);
                return VarResult::Ok;
            }
        }
        return VarResult::Bad;
    }

private:
    bool Fill() {
        for (;;) {
            ssize_t r = ::read(fd_, buf_, sizeof buf_);
            if (r < 0 && errno == EINTR) continue;
            // Lets Load tell a read error from a plain end of file, as Read returns a short count
            // for both.
            if (r < 0) failed_ = true;
            if (r <= 0) return false;
            pos_ = 0;
            end_ = static_cast<size_t>(r);
            return true;
        }
    }

    int fd_;
    uint8_t buf_[16 * 1024];
    size_t pos_ = 0, end_ = 0;
    int64_t consumed_ = 0;
    bool failed_ = false;
};

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Three magic bytes and the four-byte count. In a file of 57 bytes Load thus accepts at most (57 -
// 7) / 5 = 10 entries.
constexpr int64_t kMagicAndCount = 7;
constexpr int64_t kSmallestEntry = 5;  // a one-byte name length and the size

}  // namespace

std::unique_ptr<VFS> VFS::Load(const std::string& path) {
    if (!FileExists(path)) return nullptr;
    auto vfs = std::make_unique<VFS>();
    vfs->path = path;
    TableReader in(path);
    const int64_t fileLength = in.ok() ? in.length() : -1;
    if (fileLength < 0) {
        Debug::LogErrorFormat("[VFS] Can't read {0}", path);
        return nullptr;
    }
    uint8_t magic[3];
    if (in.Read(magic, 3) != 3 || magic[0] != 'V' || magic[1] != 'F' || magic[2] != 'S') {
        if (in.failed()) {
            Debug::LogErrorFormat("[VFS] Can't read {0}", path);
        } else {
            Debug::LogError("[VFS] wrong fileHead");
        }
        return nullptr;
    }
    auto truncated = [&]() {
        if (in.failed()) {
            Debug::LogErrorFormat("[VFS] Can't read {0}", path);
        } else {
            Debug::LogErrorFormat("[VFS] Truncated table in {0} at byte {1}", path, in.position());
        }
        return nullptr;
    };
    int32_t count = 0;
    if (!in.ReadInt32(count)) return truncated();
    if (count < 0) {
        Debug::LogErrorFormat("[VFS] Negative entry count {0} in {1}", count, path);
        return nullptr;
    }
    // Every entry takes at least five bytes, so a count the file cannot hold is
    // refused before anything is allocated for it.
    if (count > (fileLength - kMagicAndCount) / kSmallestEntry) return truncated();
    vfs->names.reserve(static_cast<size_t>(count));
    vfs->sizes.reserve(static_cast<size_t>(count));
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t nameLength = 0;
        auto r = in.Read7BitInt(nameLength);
        if (r == TableReader::VarResult::End) return truncated();
        if (r == TableReader::VarResult::Bad || nameLength < 0) {
            Debug::LogErrorFormat("[VFS] Bad name length of entry {0} in {1}", i, path);
            return nullptr;
        }
        // Checked before the string is made, so a damaged length cannot ask for more memory than
        // the file has bytes left.
        if (nameLength > fileLength - in.position()) return truncated();
        std::string name(static_cast<size_t>(nameLength), '\0');
        if (in.Read(reinterpret_cast<uint8_t*>(name.data()), name.size()) != name.size()) return truncated();
        int32_t size = 0;
        if (!in.ReadInt32(size)) return truncated();
        if (size < 0) {
            Debug::LogErrorFormat("[VFS] Negative size {0} of entry {1} in {2}", size, name, path);
            return nullptr;
        }
        // Summed in 64 bits, because sizes that each fit an int32_t can together exceed it.
        total += size;
        vfs->names.push_back(std::move(name));
        vfs->sizes.push_back(size);
    }
    vfs->headerOffset = in.position();
    // The length must match exactly: a 30-byte table with sizes 10 and 20 needs a file of 60
    // bytes. This refuses cut-off files as well as trailing bytes, and it means that each entry
    // lay inside the file when the table was read.
    if (fileLength != vfs->headerOffset + total) {
        Debug::LogError("[VFS] Unexpected Length");
        return nullptr;
    }
    return vfs;
}

// Compares names byte for byte from the start, so of two equal names the first is found.
int VFS::GetIndex(std::string_view name) const {
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
}

std::optional<VFS::Bytes> VFS::GetData(std::string_view name) const {
    int index = GetIndex(name);
    if (index < 0) return std::nullopt;
    // Contents have no stored offsets. With headerOffset 30 and sizes 10, 20 and 5, the third
    // entry starts at 30 + 10 + 20 = 60. Reordering names or sizes after Load would break this.
    int64_t offset = headerOffset;
    for (int i = 0; i < index; ++i) offset += sizes[static_cast<size_t>(i)];
    Bytes data(static_cast<size_t>(sizes[static_cast<size_t>(index)]));
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    size_t got = 0;
    // An entry of size 0 skips the loop and comes back as an empty vector, which is distinct from
    // nullopt.
    bool failed = fd < 0;
    while (!failed && got < data.size()) {
        ssize_t r = ::pread(fd, data.data() + got, data.size() - got, static_cast<off_t>(offset + int64_t(got)));
        if (r < 0 && errno == EINTR) continue;
        // Zero here means that the file ends before the entry does, so it counts as a failure and
        // no partial data is returned.
        if (r <= 0) {
            failed = true;
            break;
        }
        got += static_cast<size_t>(r);
    }
    if (fd >= 0) ::close(fd);
    if (failed) {
        // The file changed or vanished since its table was read.
        Debug::LogErrorFormat("[VFS] Can't read {0}", path);
        return std::nullopt;
    }
    return data;
}

std::optional<VFS::Bytes> VFS::Get(std::string_view name) const {
    // Data under the plain name is returned as stored, without unscrambling. An empty entry counts
    // as found, so the twin is not tried for it.
    if (auto data = GetData(name)) return data;
    auto twin = Encryption::TwinName(name);
    if (!twin) return std::nullopt;
    auto data = GetData(*twin);
    // GetData returns the whole entry, as the scrambler needs, since its key depends on the
    // position from the first byte.
    if (data) Encryption::ProcessBytes(*data);
    return data;
}

}  // namespace BX::Util
