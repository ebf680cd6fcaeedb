// The CSV tokenizer and table loader on arbitrary text, for every column type: the first
// byte picks the table shape (integer, float, text and multi-part keys; one- and
// two-part values; array values of each type; keyless tables) and the leading columns
// to skip. A loaded table never holds more rows than the text has lines, and every row
// is found again by its key (a repeated key keeps its first row).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/csv/CSVConfig.h"
#include "platform/engine/Log.h"

namespace {

using namespace BX::CSV;

template <class T>
bool SelfEqual(const T& v) {
    if constexpr (std::is_floating_point_v<T>) return !std::isnan(v);
    else return true;
}

template <class K>
bool KeyIsOrdinary(const K& k) {
    if constexpr (requires { k.Item3; }) return SelfEqual(k.Item1) && SelfEqual(k.Item2) && SelfEqual(k.Item3);
    else if constexpr (requires { k.Item2; }) return SelfEqual(k.Item1) && SelfEqual(k.Item2);
    else if constexpr (requires { k.Item1; }) return SelfEqual(k.Item1);
    else return true;
}

template <class K, class V>
void Load(int skip, std::string_view text) {
    const auto table = CSVConfig<K, V>::FromText("fuzz.csv", skip, text);
    size_t lines = 1;
    for (char c : text) lines += c == '\n' || c == '\r';
    if (table.Count() > lines) std::abort();
    for (const auto& [key, value] : table) {
        if (!KeyIsOrdinary(key)) continue;  // NaN is equal to nothing, itself included
        if (table.Find(key) != &value) std::abort();
    }
    if (auto names = table.ColumnNames()) (void)table.ColumnNameToIndex(names->empty() ? "" : names->back());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetConsoleLevel(99), true);
    (void)quiet;
    if (size == 0) return 0;
    const int skip = (data[0] >> 4) % 3;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    using S = std::string;
    switch (data[0] % 12) {
        case 0: Load<CSVKey<int32_t>, CSVArrayData<S>>(skip, text); break;
        case 1: Load<CSVKey<S>, CSVArrayData<S>>(skip, text); break;
        case 2: Load<CSVKey<float>, CSVData<float>>(skip, text); break;
        case 3: Load<CSVKey<int32_t, int32_t>, CSVData<S>>(skip, text); break;
        case 4: Load<CSVKey<S, float>, CSVData<int32_t, S>>(skip, text); break;
        case 5: Load<CSVKey<int32_t, S, float>, CSVArrayData<float>>(skip, text); break;
        case 6: Load<CSVKey<float, float, int32_t>, CSVArrayData<int32_t>>(skip, text); break;
        case 7: Load<CSVEmptyKey, CSVArrayData<S>>(skip, text); break;
        case 8: Load<CSVEmptyKey, CSVData<float, int32_t>>(skip, text); break;
        case 9: Load<CSVKey<int32_t>, CSVData<int32_t>>(skip, text); break;
        case 10: Load<CSVKey<S, S>, CSVArrayData<float>>(skip, text); break;
        default: Load<CSVKey<S, S, S>, CSVData<S, float>>(skip, text); break;
    }
    return 0;
}
