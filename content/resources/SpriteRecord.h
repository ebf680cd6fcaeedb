#pragma once
// A sprite named in authored data (object trees, templates): an asset path ("UI/Icons/coin"),
// or a sprite of a sheet {"sheet": "Map/Tiles/shop", "sprite": "floor"}; loaded through
// the resource manager and cached. Nothing for another form or a sprite that cannot be had.
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/AssetBundle.h"

namespace BX {

std::shared_ptr<engine::Sprite> LoadSpriteRecord(const nlohmann::json& entry);

}  // namespace BX
