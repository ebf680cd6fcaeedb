#pragma once
// Player preferences: text values under text keys, kept by the device between runs of the
// application. Writes change the values in memory at once; only Save() (the explicit
// flush) puts them into storage. A new run of the application (a new Engine) starts from
// what storage holds, so a value written and never flushed is gone after a restart, as
// after a kill on a device. The host flushes when the application quits.
//
// Storage is one JSON file of key -> text when the host names one (UseStorageFile), else
// an image kept in the process, which behaves the same across engines of one process
// (tests restart the application by making a new Engine). A storage file that cannot be
// read is logged and moved aside to "<file>.unreadable" (never overwritten), and the run
// starts with no values. Main thread only.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class PlayerPreferences {
public:
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static std::optional<std::string> Find(std::string_view key);
    // Integers are kept as their decimal text. GetInt gives the default when the key is
    // absent or its text is not a whole decimal number in the int range.
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static bool HasKey(std::string_view key);
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Flushes every value to storage (written whole to a temporary file, then renamed over
    // the old one, so a failed write never leaves half a file). Returns false, logged,
    // when the file cannot be written; the values stay in memory.
    static bool Save();

    // Names the storage file (empty: the in-process image) and reads it at the next access.
    static void UseStorageFile(std::string path);
    // Number of Save() calls in this process (tests check that a write was flushed).
    static size_t SaveCount();
};

}  // namespace engine
