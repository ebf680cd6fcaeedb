/*
 * Turns up to three 32-bit integers into bytes and back, four bytes each without padding, and
 * copies raw bytes in forward or reverse order. The Pack and Unpack overloads only fix the count;
 * two templates pick the codec for each word. Nothing is kept between calls.
 */
#include "net/codec/StructConverter.h"


#include "net/codec/BigEndian.h"
#include "net/codec/LittleEndian.h"

namespace BX::Network::skynet {
namespace {

template <size_t N>
std::array<uint8_t, N * 4> PackAll(const std::array<int32_t, N>& items, bool littleEndian) {
    std::array<uint8_t, N * 4> out{};
    for (size_t i = 0; i < N; ++i) {
        // The cast keeps the bit pattern of negative values: -2 packed big-endian is FF FF FF FE.
        const auto word = static_cast<uint32_t>(items[i]);
        if (littleEndian) LittleEndian::encode32u(out, i * 4, word);
        else BigEndian::encode32u(out, i * 4, word);
    }
    return out;
}

template <size_t N>
bool UnpackAll(std::span<const uint8_t> bytes, std::array<int32_t*, N> items, bool littleEndian) {
    // Tested once for the whole set, so short input gives no partial result: 11 bytes for three
    // values set all three to 0.
    const bool fits = bytes.size() >= N * 4;
    for (size_t i = 0; i < N; ++i) {
        uint32_t word = 0;
        if (fits) word = littleEndian ? LittleEndian::decode32u(bytes, i * 4) : BigEndian::decode32u(bytes, i * 4);
        *items[i] = static_cast<int32_t>(word);
    }
    return fits;
}

}  // namespace

std::array<uint8_t, 4> StructConverter::Pack(int32_t item1, bool littleEndian) {
    return PackAll<1>({item1}, littleEndian);
}
std::array<uint8_t, 8> StructConverter::Pack(int32_t item1, int32_t item2, bool littleEndian) {
    return PackAll<2>({item1, item2}, littleEndian);
}
std::array<uint8_t, 12> StructConverter::Pack(int32_t item1, int32_t item2, int32_t item3, bool littleEndian) {
    return PackAll<3>({item1, item2, item3}, littleEndian);
}

bool StructConverter::Unpack(std::span<const uint8_t> bytes, int32_t& item1, bool littleEndian) {
    return UnpackAll<1>(bytes, {&item1}, littleEndian);
}
bool StructConverter::Unpack(std::span<const uint8_t> bytes, int32_t& item1, int32_t& item2, bool littleEndian) {
    return UnpackAll<2>(bytes, {&item1, &item2}, littleEndian);
}
bool StructConverter::Unpack(std::span<const uint8_t> bytes, int32_t& item1, int32_t& item2, int32_t& item3,
                             bool littleEndian) {
    return UnpackAll<3>(bytes, {&item1, &item2, &item3}, littleEndian);
}

// inputBytes must not view outputBytes itself, because the insert may move that storage.
void StructConverter::AddToBuffer(std::span<const uint8_t> inputBytes, std::vector<uint8_t>& outputBytes, bool flip) {
    if (flip) outputBytes.insert(outputBytes.end(), inputBytes.rbegin(), inputBytes.rend());
    else outputBytes.insert(outputBytes.end(), inputBytes.begin(), inputBytes.end());
}

std::array<uint8_t, 4> StructConverter::GetAndFlip4BytesFromBuffer(std::span<const uint8_t> inputBytes,
                                                                   size_t startPosition) {
    std::array<uint8_t, 4> out{};
    // The first test keeps the unsigned subtraction from wrapping.
    if (startPosition > inputBytes.size() || inputBytes.size() - startPosition < 4) return out;
    // With 10 20 30 40 50 and startPosition 1 the result is 50 40 30 20.
    for (size_t i = 0; i < 4; ++i) out[i] = inputBytes[startPosition + 3 - i];
    return out;
}

}  // namespace BX::Network::skynet
