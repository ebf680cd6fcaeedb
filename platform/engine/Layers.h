#pragma once
// Layer names: the 32 engine layers and the names the project gives them. Layers 0
// "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water" and 5 "UI" are built in;
// the others are named by the application (or a test) at start. Main thread only.
#include <string>
#include <string_view>

namespace engine {

class LayerMask {
public:
    static constexpr int kLayerCount = 32;

    // The layer of that name (exact), or -1 when no layer bears it.
    static int NameToLayer(std::string_view name);
    // The layer's name; "" for an unnamed layer or one outside 0..31.
    static std::string LayerToName(int layer);
    // Names a layer outside the built-in ones (an empty name clears it); false for a
    // built-in layer or one outside 0..31.
    static bool SetLayerName(int layer, std::string name);
    // Back to the built-in names only.
    static void ResetLayerNames();
};

}  // namespace engine
