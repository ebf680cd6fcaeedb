#pragma once
// A runtime stand-in for "an engine type": a test of whether an asset is of the type.
#include "platform/engine/Asset.h"

namespace BX::Resource {

using AssetTypeTest = bool (*)(const engine::Asset*);

template <class T>
bool IsAssetOf(const engine::Asset* a) {
    return dynamic_cast<const T*>(a) != nullptr;
}

}  // namespace BX::Resource
