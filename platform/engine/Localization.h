#pragma once
// The localisation package's stand-in: the current language's text of each term, found
// by the term's name or by its hash, with "{0}", "{1}" ... parameters filled in from
// texts. The host (or a test) loads the terms of the language in use. Main thread only.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class Localization {
public:
    // The hash of a term name: 32-bit FNV-1a of its UTF-8 bytes, as a signed value.
    static int TermHash(std::string_view term);

    static void SetTerm(std::string_view term, std::string text);
    static void Clear();

    // The term's text, or nothing when no term has that name or hash.
    static std::optional<std::string> GetTranslation(std::string_view term);
    static std::optional<std::string> GetTranslation(int termHash);
    // The same with its parameters applied (see ApplyParameters).
    static std::optional<std::string> GetTranslation(int termHash, std::span<const std::string> args);

    // Replaces "{i}" by args[i]; a placeholder without an argument stays as written, and
    // "{{" / "}}" give single braces.
    static std::string ApplyParameters(std::string_view text, std::span<const std::string> args);
};

}  // namespace engine
