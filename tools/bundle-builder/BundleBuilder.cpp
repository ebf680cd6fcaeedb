/*
 * Packs a source folder into bundle files and writes the manifest that describes them. The spec,
 * bundles.json, drives it: each entry under "bundles" has its files turned into typed assets,
 * encoded into one file and hashed, while entries under "raw" are copied unchanged. Both kinds add
 * a record with size and hashes to the manifest. The manifest is written last, so a build that
 * returns false earlier writes none, though bundles already finished stay in the output folder.
 */
#include "tools/bundle-builder/BundleBuilder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "content/bundles/BundleManifest.h"
#include "content/files/HashUtil.h"
#include "platform/engine/AssetBundle.h"

namespace fs = std::filesystem;

namespace BX::Tools {
namespace {

// A file that cannot be opened yields an empty vector, just like an empty file, so callers must
// check for existence themselves.
std::vector<uint8_t> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Changes ASCII letters only, so the result does not depend on the locale and UTF-8 bytes pass
// unchanged.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
    // The size test must come first: for a shorter s the subtraction would wrap around to a huge
    // position.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Lowest byte first on any host: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Layout: length of the PNG, its bytes, number of sprites, then for each sprite the name length,
// the name and four floats. All lengths and counts are 32-bit.
std::vector<uint8_t> SpriteSheet(const std::vector<uint8_t>& png, const fs::path& spritesFile) {
    std::vector<uint8_t> out;
    PutU32(out, static_cast<uint32_t>(png.size()));
    out.insert(out.end(), png.begin(), png.end());
    std::ifstream in(spritesFile);
    std::vector<std::pair<std::string, std::array<float, 4>>> sprites;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string name;
        std::array<float, 4> r{};
        // A line counts only with a name and four numbers; others are skipped. The list is
        // gathered first because its size is written ahead of the sprites.
        if (ls >> name >> r[0] >> r[1] >> r[2] >> r[3]) sprites.emplace_back(name, r);
    }
    PutU32(out, static_cast<uint32_t>(sprites.size()));
    for (auto& [name, r] : sprites) {
        PutU32(out, static_cast<uint32_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        for (float f : r) {
            uint32_t bits;
            // Copies the float's bits so they go out in the same byte order as the integers: 1.0f
            // becomes 00 00 80 3F.
            std::memcpy(&bits, &f, 4);
            PutU32(out, bits);
        }
    }
    return out;
}

// The asset name is the path below the root in lower case: UI/Icon.PNG becomes
// assets/bxresources/ui/icon.png. Two files that differ only in case therefore get the same name.
engine::AssetBundle::Entry EntryFor(const fs::path& root, const fs::path& file) {
    // generic_string gives "/" on every platform, so names do not vary with the build machine.
    std::string rel = fs::relative(file, root).generic_string();
    engine::AssetBundle::Entry e;
    e.name = "assets/bxresources/" + Lower(rel);
    std::string ext = Lower(file.extension().string());
    auto data = ReadFile(file);
    // The sprite list sits beside the image under its full name, as in icon.png.sprites. Without
    // it a PNG is a plain texture.
    fs::path sprites = file.string() + ".sprites";
    if (ext == ".png" && fs::exists(sprites)) {
        e.type = engine::AssetType::SpriteSheet;
        e.data = SpriteSheet(data, sprites);
    } else {
        e.type = ext == ".png"        ? engine::AssetType::Texture
                 : ext == ".template" ? engine::AssetType::Template
                 : ext == ".mat"      ? engine::AssetType::Material
                 : ext == ".asset"    ? engine::AssetType::Settings
                 : ext == ".wav"      ? engine::AssetType::AudioClip
                                      : engine::AssetType::Text;
        e.data = std::move(data);
    }
    return e;
}

}  // namespace

bool BuildBundles(const BuildOptions& o) {
    fs::path root(o.source);
    nlohmann::json spec;
    try {
        std::ifstream in(root / "bundles.json");
        if (!in) {
            std::cerr << "bundle-builder: no bundles.json in " << o.source << "\n";
            return false;
        }
        spec = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        std::cerr << "bundle-builder: bad bundles.json: " << e.what() << "\n";
        return false;
    }
    fs::path out(o.output);
    // Created up front, so the folder exists for the manifest even when the spec lists nothing.
    fs::create_directories(out);
    Bundle::BundleManifest manifest;
    // The version from the options wins, then the one in the spec, then 1.0.0.
    manifest.BundleVersion = o.version.empty() ? spec.value("version", std::string("1.0.0")) : o.version;
    auto location = static_cast<Bundle::BundleLocation>(o.location);

    for (const auto& b : spec.value("bundles", nlohmann::json::array())) {
        std::string name = b.at("name").get<std::string>();
        // Checked before the name becomes part of an output path.
        if (!Bundle::BundleData::IsSafeName(name) || !EndsWith(name, ".bundle")) {
            std::cerr << "bundle-builder: bad bundle name " << name << "\n";
            return false;
        }
        std::vector<engine::AssetBundle::Entry> entries;
        for (const auto& f : b.value("files", nlohmann::json::array())) {
            fs::path p = root / f.get<std::string>();
            std::vector<fs::path> files;
            if (fs::is_directory(p)) {
                // Sprite lists are left out because EntryFor reads them together with their PNG.
                for (auto& it : fs::recursive_directory_iterator(p))
                    if (it.is_regular_file() && !EndsWith(it.path().string(), ".sprites")) files.push_back(it.path());
            } else if (fs::is_regular_file(p)) {
                files.push_back(p);
            } else {
                std::cerr << "bundle-builder: missing " << p << "\n";
                return false;
            }
            // Directory iteration has no fixed order. Sorting hands the entries over in the same
            // order on each build; items keep the order of the spec.
            std::sort(files.begin(), files.end());
            for (auto& file : files) entries.push_back(EntryFor(root, file));
        }
        auto bytes = engine::AssetBundle::Encode(std::move(entries));
        if (!WriteFile(out / name, bytes)) return false;
        std::string md5 = Util::HashUtil::Get(std::span<const uint8_t>(bytes));
        // Leaves the first 20 bytes out, so a change confined to them alters md5 but not this
        // hash. The encoded bundle must hold at least 20 bytes.
        std::string assets = Util::HashUtil::Get(std::span<const uint8_t>(bytes).subspan(20));
        std::vector<std::string> deps;
        for (const auto& d : b.value("dependencies", nlohmann::json::array())) deps.push_back(d.get<std::string>());
        manifest.SetBundleData(std::make_shared<Bundle::BundleData>(name, name, assets, md5,
                                                                    static_cast<int64_t>(bytes.size()), location, deps));
    }
    for (const auto& r : spec.value("raw", nlohmann::json::array())) {
        fs::path p = root / r.get<std::string>();
        auto bytes = ReadFile(p);
        // Folders are dropped: data/x.bin is written as x.bin, so raw names must be unique across
        // folders.
        std::string name = p.filename().string();
        // The file test comes first, so a missing source, read as empty, never creates an empty
        // copy.
        if (!fs::is_regular_file(p) || !WriteFile(out / name, bytes)) {
            std::cerr << "bundle-builder: cannot copy " << p << "\n";
            return false;
        }
        std::string md5 = Util::HashUtil::Get(std::span<const uint8_t>(bytes));
        // Raw files have no part to leave out, so both hashes are the same.
        manifest.SetBundleData(std::make_shared<Bundle::BundleData>(name, name, md5, md5,
                                                                    static_cast<int64_t>(bytes.size()), location,
                                                                    std::vector<std::string>{}));
    }
    return Bundle::BundleManifest::WriteToFile(manifest, (out / "BundleManifest.dat").string());
}

}  // namespace BX::Tools
