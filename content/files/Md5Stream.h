#pragma once
// An MD5 digest taken piece by piece, for bytes that pass through once (a download
// hashed as it is written), giving the same lower-case hex text as HashUtil.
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

private:
    evp_md_ctx_st* ctx_ = nullptr;
    bool ok_ = false;
};

}  // namespace BX::Util
