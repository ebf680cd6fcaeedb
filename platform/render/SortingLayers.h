#pragma once
// The project's sorting layers, in drawing order: 2-D content draws by its renderer's
// sorting layer first, then by its sorting order. A name that is not a layer draws as
// "Default". Main thread only.
#include <string>
#include <string_view>
#include <vector>

namespace engine::render {

class SortingLayers {
public:
    // Replaces the list; "Default" is put first when the list lacks it.
    static void SetNames(std::vector<std::string> names);
    static const std::vector<std::string>& names();
    // The layer's position in the list ("Default"'s for an unknown name).
    static int ValueOf(std::string_view name);
};

}  // namespace engine::render
