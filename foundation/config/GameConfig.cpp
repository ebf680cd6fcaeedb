/*
 * Turns the built-in JSON configuration text into one shared record and serves its fields as
 * copies. A getter goes through CheckLoad, which runs Load only while no record exists. Load
 * installs an empty record and passes the text to Read, which fills it through the key table and
 * then puts fallbacks in place of missing or empty texts. The record is a plain static without a
 * lock.
 */
#include "foundation/config/GameConfig.h"

#include <nlohmann/json.hpp>

#include "foundation/debug/Debug.h"
#include "platform/engine/Asset.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"

namespace BX::Conf {

std::unique_ptr<GameConfig::Configuration> GameConfig::config;

namespace {

using Field = OptionalText GameConfig::Configuration::*;

// The keys that are read, in the order they are read.
struct Key {
    const char* name;
    Field field;
};
constexpr Key kKeys[] = {
    {"gitVersion", &GameConfig::Configuration::gitVersion},   {"CHANNEL", &GameConfig::Configuration::channelName},
    {"HotUpdate", &GameConfig::Configuration::updateURL},     {"DownloadURL", &GameConfig::Configuration::downloadURL},
    {"UploadURL", &GameConfig::Configuration::uploadURL},     {"AppMarket", &GameConfig::Configuration::appMarket},
    {"ServerUrl", &GameConfig::Configuration::serverUrl},     {"Domain", &GameConfig::Configuration::domain},
    {"AppChannel", &GameConfig::Configuration::appChannel},   {"CustomData", &GameConfig::Configuration::customData},
};

// A value's text form: a string unchanged, a boolean as the engine writes one, anything
// else as its JSON text.
std::string TextOf(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    // A number 12 becomes "12" and an array [1,2] becomes "[1,2]".
    return value.dump();
}

// The version string the platform reports for the installed package.
std::string ApplicationVersion() {
    engine::Engine* e = engine::Engine::TryCurrent();
    return e ? e->application().version : std::string();
}

// An empty text counts as missing, so "CHANNEL": "" ends as "No Channel".
void Default(OptionalText& field, std::string_view value) {
    if (!field || field->empty()) field = std::string(value);
}

void Read(GameConfig::Configuration& record, const std::string& text) {
    // With exceptions off, a syntax error comes back as a discarded value. Both early returns
    // below happen before the fallbacks, so after a bad file the fields other than content stay
    // null.
    nlohmann::json root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        Debug::LogError("[GameConfig] Failed to parse game config file: not valid JSON");
        return;
    }
    if (!root.is_object()) {
        Debug::LogErrorFormat("[GameConfig] Failed to parse game config file: a JSON {0}, not an object", root.type_name());
        return;
    }
    for (const Key& key : kKeys) {
        auto it = root.find(key.name);
        // A JSON null is treated like an absent key; otherwise TextOf would store the word "null"
        // and the fallback would not apply.
        if (it != root.end() && !it->is_null()) record.*key.field = TextOf(*it);
    }
    // uploadURL and downloadURL get no fallback: they stay null when the file lacks them, so
    // callers must check.
    Default(record.gitVersion, ApplicationVersion());
    Default(record.channelName, "No Channel");
    Default(record.updateURL, "");
    Default(record.appMarket, "");
    Default(record.serverUrl, "No ServerUrl");
    Default(record.domain, "No Domain");
    Default(record.appChannel, "");
    Default(record.customData, "");
}

}  // namespace

void GameConfig::Load() {
    // Cuts the name at its last dot: "Configuration.json" is requested as "Configuration".
    auto resource = engine::Resources::Load<engine::TextAsset>(ConfigFile.substr(0, ConfigFile.rfind('.')));
    // Set before the text is checked, so a failed load still leaves a record and CheckLoad does
    // not try again. The previous record is destroyed here, and pointers obtained from Current()
    // dangle.
    config = std::make_unique<Configuration>();
    if (resource && !resource->bytes().empty()) {
        const std::string text = resource->text();
        config->content = text;
        Read(*config, text);
    } else {
        Debug::LogError("[GameConfig] Failed to load game config file!");
    }
    resource.reset();  // the record keeps its own copy of the text
}

void GameConfig::CheckLoad() {
    if (!config) Load();
}

const GameConfig::Configuration* GameConfig::Current() { return config.get(); }

// CheckLoad must run first, because it guarantees that config is not null when the field is read.
#define BX_CONFIG_PROPERTY(Name, field) \
    OptionalText GameConfig::Name() {   \
        CheckLoad();                    \
        return config->field;           \
    }
BX_CONFIG_PROPERTY(GetConfigContent, content)
BX_CONFIG_PROPERTY(GitVersion, gitVersion)
BX_CONFIG_PROPERTY(ChannelName, channelName)
BX_CONFIG_PROPERTY(UpdateURL, updateURL)
BX_CONFIG_PROPERTY(UploadURL, uploadURL)
BX_CONFIG_PROPERTY(DownloadURL, downloadURL)
BX_CONFIG_PROPERTY(AppMarket, appMarket)
BX_CONFIG_PROPERTY(ServerUrl, serverUrl)
BX_CONFIG_PROPERTY(Domain, domain)
BX_CONFIG_PROPERTY(AppChannel, appChannel)
BX_CONFIG_PROPERTY(CustomData, customData)
#undef BX_CONFIG_PROPERTY

}  // namespace BX::Conf
