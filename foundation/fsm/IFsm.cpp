/*
 * Turns a type's runtime name into the short class name under which the state machine stores and
 * finds its states.
 */
#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "foundation/fsm/IFsm.h"

namespace varnelo::FSM {

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    // If demangling fails, the mangled name goes through the same scan.
    std::string full = (status == 0 && demangled) ? std::string(demangled.get()) : std::string(type.name());
    // The last "::" outside template brackets starts the short name.
    size_t start = 0;
    int depth = 0;
    for (size_t i = 0; i + 1 < full.size(); ++i) {
        const char c = full[i];
        // Depth hides any "::" within brackets: "A::B<C::D>" gives "B<C::D>".
        if (c == '<' || c == '(') ++depth;
        else if ((c == '>' || c == ')') && depth > 0) --depth;
        else if (depth == 0 && c == ':' && full[i + 1] == ':') start = i + 2;
    }
    return full.substr(start);
}

}  // namespace varnelo::FSM
