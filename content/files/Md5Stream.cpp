/*
 * Wraps an OpenSSL digest context whose ok_ flag carries a failure from Reset through Update to
 * Finish, so a caller needs to check only once, at the end.
 */
#include "content/files/Md5Stream.h"

#include <openssl/evp.h>

#include "content/files/HashUtil.h"

namespace BX::Util {

Md5Stream::Md5Stream() : ctx_(EVP_MD_CTX_new()) { Reset(); }

Md5Stream::~Md5Stream() { EVP_MD_CTX_free(ctx_); }

void Md5Stream::Reset() { ok_ = ctx_ && EVP_DigestInit_ex(ctx_, EVP_md5(), nullptr) == 1; }

void Md5Stream::Update(std::span<const uint8_t> bytes) {
    if (ok_ && !bytes.empty()) ok_ = EVP_DigestUpdate(ctx_, bytes.data(), bytes.size()) == 1;
}

bool Md5Stream::Finish(std::array<uint8_t, 16>& digest) {
    digest.fill(0);
    unsigned int length = 0;
    bool done = ok_ && EVP_DigestFinal_ex(ctx_, digest.data(), &length) == 1 && length == digest.size();
    // Until the next Reset, Update now does nothing and Finish gives zeros or an empty string.
    ok_ = false;
    if (!done) digest.fill(0);
    return done;
}

std::string Md5Stream::Finish() {
    std::array<uint8_t, 16> digest{};
    return Finish(digest) ? HashUtil::ToHexString(digest) : std::string();
}

}  // namespace BX::Util
