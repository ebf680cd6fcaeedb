/*
 * Keeps a valid length apart from the array that backs it. CopyData checks its source, then goes
 * through EnsureDataLength, which alone sets the length and replaces the array.
 */
#include "foundation/pools/ByteBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "foundation/debug/Debug.h"

namespace BX::Buffer {

ByteBuffer::ByteBuffer() : data_(kInitialSize, 0) {}

uint8_t ByteBuffer::DataAtIndex(int index) const {
    // Checked against len_, not the array size, so bytes left behind by a longer message read as
    // 0.
    if (index < 0 || index >= len_) return 0;
    return data_[static_cast<size_t>(index)];
}

bool ByteBuffer::EnsureDataLength(int srcLength) {
    if (srcLength < 0 || srcLength > kMaxLength) {
        Debug::LogErrorFormat("[ByteBuffer] EnsureDataLength: length {0} is out of range", srcLength);
        return false;
    }
    len_ = srcLength;
    if (data_.size() >= static_cast<size_t>(srcLength)) return true;
    // The pin belonged to the array replaced on the next line.
    pinned_ = false;
    // From the initial 256 bytes, a length of 300 gives 512; a later length of 400 fits and reuses
    // that array.
    data_ = std::vector<uint8_t>(std::bit_ceil(static_cast<uint32_t>(srcLength)), 0);
    return true;
}

bool ByteBuffer::CopyData(std::span<const uint8_t> src, int srcLength) {
    if (srcLength < 0 || static_cast<size_t>(srcLength) > src.size()) {
        Debug::LogErrorFormat("[ByteBuffer] CopyData: length {0} does not fit a source of {1} bytes",
                              srcLength, src.size());
        return false;
    }
    if (!EnsureDataLength(srcLength)) return false;
    // An empty span may carry a null pointer, which memcpy must not get even for zero bytes.
    if (srcLength > 0) std::memcpy(data_.data(), src.data(), static_cast<size_t>(srcLength));
    return true;
}

uint8_t* ByteBuffer::NativePtr() {
    if (data_.empty()) return nullptr;
    pinned_ = true;
    return data_.data();
}

uint8_t* ByteBuffer::NativePtrWithOffset(int offset) {
    // Integer arithmetic: the address may lie outside the array, which pointer
    // arithmetic would not allow.
    auto base = reinterpret_cast<uintptr_t>(NativePtr());
    return reinterpret_cast<uint8_t*>(base + static_cast<uintptr_t>(static_cast<intptr_t>(offset)));
}

}  // namespace BX::Buffer
