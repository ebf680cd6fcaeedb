#pragma once
// The update screen's built-in message table: 27 keys in five languages (English,
// simplified and traditional Chinese, Japanese, Korean), shown before any bundle or
// script is loaded. The table in use is chosen from the system language on the first
// read and kept for the process; plain Chinese reads as simplified, any language without
// a table as English. Texts are composite formats ({0}, {2,2}, {0:F1}). Main thread only.
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "foundation/text/Format.h"
#include "platform/engine/Application.h"

namespace BX::Conf {

class BXLocalize {
public:
    using Table = std::map<std::string, std::string, std::less<>>;

    // Every language's table (filled with the built-in texts at first use).
    static std::map<engine::SystemLanguage, Table>& translations();
    // The table in use; the first read chooses it from the system language.
    static const Table& translation();
    // Plain Chinese counts as simplified; a language with a table becomes the one in use;
    // then, when none is in use, English.
    static void ForceSetLanguage(engine::SystemLanguage language);
    static void AddTranslation(engine::SystemLanguage language, const std::string& key, const std::string& value);

    // The key's text, or "Missing Translation " + key.
    static std::string Get(std::string_view key);
    // The key's text formatted with the arguments, or "Missing Translation " + key.
    static std::string Get(std::string_view key, std::initializer_list<FormatArg> args);

    // Forgets the table in use (tests: the next read chooses again).
    static void ResetForTests();
};

}  // namespace BX::Conf
