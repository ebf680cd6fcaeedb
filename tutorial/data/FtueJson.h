#pragma once
// Records by field name as JSON, over the records' Fields lists (tutorial/data/FtueTypes.h).
//
// Reading: a field missing from the text, or of another JSON kind, keeps the value it
// has (the record's default); a nested record missing from the text is a record of
// default fields; an integer outside 32 bits keeps the default. A list field takes the
// text's array whole.
// Writing: one compact object (no white space), members in declaration order, every
// field written; texts stay UTF-8 (bytes that are not UTF-8 become U+FFFD).
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace BX::FTUE::Json {

namespace detail {

struct Probe {
    template <class F>
    void operator()(const char*, F&) {}
};
template <class T>
concept Record = requires(T& t, Probe& p) { T::Fields(t, p); };

inline void Read(const nlohmann::json& j, int32_t& out) {
    if (j.is_number_unsigned()) {
        auto v = j.get<uint64_t>();
        if (v <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) out = static_cast<int32_t>(v);
    } else if (j.is_number_integer()) {
        auto v = j.get<int64_t>();
        if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
            out = static_cast<int32_t>(v);
    }
}
inline void Read(const nlohmann::json& j, bool& out) {
    if (j.is_boolean()) out = j.get<bool>();
}
inline void Read(const nlohmann::json& j, float& out) {
    if (j.is_number()) out = static_cast<float>(j.get<double>());
}
inline void Read(const nlohmann::json& j, std::string& out) {
    if (j.is_string()) out = j.get<std::string>();
}
template <Record T>
void Read(const nlohmann::json& j, T& out);
template <class T>
void Read(const nlohmann::json& j, std::shared_ptr<T>& out) {
    out = std::make_shared<T>();
    Read(j, *out);
}
template <class T>
void Read(const nlohmann::json& j, std::vector<T>& out) {
    if (!j.is_array()) return;
    out.clear();
    out.reserve(j.size());
    for (const auto& e : j) {
        T item{};
        Read(e, item);
        out.push_back(std::move(item));
    }
}

struct Reader {
    const nlohmann::json& obj;
    template <class F>
    void operator()(const char* name, F& field) {
        auto it = obj.find(name);
        if (it != obj.end()) Read(*it, field);
    }
};

template <Record T>
void Read(const nlohmann::json& j, T& out) {
    if (!j.is_object()) return;
    Reader r{j};
    T::Fields(out, r);
}

inline nlohmann::ordered_json Write(int32_t v) { return v; }
inline nlohmann::ordered_json Write(bool v) { return v; }
inline nlohmann::ordered_json Write(float v) { return v; }
inline nlohmann::ordered_json Write(const std::string& v) { return v; }
template <Record T>
nlohmann::ordered_json Write(const T& v);
template <class T>
nlohmann::ordered_json Write(const std::shared_ptr<T>& v) {
    return v ? Write(*v) : Write(T{});
}
template <class T>
nlohmann::ordered_json Write(const std::vector<T>& v) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (const auto& e : v) a.push_back(Write(e));
    return a;
}

struct Writer {
    nlohmann::ordered_json& obj;
    template <class F>
    void operator()(const char* name, const F& field) {
        obj[name] = Write(field);
    }
};

template <Record T>
nlohmann::ordered_json Write(const T& v) {
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    Writer w{o};
    T::Fields(v, w);
    return o;
}

}  // namespace detail

// Reads one JSON object into out. Text that is not JSON, or JSON that is not an object,
// gives false and leaves out as it was; the caller logs it.
template <detail::Record T>
bool FromJson(std::string_view text, T& out) {
    nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    detail::Read(j, out);
    return true;
}

template <detail::Record T>
std::string ToJson(const T& value) {
    return detail::Write(value).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace BX::FTUE::Json
