#pragma once
// Packs and unpacks 32-bit integers in a chosen byte order: the words of the UDP
// control datagrams (all little-endian). Results are returned by value, so unlike a
// shared scratch buffer the converter is safe from any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace BX::Network::skynet {

class StructConverter {
public:
    // Each value as 4 bytes, in argument order; little-endian when the flag is true,
    // big-endian when false.
    static std::array<uint8_t, 4> Pack(int32_t item1, bool littleEndian);
    static std::array<uint8_t, 8> Pack(int32_t item1, int32_t item2, bool littleEndian);
    static std::array<uint8_t, 12> Pack(int32_t item1, int32_t item2, int32_t item3, bool littleEndian);

    // Read the values at offsets 0, 4 and 8 in the given order. Bytes too short for
    // the values give false and zeros.
    static bool Unpack(std::span<const uint8_t> bytes, int32_t& item1, bool littleEndian);
    static bool Unpack(std::span<const uint8_t> bytes, int32_t& item1, int32_t& item2, bool littleEndian);
    static bool Unpack(std::span<const uint8_t> bytes, int32_t& item1, int32_t& item2, int32_t& item3, bool littleEndian);

    // Appends inputBytes to outputBytes, reversed when flip is true.
    static void AddToBuffer(std::span<const uint8_t> inputBytes, std::vector<uint8_t>& outputBytes, bool flip);
    // The 4 bytes from startPosition on, in reverse order (zeros when they do not fit).
    static std::array<uint8_t, 4> GetAndFlip4BytesFromBuffer(std::span<const uint8_t> inputBytes, size_t startPosition);
};

}  // namespace BX::Network::skynet
