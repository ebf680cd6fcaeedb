#pragma once
// BX::Util::BXHash128: an immutable 128-bit value of four 32-bit words, printed as 32
// lower-case hex digits (each word's four bytes from the lowest up, words in order).
// A missing value is an empty std::optional<BXHash128>: two empty ones compare equal, an
// empty and a set one do not, and two set ones compare their words.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace BX::Util {

class BXHash128 {
public:
    constexpr BXHash128(uint32_t u32_0, uint32_t u32_1, uint32_t u32_2, uint32_t u32_3)
        : m_u32_0(u32_0), m_u32_1(u32_1), m_u32_2(u32_2), m_u32_3(u32_3) {}

    constexpr uint32_t Data0() const { return m_u32_0; }
    constexpr uint32_t Data1() const { return m_u32_1; }
    constexpr uint32_t Data2() const { return m_u32_2; }
    constexpr uint32_t Data3() const { return m_u32_3; }

    std::string ToString() const;
    // True only for a value (not null) with the same four words.
    bool Equals(const BXHash128* other) const { return other != nullptr && *this == *other; }
    // The exclusive or of the four words.
    constexpr int32_t GetHashCode() const { return static_cast<int32_t>(m_u32_0 ^ m_u32_1 ^ m_u32_2 ^ m_u32_3); }

    friend constexpr bool operator==(const BXHash128&, const BXHash128&) = default;

private:
    uint32_t m_u32_0, m_u32_1, m_u32_2, m_u32_3;
};

}  // namespace BX::Util

template <>
struct std::hash<BX::Util::BXHash128> {
    size_t operator()(const BX::Util::BXHash128& h) const noexcept { return static_cast<uint32_t>(h.GetHashCode()); }
};
