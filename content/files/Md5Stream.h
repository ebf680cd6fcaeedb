#pragma once
// An MD5 digest taken piece by piece, for bytes that pass through once (a download
// hashed as it is written); HashUtil's digests are made with it too.
#include <array>
#include <cstdint>
#include <span>
#include <string>

struct evp_md_ctx_st;

namespace BX::Util {

class Md5Stream {
public:
    Md5Stream();
    ~Md5Stream();
    Md5Stream(const Md5Stream&) = delete;
    Md5Stream& operator=(const Md5Stream&) = delete;

    // Starts a new digest.
    void Reset();
    void Update(std::span<const uint8_t> bytes);
    // The digest of every byte since Reset, as 32 lower-case hex digits; "" when the
    // hasher could not be made. The stream must be Reset before it is used again.
    std::string Finish();
    // The same as 16 bytes; false (and zeros) when the hasher could not be made.
    bool Finish(std::array<uint8_t, 16>& digest);

private:
    evp_md_ctx_st* ctx_ = nullptr;
    bool ok_ = false;
};

}  // namespace BX::Util
