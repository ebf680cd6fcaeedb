#pragma once
// FP: a signed 64-bit fixed-point number with 32 fraction bits (value = raw / 2^32).
// The stand-in for the fixed-point library the client links; the client only ever makes
// one from a float (the frame time handed to state machines) and reads it back.
#include <cstdint>
#include <string>

namespace fixed {

class FP {
public:
    static constexpr int kFractionBits = 32;
    static constexpr int64_t kOneRaw = int64_t{1} << kFractionBits;

    constexpr FP() = default;
    // The library's float construction: one single-precision multiplication by 2^32,
    // then truncation toward zero to the raw value. NaN gives 0 and values beyond the
    // raw range saturate, each with a logged error.
    FP(float value);  // NOLINT: implicit on purpose, as the library's is

    static constexpr FP FromRaw(int64_t raw) {
        FP f;
        f.raw_ = raw;
        return f;
    }
    static FP FromFloat(float value) { return FP(value); }

    constexpr int64_t RawValue() const { return raw_; }
    constexpr double AsDouble() const { return static_cast<double>(raw_) / static_cast<double>(kOneRaw); }
    constexpr float AsFloat() const { return static_cast<float>(AsDouble()); }
    // Shortest text that reads back as AsDouble().
    std::string ToString() const;

    static constexpr FP Zero() { return FromRaw(0); }
    static constexpr FP One() { return FromRaw(kOneRaw); }

    friend constexpr bool operator==(FP a, FP b) { return a.raw_ == b.raw_; }
    friend constexpr auto operator<=>(FP a, FP b) { return a.raw_ <=> b.raw_; }
    // Addition and subtraction wrap like the raw integers do in the library.
    friend constexpr FP operator+(FP a, FP b) {
        return FromRaw(static_cast<int64_t>(static_cast<uint64_t>(a.raw_) + static_cast<uint64_t>(b.raw_)));
    }
    friend constexpr FP operator-(FP a, FP b) {
        return FromRaw(static_cast<int64_t>(static_cast<uint64_t>(a.raw_) - static_cast<uint64_t>(b.raw_)));
    }
    constexpr FP operator-() const { return FromRaw(static_cast<int64_t>(0 - static_cast<uint64_t>(raw_))); }

private:
    int64_t raw_ = 0;
};

}  // namespace fixed
