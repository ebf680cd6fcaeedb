#pragma once
// The material of a bundle's material entry (AssetType::Material): its shader found by
// name, its float and colour properties and its keywords. Null (logged) for text that is
// not a JSON object.
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Material.h"

namespace engine {

std::shared_ptr<Material> DecodeMaterial(const std::string& name, std::string_view json);

}  // namespace engine
