#pragma once
// GameConfig: the build's configuration file "Configuration.json" (a built-in text
// resource), read once into one record and handed out through read-only properties.
// Main thread only. A text that is "null" in the file's sense (absent, failed load) is
// std::nullopt.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace BX::Conf {

using OptionalText = std::optional<std::string>;

class GameConfig {
public:
    // The record: every field null in a new one.
    struct Configuration {
        OptionalText content;  // the whole file text
        OptionalText gitVersion;
        OptionalText channelName;
        OptionalText updateURL;
        OptionalText uploadURL;
        OptionalText downloadURL;
        OptionalText appMarket;
        OptionalText serverUrl;
        OptionalText domain;
        OptionalText appChannel;
        OptionalText customData;
    };

    static constexpr std::string_view ConfigFile = "Configuration.json";
    static constexpr std::string_view ConfigPath = "Assets/Resources/Configuration.json";

    // Reads the file anew into a new record, which replaces the current one.
    static void Load();
    // Loads when nothing has been loaded yet (a failed load counts as loaded).
    static void CheckLoad();

    static OptionalText GetConfigContent();
    static OptionalText GitVersion();
    static OptionalText ChannelName();
    static OptionalText UpdateURL();
    static OptionalText UploadURL();
    static OptionalText DownloadURL();
    static OptionalText AppMarket();
    static OptionalText ServerUrl();
    static OptionalText Domain();
    static OptionalText AppChannel();
    static OptionalText CustomData();

    // The current record, or nullptr before the first load.
    static const Configuration* Current();

private:
    static std::unique_ptr<Configuration> config;
};

}  // namespace BX::Conf
