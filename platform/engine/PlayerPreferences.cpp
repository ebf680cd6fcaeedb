/*
 * Keeps the preferences in a map in memory and moves them to and from storage only as a whole.
 * Access to keys goes through Loaded(), which rereads storage when the engine's run id has changed
 * or a storage file was newly named. Setters and deletions touch that map alone, and Save() copies
 * it to the JSON file or the in-process image. One Store without locking is shared by the whole
 * process.
 */
#include "platform/engine/PlayerPreferences.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {

using Values = std::map<std::string, std::string, std::less<>>;

// `values` is the working copy and `image` the last flushed one; keeping them apart is what makes
// unflushed writes vanish in a new run even without a file.
struct Store {
    Values values;
    Values image;  // storage when no file is named
    std::string file;
    uint64_t loadedRun = 0;
    bool loaded = false;
    size_t saves = 0;
};

Store& store() {
    static Store s;
    return s;
}

uint64_t CurrentRun() {
    Engine* e = Engine::TryCurrent();
    return e ? e->runId() : 0;
}

Values ReadFile(const std::string& path) {
    Values out;
    std::error_code ec;
    // A missing file is the normal first start, so nothing is logged.
    if (!std::filesystem::exists(path, ec)) return out;
    if (!std::filesystem::is_regular_file(path, ec)) {
        Log::Error("[PlayerPreferences] storage " + path + " is not a file; starting empty");
        return out;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions off, bad or empty text yields a discarded value, which is not an object and
    // so takes the unreadable path below.
    nlohmann::json doc = nlohmann::json::parse(ss.str(), nullptr, false);
    bool ok = doc.is_object();
    if (ok) {
        for (const auto& [k, v] : doc.items()) {
            // One value that is not text rejects the whole file: {"a": "1", "b": 2} loads nothing,
            // not even "a".
            if (!v.is_string()) {
                ok = false;
                break;
            }
            out.emplace(k, v.get<std::string>());
        }
    }
    if (ok) return out;
    std::string aside = path + ".unreadable";
    std::filesystem::rename(path, aside, ec);
    Log::Error("[PlayerPreferences] unreadable storage " + path + ", moved to " + aside + "; starting empty");
    return {};
}

// Storage is read once per run of the application: what was never flushed is lost.
Values& Loaded() {
    Store& s = store();
    uint64_t run = CurrentRun();
    // Replaces the whole map, so a SetInt without a Save() before the new run is dropped here.
    if (!s.loaded || s.loadedRun != run) {
        s.values = s.file.empty() ? s.image : ReadFile(s.file);
        s.loadedRun = run;
        s.loaded = true;
    }
    return s.values;
}

bool WriteFile(const std::string& path, const Values& values) {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : values) doc[k] = v;
    // The default handler throws on text that is not valid UTF-8; this one writes a replacement
    // character for the bad bytes.
    std::string text = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // Sits beside the target so that the rename stays within one file system.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        // Checked after the flush, so that errors in writing buffered data show up too.
        if (!out) {
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) std::filesystem::remove(tmp, ec);
    return !ec;
}

}  // namespace

std::string PlayerPreferences::GetString(std::string_view key, std::string_view defaultValue) {
    const Values& v = Loaded();
    auto it = v.find(key);
    return it == v.end() ? std::string(defaultValue) : it->second;
}

std::optional<std::string> PlayerPreferences::Find(std::string_view key) {
    const Values& v = Loaded();
    auto it = v.find(key);
    if (it == v.end()) return std::nullopt;
    return it->second;
}

int PlayerPreferences::GetInt(std::string_view key, int defaultValue) {
    const Values& v = Loaded();
    auto it = v.find(key);
    if (it == v.end()) return defaultValue;
    const std::string& text = it->second;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "12a" stops before the "a" and gives the default, as do
    // empty text and a number too large for int.
    return ec == std::errc() && end == text.data() + text.size() ? value : defaultValue;
}

void PlayerPreferences::SetInt(std::string_view key, int value) { SetString(key, std::to_string(value)); }

bool PlayerPreferences::HasKey(std::string_view key) { return Loaded().count(key) != 0; }

void PlayerPreferences::SetString(std::string_view key, std::string_view value) {
    Values& v = Loaded();
    auto it = v.find(key);
    if (it == v.end())
        v.emplace(std::string(key), std::string(value));
    else
        it->second.assign(value);
}

void PlayerPreferences::DeleteKey(std::string_view key) {
    Values& v = Loaded();
    if (auto it = v.find(key); it != v.end()) v.erase(it);
}

void PlayerPreferences::DeleteAll() { Loaded().clear(); }

bool PlayerPreferences::Save() {
    Store& s = store();
    // May reload first: right after UseStorageFile this fetches the new file's values, and those
    // are what gets written.
    const Values& v = Loaded();
    ++s.saves;
    if (s.file.empty()) {
        s.image = v;
        return true;
    }
    if (WriteFile(s.file, v)) return true;
    Log::Error("[PlayerPreferences] cannot write " + s.file);
    return false;
}

void PlayerPreferences::UseStorageFile(std::string path) {
    Store& s = store();
    s.file = std::move(path);
    // The next access replaces the values in memory, so changes not saved before this call are
    // lost.
    s.loaded = false;
}

size_t PlayerPreferences::SaveCount() { return store().saves; }

}  // namespace engine
