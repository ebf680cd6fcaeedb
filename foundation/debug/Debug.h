#pragma once
// BX::Debug: the framework's log facade over the engine log.
// Lines written on another thread are queued and written by the main thread at its
// next log call or frame drain (CheckThreadLog), so only the main thread writes.
#include <string>
#include <string_view>

#include "foundation/text/Format.h"

namespace BX {

class Debug {
public:
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);

    template <class... Args>
    static void LogFormat(std::string_view format, const Args&... args) {
        Log(FormatArgs(format, args...));
    }
    template <class... Args>
    static void LogWarningFormat(std::string_view format, const Args&... args) {
        LogWarning(FormatArgs(format, args...));
    }
    // Composite-formats ("{0}", "{1}", ...) and writes at error level. Missing
    // arguments leave their placeholders as written; it never throws.
    template <class... Args>
    static void LogErrorFormat(std::string_view format, const Args&... args) {
        LogError(FormatArgs(format, args...));
    }

    // Writes out, oldest first, the lines queued by other threads. Main thread only;
    // a call from another thread does nothing.
    static void CheckThreadLog();

    template <class... Args>
    static std::string FormatArgs(std::string_view format, const Args&... args) {
        if constexpr (sizeof...(Args) == 0) {
            return BX::Format(format, std::span<const FormatArg>());
        } else {
            const FormatArg list[] = {FormatArg(args)...};
            return BX::Format(format, std::span<const FormatArg>(list, sizeof...(Args)));
        }
    }
};

}  // namespace BX
