#pragma once
// The localisation package's stand-in: the current language's text of each term, found
// by the term's name or by its hash, with "{0}", "{1}" ... parameters filled in from
// texts. The host (or a test) loads the terms of the language in use, directly or from a
// `LanguageSource` (a named table of terms for one language). Main thread only.
#include <map>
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

    // The language in use ("" until the host names one).
    static const std::string& CurrentLanguage();
    static void SetCurrentLanguage(std::string language);

    // The term's text, or nothing when no term has that name or hash.
    static std::optional<std::string> GetTranslation(std::string_view term);
    static std::optional<std::string> GetTranslation(int termHash);
    // The same with its parameters applied (see ApplyParameters).
    static std::optional<std::string> GetTranslation(int termHash, std::span<const std::string> args);

    // Replaces "{i}" by args[i]; a placeholder without an argument stays as written, and
    // "{{" / "}}" give single braces.
    static std::string ApplyParameters(std::string_view text, std::span<const std::string> args);
};

// The terms of one language, under the source's name; Install makes them the terms in
// use (the earlier ones are dropped) and their language the current one.
class LanguageSource {
public:
    std::string name;
    std::string language;

    void AddTerm(std::string term, std::string text) { terms_[std::move(term)] = std::move(text); }
    int TermCount() const { return static_cast<int>(terms_.size()); }
    std::optional<std::string> Find(std::string_view term) const;
    void Install() const;

private:
    std::map<std::string, std::string, std::less<>> terms_;
};

}  // namespace engine
