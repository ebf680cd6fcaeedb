#pragma once
// BX::Buffer::ByteBuffer: a growable byte array with a valid length, the carrier of
// every received game-server message. The array only grows, in powers of two, and a
// growth does not keep the old bytes; users set the length (EnsureDataLength or
// CopyData) before they write or read.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace BX::Buffer {

class ByteBuffer {
public:
    static constexpr int kInitialSize = 256;
    // The longest length a buffer accepts: the largest power of two an int holds.
    static constexpr int kMaxLength = 1 << 30;

    ByteBuffer();

    // The backing array itself; it may be longer than Length().
    std::span<uint8_t> Data() { return data_; }
    std::span<const uint8_t> Data() const { return data_; }
    int Length() const { return len_; }

    // data[index] when 0 <= index < Length(), else 0.
    uint8_t DataAtIndex(int index) const;

    // Sets the length. When the array is shorter, it is replaced by a zero-filled one
    // of the next power of two (the old bytes are not copied) and the pin ends.
    // A negative length or one above kMaxLength is refused with a logged error and
    // leaves the buffer as it was; the result tells which happened.
    bool EnsureDataLength(int srcLength);

    // EnsureDataLength(srcLength), then the first srcLength bytes of src. Refused
    // (logged, buffer unchanged) when srcLength is negative or src holds fewer bytes.
    bool CopyData(std::span<const uint8_t> src, int srcLength);

    // The address of the first byte, taking the pin on first request. An address
    // obtained before a growth is no longer valid after it.
    uint8_t* NativePtr();
    // NativePtr() + offset, the offset sign-extended; the address is not checked.
    uint8_t* NativePtrWithOffset(int offset);
    // Ends the pin if one is held.
    void FreeNativePtr() { pinned_ = false; }
    bool IsPinned() const { return pinned_; }

    // The first Length() bytes, byte for byte (zero bytes included, no decoding).
    std::string_view DataAsString() const {
        return std::string_view(reinterpret_cast<const char*>(data_.data()), static_cast<size_t>(len_));
    }

private:
    std::vector<uint8_t> data_;  // size a power of two, never below len_
    int len_ = 0;
    bool pinned_ = false;
};

}  // namespace BX::Buffer
