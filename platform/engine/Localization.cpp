/*
 * Stores texts in one table keyed by the hash of the term's name; a lookup by name hashes it and
 * joins the lookup by hash. The table keeps no names, so two terms with equal hashes share an
 * entry and the later text wins. LanguageSource keeps its terms by name and copies them into the
 * table on Install.
 */
#include "platform/engine/Localization.h"

#include <cstdint>
#include <unordered_map>

namespace engine {
namespace {

std::unordered_map<int, std::string>& Terms() {
    static std::unordered_map<int, std::string> terms;
    return terms;
}

}  // namespace

int Localization::TermHash(std::string_view term) {
    uint32_t h = 2166136261u;
    // Bytes are read as unsigned so that those above 127 are not sign-extended before the xor. The
    // product wraps modulo 2^32: "a" gives 3826002220, returned as -468965076.
    for (unsigned char c : term) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

void Localization::SetTerm(std::string_view term, std::string text) { Terms()[TermHash(term)] = std::move(text); }

void Localization::Clear() { Terms().clear(); }

namespace {
std::string& Language() {
    static std::string language;
    return language;
}
}  // namespace

const std::string& Localization::CurrentLanguage() { return Language(); }

void Localization::SetCurrentLanguage(std::string language) { Language() = std::move(language); }

std::optional<std::string> LanguageSource::Find(std::string_view term) const {
    auto it = terms_.find(term);
    if (it == terms_.end()) return std::nullopt;
    return it->second;
}

void LanguageSource::Install() const {
    Localization::Clear();
    for (const auto& [term, text] : terms_) Localization::SetTerm(term, text);
    Localization::SetCurrentLanguage(language);
}

std::optional<std::string> Localization::GetTranslation(std::string_view term) { return GetTranslation(TermHash(term)); }

std::optional<std::string> Localization::GetTranslation(int termHash) {
    auto& terms = Terms();
    auto it = terms.find(termHash);
    if (it == terms.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> Localization::GetTranslation(int termHash, std::span<const std::string> args) {
    auto text = GetTranslation(termHash);
    if (!text) return text;
    return ApplyParameters(*text, args);
}

std::string Localization::ApplyParameters(std::string_view text, std::span<const std::string> args) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Doubled braces are tested before placeholders, so "{{0}}" gives the literal "{0}" and
        // not an argument.
        if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
            out.push_back(c);
            ++i;
            continue;
        }
        if (c == '{') {
            size_t close = text.find('}', i + 1);
            // Needs at least one character between the braces and allows at most nine, so index
            // cannot exceed 999999999 and does not overflow.
            if (close != std::string_view::npos && close > i + 1 && close - i <= 10) {
                size_t index = 0;
                bool digits = true;
                for (size_t k = i + 1; k < close; ++k) {
                    if (text[k] < '0' || text[k] > '9') {
                        digits = false;
                        break;
                    }
                    index = index * 10 + static_cast<size_t>(text[k] - '0');
                }
                if (digits && index < args.size()) {
                    // The argument is appended without being scanned, so braces inside it stay as
                    // they are. Setting i to the closing brace lets the loop step past it.
                    out += args[index];
                    i = close;
                    continue;
                }
            }
        }
        // Also reached by a brace that opened no usable placeholder: with the single argument "3",
        // "{0} of {1}" gives "3 of {1}".
        out.push_back(c);
    }
    return out;
}

}  // namespace engine
