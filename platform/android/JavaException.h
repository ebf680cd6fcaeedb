#pragma once
// An exception thrown on the Android side and surfaced to the caller of the bridge.
#include <stdexcept>
#include <string>

namespace android {

class JavaException : public std::runtime_error {
public:
    JavaException(std::string javaClass, const std::string& message)
        : std::runtime_error(javaClass + ": " + message), javaClass_(std::move(javaClass)) {}
    // The Java exception class, e.g. "java.lang.ClassNotFoundException".
    const std::string& JavaClass() const { return javaClass_; }

private:
    std::string javaClass_;
};

}  // namespace android
