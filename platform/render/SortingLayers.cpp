/*
 * Keeps one process-wide list of layer names and turns a name into its index.
 */
#include "platform/render/SortingLayers.h"

#include <algorithm>

namespace engine::render {
namespace {

std::vector<std::string>& Names() {
    // Never freed, so the list outlives static destructors.
    static auto& names = *new std::vector<std::string>{"Default"};
    return names;
}

}  // namespace

void SortingLayers::SetNames(std::vector<std::string> names) {
    if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
    Names() = std::move(names);
}

const std::vector<std::string>& SortingLayers::names() { return Names(); }

int SortingLayers::ValueOf(std::string_view name) {
    const auto& names = Names();
    auto it = std::find(names.begin(), names.end(), name);
    // SetNames keeps "Default" in the list, so this search succeeds: with {"Back", "Default"}, an
    // unknown name gives 1.
    if (it == names.end()) it = std::find(names.begin(), names.end(), "Default");
    return static_cast<int>(it - names.begin());
}

}  // namespace engine::render
