/*
 * Decodes, encodes, stores and orders bundle manifests. The binary form is a magic prefix, the
 * version, a table of names and then records up to the end of the data, which refer to bundles by
 * their index in that table. Decoding throws inside and is caught at one place, so a caller gets a
 * complete manifest or null. In memory the records sit in a vector with a map from name to
 * position, and encoding uses those positions as the table indices. Files are written under a
 * temporary name and then renamed into place.
 */
#include "content/bundles/BundleManifest.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "foundation/debug/Debug.h"

namespace BX::Bundle {
namespace {

constexpr const char* kFailed = "[BundleManifest] Failed to create manifest from binaryData: ";
// One tebibyte: far above any bundle, low enough that millions of records sum safely.
constexpr int64_t kMaxFileSize = int64_t(1) << 40;

// Thrown by Reader and NameAt and caught in CreateFromMemory, which logs the text and returns
// null.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Little-endian reader over exactly the given bytes; every read checks what is left.
class Reader {
public:
    // Keeps a view, not a copy, so the bytes have to outlive the reader.
    explicit Reader(std::span<const uint8_t> d) : d_(d) {}
    bool AtEnd() const { return pos_ >= d_.size(); }
    size_t Left() const { return d_.size() - pos_; }
    int32_t Int32() { return static_cast<int32_t>(Fixed(4, "Int32")); }
    int64_t Int64() { return static_cast<int64_t>(Fixed(8, "Int64")); }
    // The length comes first, seven bits per byte with the low bits leading, and the top bit says
    // that another byte follows. The bytes AC 02 give 0x2C + (2 << 7) = 44 + 256 = 300.
    std::string String() {
        uint32_t len = 0;
        for (int shift = 0;; shift += 7) {
            // Shifts 0, 7, 14, 21 and 28 allow five bytes; a fifth byte that asks for a sixth ends
            // up here.
            if (shift > 28) throw FormatError("Too many bytes in what should have been a 7-bit encoded Int32.");
            uint8_t b = Byte();
            // At shift 28 only four bits of the 32-bit value are left, so the bits in 0x70 would
            // be lost without notice.
            if (shift == 28 && (b & 0x70)) throw FormatError("Too many bytes in what should have been a 7-bit encoded Int32.");
            len |= static_cast<uint32_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) break;
        }
        // A fifth byte of 0x08 sets bit 31, which would be a negative number in a signed Int32.
        if (len > 0x7fffffff) throw FormatError("Negative string length.");
        // Tested before the string is built, so a damaged length causes neither a huge allocation
        // nor a read past the end.
        if (len > Left()) throw FormatError("Unable to read beyond the end of the stream (string of " + std::to_string(len) + " bytes).");
        std::string s(reinterpret_cast<const char*>(d_.data() + pos_), len);
        pos_ += len;
        return s;
    }
    uint8_t Byte() {
        if (Left() < 1) throw FormatError("Unable to read beyond the end of the stream.");
        return d_[pos_++];
    }

private:
    uint64_t Fixed(size_t n, const char* what) {
        if (Left() < n) throw FormatError(std::string("Unable to read beyond the end of the stream (") + what + ").");
        uint64_t v = 0;
        // The bytes 01 02 00 00 give 1 + (2 << 8) = 513. The cast has to precede the shift: a byte
        // is otherwise promoted to int, which is too narrow for the upper half of an Int64.
        for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(d_[pos_ + i]) << (8 * i);
        pos_ += n;
        return v;
    }
    std::span<const uint8_t> d_;
    size_t pos_ = 0;
};

// The counterpart of Reader: whatever is changed in one encoding must be changed in the other.
class Writer {
public:
    std::vector<uint8_t> out;
    void Int32(int32_t v) { Fixed(static_cast<uint32_t>(v), 4); }
    void Int64(int64_t v) { Fixed(static_cast<uint64_t>(v), 8); }
    void String(const std::string& s) {
        uint32_t len = static_cast<uint32_t>(s.size());
        while (len >= 0x80) {
            // The cast keeps just the low eight bits. For 300 this writes AC, then 300 >> 7 = 2
            // leaves the loop and is written as 02.
            out.push_back(static_cast<uint8_t>(len | 0x80));
            len >>= 7;
        }
        out.push_back(static_cast<uint8_t>(len));
        out.insert(out.end(), s.begin(), s.end());
    }

private:
    void Fixed(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};

// Names are checked when a record or dependency refers to them, because they later become part of
// file paths. The reference points into the table, so it is valid only as long as the table is.
const std::string& NameAt(const std::vector<std::string>& table, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= table.size())
        throw FormatError("Index was outside the bounds of the array (name index " + std::to_string(index) + ").");
    const std::string& name = table[static_cast<size_t>(index)];
    if (!BundleData::IsSafeName(name)) throw FormatError("Invalid bundle name: \"" + name + "\"");
    return name;
}

// Ranks characters for CompareVersions: other ASCII first, then digits, letters and bytes from
// 0x80 up. So "1.2" comes before "10", as '.' ranks below '0'.
int SortClass(unsigned char c) {
    if (c >= '0' && c <= '9') return 1;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return 2;
    if (c >= 0x80) return 3;
    return 0;
}

}  // namespace

