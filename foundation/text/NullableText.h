#pragma once
// BX::Text::NullableText: a text argument that may be null, for the helpers whose
// rules treat a null text apart from an empty one (scripts pass nil, native code
// nullptr). Views the caller's characters; never owns them.
#include <cstddef>
#include <string>
#include <string_view>

namespace BX::Text {

class NullableText {
public:
    constexpr NullableText(std::nullptr_t) noexcept {}
    constexpr NullableText(const char* text) noexcept
        : null_(text == nullptr), view_(text ? std::string_view(text) : std::string_view()) {}
    constexpr NullableText(std::string_view text) noexcept : null_(false), view_(text) {}
    NullableText(const std::string& text) noexcept : null_(false), view_(text) {}

    constexpr bool IsNull() const { return null_; }
    constexpr std::string_view View() const { return view_; }

private:
    bool null_ = true;
    std::string_view view_;
};

}  // namespace BX::Text
