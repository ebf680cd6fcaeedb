/*
 * Grades a device Low, Middle or High from its model name, memory size and graphics device name.
 * Evaluate settles emulators and small memory first, then splits the graphics name into lower-case
 * tokens and picks a GPU family by the first one or two. The family methods look for model numbers
 * or series names and return at the first token that decides. EvaluateOnce keeps the grade in a
 * variable owned by the caller.
 */
#include "foundation/device/DeviceDetector.h"

#include <algorithm>
#include <optional>

#include "foundation/text/IntParse.h"
#include "foundation/text/InvariantCase.h"
#include "platform/engine/DeviceInfo.h"

namespace BX::Performance {
namespace {

// Culture-independent lower-casing.
std::string Lower(std::string_view text) { return Text::InvariantCase::ToLower(text); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Keeps a failed parse apart from a real 0: the Adreno and Tegra loops skip a word, but let a 0
// count as an old model.
std::optional<int32_t> TryParse(std::string_view text) {
    int32_t value = 0;
    if (!Text::IntParse::TryParseInt32(text, value)) return std::nullopt;
    return value;
}

// A failed parse counts as 0.
int32_t ParseOrZero(std::string_view text) { return TryParse(text).value_or(0); }

bool StartsWith(std::string_view t, char c) { return !t.empty() && t[0] == c; }

bool NamesEmulator(std::string_view deviceModel) {
    const std::string model = Lower(deviceModel);
    // Entries must be lower-case, since they are searched for in the lowered model name; a match
    // anywhere in it is enough.
    static constexpr std::string_view kEmulators[] = {"itools", "b85m", "virtual", "emulat", "mumu", "tencent", "tiantian"};
    return std::any_of(std::begin(kEmulators), std::end(kEmulators),
                       [&](std::string_view e) { return model.find(e) != std::string::npos; });
}

}  // namespace

DeviceQuality DeviceDetector::EvaluateDeviceQuality() { return EvaluateAndroid(); }

DeviceQuality DeviceDetector::EvaluateAndroid() {
    const engine::DeviceInfo info = engine::DeviceInfo::Get();
    return Evaluate(info.deviceModel, info.systemMemorySize, info.graphicsDeviceName);
}

bool DeviceDetector::IsSimulator() { return NamesEmulator(engine::DeviceInfo::Get().deviceModel); }

std::vector<std::string> DeviceDetector::Tokenize(std::string_view graphicsDeviceName) {
    const std::string lower = Lower(graphicsDeviceName);
    std::vector<std::string> tokens;
    std::string current;
    for (char c : lower) {
        if (std::find(Separators.begin(), Separators.end(), c) != Separators.end()) {
            if (!current.empty()) tokens.push_back(std::move(current));
            // A moved-from string has unspecified content, so it is cleared before the next token
            // is built.
            current.clear();
        } else {
            current += c;
        }
    }
    // The last token has no separator after it. Empty tokens are not stored, so a name made only
    // of separators gives an empty list.
    if (!current.empty()) tokens.push_back(std::move(current));
    return tokens;
}

DeviceQuality DeviceDetector::Evaluate(std::string_view deviceModel, int systemMemoryMB, std::string_view graphicsDeviceName) {
    // Comes before the memory test, so an emulator with 1000 MB is still High.
    if (NamesEmulator(deviceModel)) return DeviceQuality::High;
    if (systemMemoryMB < 1500) return DeviceQuality::Low;

    const std::vector<std::string> tokens = Tokenize(graphicsDeviceName);
    // The empty test must come first, because it guards tokens[0] here and below.
    if (tokens.empty() || tokens[0].find("vivante") != std::string::npos) return DeviceQuality::Low;
    const std::string& first = tokens[0];
    if (first == "adreno") return EvaluateAdrenoGPU(tokens);
    if (first == "powervr" || first == "imagination" || first == "sgx") return EvaluatePowerVRGPU(tokens);
    if (first == "arm" || first == "mali" || (tokens.size() > 1 && tokens[1] == "mali")) return EvaluateMaliGPU(tokens);
    if (first == "tegra" || first == "nvidia") return EvaluateTegraGPU(tokens);
    return DeviceQuality::Low;
}

// The first number outside 400 to 499 decides: 330 gives Middle, 505 Middle and 530 High. After a
// 430 the loop goes on, and the result is Low if no later number decides.
DeviceQuality DeviceDetector::EvaluateAdrenoGPU(std::span<const std::string> tokens) {
    for (const std::string& t : tokens) {
        const auto n = TryParse(t);
        if (!n) continue;
        if (*n < 330) return DeviceQuality::Low;
        if (*n < 400) return DeviceQuality::Middle;
        if (*n < 500) continue;  // the 400 series decides nothing
        if (*n < 512) return DeviceQuality::Middle;
        return DeviceQuality::High;
    }
    return DeviceQuality::Low;
}

DeviceQuality DeviceDetector::EvaluatePowerVRGPU(std::span<const std::string> tokens) {
    bool sgx = false;
    for (size_t i = 1; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        if (t == "sgx") {
            sgx = true;
            continue;
        }
        if (t == "rogue") return DeviceQuality::High;
        if (sgx) {
            int32_t n = 0;
            bool multiCore = false;
            const size_t mp = t.find("mp");
            // The digits before "mp" are the model: "544mp2" gives 544 and multi-core, hence
            // Middle.
            if (mp != std::string::npos && mp >= 1) {
                n = ParseOrZero(std::string_view(t).substr(0, mp));
                multiCore = true;
            } else if (const auto parsed = TryParse(t)) {
                n = *parsed;
                // Here the core count may stand in a later token, so "544" followed by "mp2" is
                // also Middle, while "544" alone is Low.
                multiCore = std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1, tokens.end(),
                                        [](const std::string& later) { return Lower(later).find("mp") != std::string::npos; });
            }
            if (n < 1) continue;
            if (n < 544) return DeviceQuality::Low;
            if (n > 544) return DeviceQuality::Middle;
            return multiCore ? DeviceQuality::Middle : DeviceQuality::Low;
        }
        if (t.size() < 5 || t[0] != 'g') continue;
        // Skips "g" or "g" plus one letter: "g6200" gives 6200, Middle, and "ge8320" gives 8320,
        // High.
        const size_t start = IsDigit(t[1]) ? 1 : 2;
        const int32_t n = ParseOrZero(std::string_view(t).substr(start));
        if (n < 1) continue;
        if (n > 6999) return DeviceQuality::High;
        if (n < 6100) return DeviceQuality::Low;
        if (n < 6400) return DeviceQuality::Middle;
        return DeviceQuality::High;
    }
    return DeviceQuality::Low;
}

DeviceQuality DeviceDetector::EvaluateMaliGPU(std::span<const std::string> tokens) {
    for (size_t i = 1; i < tokens.size(); ++i) {
        const std::string_view t = tokens[i];
        // Also keeps a very short token starting with "g" from counting as High below.
        if (t.size() < 3) continue;
        if (StartsWith(t, 'g')) return DeviceQuality::High;
        const bool tSeries = StartsWith(t, 't');
        const size_t start = tSeries ? 1 : 0;
        // Drops a core-count suffix: in "t628mp6" the "mp" is at 4, so characters 1 to 3 give 628,
        // High. For "tmp" no digits remain and the token is skipped.
        const size_t mp = t.rfind("mp");
        const size_t end = (mp != std::string_view::npos && mp >= 1) ? mp : t.size();
        const int32_t n = end > start ? ParseOrZero(t.substr(start, end - start)) : 0;
        if (n < 1) continue;
        if (n < 400) return DeviceQuality::Low;
        if (n < 500) return n == 450 ? DeviceQuality::Middle : DeviceQuality::Low;
        // From 500 up only the "t" models can pass Low: "t604" is Low, "t624" Middle and "t880"
        // High.
        if (!tSeries || n < 620) return DeviceQuality::Low;
        if (n < 628) return DeviceQuality::Middle;
        return DeviceQuality::High;
    }
    return DeviceQuality::Low;
}

DeviceQuality DeviceDetector::EvaluateTegraGPU(std::span<const std::string> tokens) {
    bool older = false;
    for (size_t i = 1; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        if (const auto n = TryParse(t)) {
            if (*n > 3) return DeviceQuality::High;
            if (*n == 3) return DeviceQuality::Middle;
            // A number below 3 does not decide yet, as a later token may still raise the grade.
            // With no number and no "k1" at all, the result is Middle.
            older = true;
            continue;
        }
        if (t == "k1") return DeviceQuality::High;
    }
    return older ? DeviceQuality::Low : DeviceQuality::Middle;
}

DeviceQuality DeviceDetector::EvaluateOnce(DeviceQuality& cache) {
    // UnKnown marks a grade not yet worked out. Evaluate does not return it, so one evaluation
    // fills the cache for good unless the caller resets it.
    if (cache != DeviceQuality::UnKnown) return cache;
    cache = EvaluateDeviceQuality();
    return cache;
}

}  // namespace BX::Performance
