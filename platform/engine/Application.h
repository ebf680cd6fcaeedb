#pragma once
// What the application asks of the device: open an address in the system browser, quit,
// and the language the system runs in. Headless, the first two are recorded in the
// engine's ApplicationSettings (openedUrls, quitRequested); a host loop acts on them.
// Main thread only.
#include <string>

namespace engine {

enum class SystemLanguage {
    Unknown,
    Chinese,             // plain Chinese: the system did not say which script
    ChineseSimplified,
    ChineseTraditional,
    English,
    French,
    German,
    Japanese,
    Korean,
    Spanish,
};

class Application {
public:
    // Records the address for the host to open. Only http and https addresses are
    // opened; anything else (file:, intent:, javascript:, no scheme) is refused with a
    // log and returns false.
    static bool OpenURL(const std::string& url);
    // Asks the host loop to end the application after this frame.
    static void Quit();
    // The system language; English until a host or test sets it.
    static SystemLanguage systemLanguage();
    static void SetSystemLanguage(SystemLanguage language);
};

}  // namespace engine