// An empty path, a missing file and a failed open give null without a log line; faults in the
// content are logged by CreateFromMemory.
std::shared_ptr<BundleManifest> BundleManifest::CreateFromFile(const std::string& filePath) {
    if (filePath.empty()) return nullptr;
    // A folder in the file's place opens but throws on reading: not a readable file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(filePath, ec)) return nullptr;
    std::vector<uint8_t> bytes;
    try {
        std::ifstream in(filePath, std::ios::binary);
        if (!in) return nullptr;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
    return CreateFromMemory(bytes);
}

std::shared_ptr<BundleManifest> BundleManifest::CreateFromMemory(std::span<const uint8_t> data, bool everyNameHasARecord) {
    if (data.size() < 4) {
        Debug::LogError(std::string(kFailed) + "empty binary data!");
        return nullptr;
    }
    for (int i = 0; i < 4; ++i) {
        if (data[static_cast<size_t>(i)] != static_cast<uint8_t>(MagicHeaders[i])) {
            // A bounded prefix: an error page from a web server can be large.
            constexpr size_t kShown = 64;
            std::string shown(reinterpret_cast<const char*>(data.data()), std::min(data.size(), kShown));
            for (char& c : shown)
                if (static_cast<unsigned char>(c) < 0x20 && c != '\n') c = '?';
            Debug::LogError("[BundleManifest] Invalid binaryData: " + shown +
                            (data.size() > kShown ? "... (" : " (") + std::to_string(data.size()) + " bytes)");
            return nullptr;
        }
    }
    try {
        Reader r(data.subspan(4));
        auto manifest = std::make_shared<BundleManifest>();
        manifest->BundleVersion = r.String();
        int32_t n = r.Int32();
        // Every name takes at least one byte: a count above what remains is malformed.
        if (n < 0 || static_cast<size_t>(n) > r.Left()) throw FormatError("Invalid name count " + std::to_string(n) + ".");
        std::vector<std::string> table;
        table.reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) table.push_back(r.String());
        while (!r.AtEnd()) {
            auto rec = std::make_shared<BundleData>();
            rec->Name = NameAt(table, r.Int32());
            rec->AssetsCRC = r.String();
            rec->FileCRC = r.String();
            rec->FileSize = r.Int64();
            // Sizes are summed over whole manifests: a negative or absurd one is malformed.
            if (rec->FileSize < 0 || rec->FileSize > kMaxFileSize)
                throw FormatError("Invalid file size " + std::to_string(rec->FileSize) + ".");
            rec->Location = static_cast<BundleLocation>(r.Int32());
            rec->NameForDownload = r.String();
            int32_t d = r.Int32();
            // Each dependency takes a four-byte index, so with 10 bytes left a count above 2 is
            // refused before memory is reserved.
            if (d < 0 || static_cast<size_t>(d) > r.Left() / 4)
                throw FormatError("Invalid dependency count " + std::to_string(d) + ".");
            rec->Dependencies.reserve(static_cast<size_t>(d));
            for (int32_t i = 0; i < d; ++i) rec->Dependencies.push_back(NameAt(table, r.Int32()));
            // A second record with the same name replaces the first and keeps its position.
            manifest->SetBundleData(std::move(rec));
        }
        // The format stores no record count, so data cut exactly between two records still decodes
        // without an error. This test finds that: with names a, b and c but records for only a and
        // b, c is reported.
        if (everyNameHasARecord)
            for (size_t i = 0; i < table.size(); ++i)
                if (!manifest->index_.count(table[i]))
                    throw FormatError("Name " + std::to_string(i) + " (\"" + table[i] +
                                      "\") has no record: the data ends before its record.");
        return manifest;
    } catch (const std::exception& e) {
        Debug::LogError(std::string(kFailed) + e.what());
        return nullptr;
    }
}

