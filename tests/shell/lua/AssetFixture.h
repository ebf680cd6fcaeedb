#pragma once
// The resource manager over the script fixtures in tests/shell/lua/assets/, standing in
// for the bundles: every file there is an asset under "Assets/BXResources/" (keys lower
// case, as the resource manager asks for them). A fixture named "*_e.bytes" is kept as
// plain text so that it can be read and edited; the loader scrambles it on the way out,
// as the bundle tools do when they pack a scrambled twin, so the resource manager's
// LoadEncryptBytes descrambles it back.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "content/packed/Encryption.h"
#include "content/resources/IBXResourceLoader.h"
#include "tests/support/StubResourceLoader.h"
#include "content/resources/ResourceManager.h"

namespace testlua {

class FixtureResourceLoader final : public bxtest::StubResourceLoader {
public:
    explicit FixtureResourceLoader(const std::filesystem::path& root) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            std::string key = "assets/bxresources/" + std::filesystem::relative(entry.path(), root).generic_string();
            for (char& c : key)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            files_[key] = entry.path();
        }
    }

    // Every key the resource manager loaded, in order.
    std::vector<std::string> loads;

    std::shared_ptr<engine::Asset> Load(std::string_view path, BX::Resource::AssetTypeTest type) override {
        loads.emplace_back(path);
        auto it = files_.find(std::string(path));
        if (it == files_.end()) return nullptr;
        std::ifstream in(it->second, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        std::vector<uint8_t> bytes(text.begin(), text.end());
        if (path.ends_with(BX::Util::Encryption::kTwinSuffix)) BX::Util::Encryption::ProcessBytes(bytes);
        auto asset = std::make_shared<engine::TextAsset>(it->second.filename().string(), std::move(bytes));
        return type(asset.get()) ? asset : nullptr;
    }
    bool Exists(std::string_view path) const override { return files_.count(std::string(path)) != 0; }

private:
    std::map<std::string, std::filesystem::path> files_;
};

// Points the resource manager at the fixtures (an engine must be running).
inline FixtureResourceLoader& UseAssetFixtures() {
    static FixtureResourceLoader loader(std::filesystem::path(BX_TEST_DATA_DIR) / "lua/assets");
    BX::ResourceManager::Instance()->SetLoader(&loader);
    return loader;
}

}  // namespace testlua
