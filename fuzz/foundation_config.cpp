// The configuration file "Configuration.json" on arbitrary text: it loads (or logs why
// not) and every property reads without throwing; the whole text is kept as written, and
// the properties with defaults are never empty or absent after a load of an object.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/config/GameConfig.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

using BX::Conf::GameConfig;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetConsoleLevel(99), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::Resources::RegisterText("Configuration", text);
    GameConfig::Load();
    const auto content = GameConfig::GetConfigContent();
    if (!text.empty() && content != text) std::abort();
    if (text.empty() && content) std::abort();
    for (auto get : {&GameConfig::GitVersion, &GameConfig::ChannelName, &GameConfig::UpdateURL, &GameConfig::UploadURL,
                     &GameConfig::DownloadURL, &GameConfig::AppMarket, &GameConfig::ServerUrl, &GameConfig::Domain,
                     &GameConfig::AppChannel, &GameConfig::CustomData})
        (void)get();
    // Defaults fill what an object left out or empty.
    if (content && text.find('{') != std::string::npos && GameConfig::ChannelName()) {
        if (GameConfig::ChannelName()->empty() || GameConfig::ServerUrl()->empty() || GameConfig::Domain()->empty())
            std::abort();
    }
    return 0;
}
