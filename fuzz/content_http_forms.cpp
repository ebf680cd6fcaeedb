// Form encoders on arbitrary bytes: RFC 3986 escaping gives only unreserved characters
// and "%XX" and decodes back to the input; the URL-encoded form splits back into its
// pairs; a multipart body is either refused (a header-breaking name) or laid out exactly,
// with every section's data unchanged between its blank line and CR LF.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "content/http/NetworkUtil.h"
#include "platform/engine/Log.h"

namespace {

bool Unreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower-case hex is never written
}

std::string Unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            if (!Unreserved(s[i])) __builtin_trap();
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) __builtin_trap();
        const int hi = Hex(s[i + 1]), lo = Hex(s[i + 2]);
        if (hi < 0 || lo < 0) __builtin_trap();
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// Splits the input into up to 4 fields at 0xFF bytes.
std::vector<std::string> Fields(const uint8_t* data, size_t size) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF && out.size() < 8) {
            out.emplace_back();
        } else {
            out.back() += static_cast<char>(data[i]);
        }
    }
    return out;
}

// A quoted header value may hold no CR, LF, NUL or double quote; an unquoted one (the
// content type) no CR, LF or NUL.
bool Breaks(const std::string& s, bool quoted) {
    return s.find_first_of(quoted ? std::string("\r\n\"\0", 4) : std::string("\r\n\0", 3)) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::SetConsoleLevel(99);
        return true;
    }();
    (void)quiet;
    using BX::Util::NetworkUtil;
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::string escaped = NetworkUtil::EscapeDataString(text);
    if (Unescape(escaped) != text) __builtin_trap();

    const std::vector<std::string> f = Fields(data, size);
    BX::FormFields form;
    for (size_t i = 0; i + 1 < f.size(); i += 2) form.emplace_back(f[i], f[i + 1]);
    const std::string joined = NetworkUtil::ConcatFormFields(form);
    size_t pos = 0;
    for (size_t i = 0; i < form.size(); ++i) {
        size_t amp = joined.find('&', pos);
        if (amp == std::string::npos) amp = joined.size();
        const std::string_view pair(joined.data() + pos, amp - pos);
        const size_t eq = pair.find('=');
        if (eq == std::string_view::npos) __builtin_trap();
        if (Unescape(pair.substr(0, eq)) != form[i].first || Unescape(pair.substr(eq + 1)) != form[i].second)
            __builtin_trap();
        pos = amp + 1;
    }
    if (!form.empty() && pos != joined.size() + 1) __builtin_trap();
    if (form.empty() && !joined.empty()) __builtin_trap();

    engine::MultipartFormSection section;
    section.sectionName = f.size() > 0 ? f[0] : "";
    section.fileName = f.size() > 1 ? f[1] : "";
    section.contentType = f.size() > 2 ? f[2] : "";
    if (f.size() > 3) section.sectionData.assign(f[3].begin(), f[3].end());
    const auto body = NetworkUtil::SerializeFormSections({section, section});
    const bool breaks =
        Breaks(section.sectionName, true) || Breaks(section.fileName, true) || Breaks(section.contentType, false);
    if (breaks != !body.has_value()) __builtin_trap();
    if (body) {
        std::string part = "--" + std::string(NetworkUtil::boundary) + "\r\nContent-Disposition: form-data";
        if (!section.sectionName.empty()) part += "; name=\"" + section.sectionName + "\"";
        if (!section.fileName.empty()) part += "; filename=\"" + section.fileName + "\"";
        part += "\r\n";
        if (!section.contentType.empty()) part += "Content-Type: " + section.contentType + "\r\n";
        part += "\r\n" + std::string(section.sectionData.begin(), section.sectionData.end()) + "\r\n";
        const std::string expect = part + part + "--" + std::string(NetworkUtil::boundary) + "--\r\n";
        if (std::string(body->begin(), body->end()) != expect) __builtin_trap();
    }
    return 0;
}
