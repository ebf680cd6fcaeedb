#include "map/characters/WalkPrinter.h"

#include <cmath>

namespace BX::Map {
namespace {

std::string CellText(float x, float y) {
    return "(" + std::to_string(static_cast<long long>(std::trunc(x))) + ", " +
           std::to_string(static_cast<long long>(std::trunc(y))) + ")";
}

}  // namespace

std::optional<std::string> WalkPrinter::Poll() {
    const PlayerController* w = walker_.Get();
    if (!w) return std::nullopt;
    std::string here = "(?)";
    MapVector2 cell{NAN, NAN};
    if (const engine::TileLayer* layer = w->tilemap.Get()) {
        const engine::Vector3Int c = layer->WorldToCell(w->transform().position());
        cell = {static_cast<float>(c.x), static_cast<float>(c.y)};
        here = CellText(cell.x, cell.y);
    }
    const std::string facing(MoveDirectionName(w->moveDirection));
    if (w->path.empty()) {
        if (!walking_) return std::nullopt;
        walking_ = false;
        return "walk: stops at " + here + " facing " + facing + " \"" + std::string(StaticStateName(w->moveDirection)) +
               "\"";
    }
    const MapVector2 target = w->path.front();
    // A point under the walker is passed at its next step: nothing to say yet.
    if ((walking_ && target == target_) || (!walking_ && target == cell)) return std::nullopt;
    walking_ = true;
    target_ = target;
    return "walk: " + here + " -> " + CellText(target.x, target.y) + " " + facing + " \"" +
           std::string(RunStateName(w->moveDirection)) + "\"";
}

}  // namespace BX::Map
