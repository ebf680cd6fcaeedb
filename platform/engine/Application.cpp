/*
 * Checks addresses and records open and quit requests in the current engine's settings; without an
 * engine there is nowhere to record them. The language is a process-wide value that needs no
 * engine.
 */
#include "platform/engine/Application.h"

#include <cctype>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {

SystemLanguage g_language = SystemLanguage::English;

bool HasWebScheme(const std::string& url) {
    auto starts = [&](const char* scheme) {
        size_t n = std::char_traits<char>::length(scheme);
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    if (!starts("http://") && !starts("https://")) return false;
    // The cast keeps UTF-8 bytes above 0x7F from turning negative where char is signed, which
    // would make them look like control characters.
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

bool Application::OpenURL(const std::string& url) {
    if (!HasWebScheme(url)) {
        Log::Error("[Application] Refused to open an address that is not http or https");
        return false;
    }
    if (Engine* e = Engine::TryCurrent()) e->application().openedUrls.push_back(url);
    return true;
}

void Application::Quit() {
    if (Engine* e = Engine::TryCurrent()) e->application().quitRequested = true;
}

SystemLanguage Application::systemLanguage() { return g_language; }
void Application::SetSystemLanguage(SystemLanguage language) { g_language = language; }

}  // namespace engine
