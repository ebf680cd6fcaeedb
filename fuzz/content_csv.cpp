// The CSV tokenizer and table loader on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/csv/CSVConfig.h"
#include "platform/engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetConsoleLevel(99), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto t = BX::CSV::CSVConfig<BX::CSV::CSVKey<int32_t>, BX::CSV::CSVArrayData<std::string>>::FromText("fuzz", size % 3, text);
    (void)t.Count();
    return 0;
}
