#pragma once
// Composite formatting: "{index[,alignment][:format]}" with "{{" and "}}" escapes.
// A placeholder whose argument is missing or malformed is kept as written, so a
// format never throws.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace BX {

class FormatArg {
public:
    enum class Kind { Null, Text, Int, UInt, Float, Double, Bool };

    FormatArg() = default;
    FormatArg(std::nullptr_t) {}
    FormatArg(const char* s) : kind_(s ? Kind::Text : Kind::Null), text_(s ? s : "") {}
    FormatArg(std::string_view s) : kind_(Kind::Text), text_(s) {}
    FormatArg(const std::string& s) : kind_(Kind::Text), text_(s) {}
    FormatArg(bool b) : kind_(Kind::Bool), i_(b) {}
    FormatArg(float f) : kind_(Kind::Float), d_(f) {}
    FormatArg(double d) : kind_(Kind::Double), d_(d) {}
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> && std::is_signed_v<I>, int> = 0>
    FormatArg(I i) : kind_(Kind::Int), i_(static_cast<int64_t>(i)) {}
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> && std::is_unsigned_v<I>, int> = 0>
    FormatArg(I u) : kind_(Kind::UInt), u_(static_cast<uint64_t>(u)) {}

    Kind kind() const { return kind_; }
    // The argument's text under a format string such as "F1", "D3", "N0", "P0", "X8";
    // an empty format gives the plain text form (shortest round-trip for numbers).
    std::string ToString(std::string_view format = {}) const;

private:
    Kind kind_ = Kind::Null;
    std::string_view text_;
    int64_t i_ = 0;
    uint64_t u_ = 0;
    double d_ = 0;
};

std::string Format(std::string_view format, std::span<const FormatArg> args);

inline std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
    return Format(format, std::span<const FormatArg>(args.begin(), args.size()));
}

// Shortest text that reads back as the same float (the engine's text form of a float).
std::string FloatToString(float value);
std::string DoubleToString(double value);

}  // namespace BX