// The result is empty on failure, and ok, which may be null, turns true only at the very end.
// Names are written in the order of records_, so a record's position doubles as its name index.
std::vector<uint8_t> BundleManifest::Encode(const BundleManifest& m, bool* ok) {
    if (ok) *ok = false;
    Writer w;
    for (char c : MagicHeaders) w.out.push_back(static_cast<uint8_t>(c));
    w.String(m.BundleVersion);
    w.Int32(static_cast<int32_t>(m.records_.size()));
    for (const auto& r : m.records_) w.String(r->Name);
    for (size_t i = 0; i < m.records_.size(); ++i) {
        const BundleData& r = *m.records_[i];
        w.Int32(static_cast<int32_t>(i));
        w.String(r.AssetsCRC);
        w.String(r.FileCRC);
        w.Int64(r.FileSize);
        w.Int32(static_cast<int32_t>(r.Location));
        w.String(r.NameForDownload);
        w.Int32(static_cast<int32_t>(r.Dependencies.size()));
        for (const auto& dep : r.Dependencies) {
            // A dependency is written as the position of its record, so it must be in the same
            // manifest; a single unknown name makes the whole encoding fail.
            auto it = m.index_.find(dep);
            if (it == m.index_.end()) {
                Debug::LogError("[BundleManifest] Invalid Bundle Dependency! Bundle: " + r.Name);
                return {};
            }
            w.Int32(static_cast<int32_t>(it->second));
        }
    }
    if (ok) *ok = true;
    // The explicit move is needed because out is a member of the local writer, and returning a
    // member would copy it.
    return std::move(w.out);
}

// The bytes go to a temporary file beside the target, which is renamed only after a complete
// write. A failed write therefore leaves an existing manifest as it was.
bool BundleManifest::WriteToFile(const BundleManifest& m, const std::string& filePath) {
    bool ok = false;
    std::vector<uint8_t> bytes = Encode(m, &ok);
    if (!ok) return false;
    auto fail = [&](const std::string& why) {
        Debug::LogError("[BundleManifest] Can't write manifest to file: " + filePath + " error:" + why);
        return false;
    };
    std::error_code ec;
    std::filesystem::path target(filePath);
    // The error is not looked at here: if the folder could not be made, creating the temporary
    // file fails next and is reported.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    std::string temp = filePath + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return fail("cannot create " + temp);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Pushes the buffered bytes out now, so that an error such as a full disk shows in the
        // test below and not in the destructor, where it would go unseen.
        out.flush();
        if (!out) {
            // Closed before the removal, because some platforms refuse to delete an open file.
            out.close();
            std::filesystem::remove(temp, ec);
            return fail("write failed");
        }
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return fail(ec.message());
    }
    return true;
}

BundleDataRef BundleManifest::GetBundleData(const std::string& bundleName) const {
    auto it = index_.find(bundleName);
    return it == index_.end() ? nullptr : records_[it->second];
}

// Replacing keeps the old position, so the positions held in index_ stay valid. The map is keyed
// by the name as it is now: changing Name on a stored record later would leave it filed under the
// old one.
void BundleManifest::SetBundleData(BundleDataRef data) {
    if (!data) return;
    auto it = index_.find(data->Name);
    if (it != index_.end()) {
        records_[it->second] = std::move(data);
        return;
    }
    // Has to come before push_back: the current size is the position the new record is about to
    // take, and data is moved from afterwards.
    index_.emplace(data->Name, records_.size());
    records_.push_back(std::move(data));
}

// Stops at the first record that fails; a manifest without records counts as valid.
bool BundleManifest::IsBundlesValid(int checkOptions) const {
    for (const auto& r : records_)
        if (!r->IsBundleValid(checkOptions)) return false;
    return true;
}

// Compares character by character, not number by number, so "1.10" comes before "1.9" because '1'
// is less than '9'. Letter case is ignored.
int BundleManifest::CompareVersions(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x == y) continue;
        int cx = SortClass(x), cy = SortClass(y);
        if (cx != cy) return cx < cy ? -1 : 1;
        return x < y ? -1 : 1;
    }
    // One text is the beginning of the other here, and the shorter comes first: "1.2" before
    // "1.2.1".
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Versions that differ only in letter case are neither greater nor less than each other.
bool operator>(const BundleManifest& l, const BundleManifest& r) {
    return BundleManifest::CompareVersions(l.BundleVersion, r.BundleVersion) > 0;
}
bool operator<(const BundleManifest& l, const BundleManifest& r) {
    return BundleManifest::CompareVersions(l.BundleVersion, r.BundleVersion) < 0;
}

}  // namespace BX::Bundle
