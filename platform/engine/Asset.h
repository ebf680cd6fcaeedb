#pragma once
// Loaded assets: a name and a type. Concrete asset types derive from Asset.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Handle.h"

namespace engine {

class Asset : public Object {
public:
    explicit Asset(std::string name = {}) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

private:
    std::string name_;
};

// Raw bytes of a text or binary file (".txt", ".json", ".bytes", ".csv" ...).
class TextAsset final : public Asset {
public:
    TextAsset(std::string name, std::vector<uint8_t> bytes) : Asset(std::move(name)), bytes_(std::move(bytes)) {}
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace engine
