#include "map/characters/WalkPrinter.h"

#include <algorithm>
#include <cmath>

namespace BX::Map {
namespace {

std::string CellText(float x, float y) {
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "(" + std::string.
    std::string text = "(";
    text += std::to_string(static_cast<long long>(std::trunc(x)));
    text += ", ";
    text += std::to_string(static_cast<long long>(std::trunc(y)));
    text += ")";
    return text;
}

std::string CellText(MapVector2 cell) { return std::isnan(cell.x) ? "(?)" : CellText(cell.x, cell.y); }

MapVector2 CellOf(const PlayerController& w) {
    const engine::TileLayer* layer = w.tilemap.Get();
    if (!layer) return {NAN, NAN};
    const engine::Vector3Int c = layer->WorldToCell(w.transform().position());
    return {static_cast<float>(c.x), static_cast<float>(c.y)};
}

// How many points left the front of `before` to give `now`; none when `now` is not
// what was left of it (a new path).
size_t PassedPoints(const TilePath& before, const TilePath& now) {
    if (now.size() > before.size()) return 0;
    const size_t passed = before.size() - now.size();
    return std::equal(now.begin(), now.end(), before.begin() + static_cast<std::ptrdiff_t>(passed)) ? passed : 0;
}

}  // namespace

WalkPrinter::WalkPrinter(engine::Handle<PlayerController> walker) : walker_(walker) {
    if (const PlayerController* w = walker_.Get()) {
        seen_ = w->path;
        start_ = CellOf(*w);
    }
}

std::optional<std::string> WalkPrinter::Poll() {
    if (pending_.empty()) Look();
    if (pending_.empty()) return std::nullopt;
    std::string line = std::move(pending_.front());
    pending_.pop_front();
    return line;
}

void WalkPrinter::SetOut(const std::string& from, MapVector2 to, MoveDirection facing) {
    walking_ = true;
    target_ = to;
    pending_.push_back("walk: " + from + " -> " + CellText(to) + " " + std::string(MoveDirectionName(facing)) +
                       " \"" + std::string(RunStateName(facing)) + "\"");
}

void WalkPrinter::Look() {
    const PlayerController* w = walker_.Get();
    if (!w) return;
    const MapVector2 cell = CellOf(*w);
    const std::string here = CellText(cell);
    // The points passed between two looks, each set out for from the one before it; the
    // one announced last and a first point under the standing walker need no line.
    const size_t passed = PassedPoints(seen_, w->path);
    MapVector2 from = walking_ ? target_ : start_;
    for (size_t i = 0; i < passed; ++i) {
        const MapVector2 point = seen_[i];
        if (point == from) continue;
        SetOut(CellText(from), point, GetMoveDirection(from, point));
        from = point;
    }
    seen_ = w->path;
    if (w->path.empty()) {
        start_ = cell;
        if (!walking_) return;
        walking_ = false;
        pending_.push_back("walk: stops at " + here + " facing " + std::string(MoveDirectionName(w->moveDirection)) +
                           " \"" + std::string(StaticStateName(w->moveDirection)) + "\"");
        return;
    }
    const MapVector2 target = w->path.front();
    // A point under the standing walker is passed at its next step: nothing to say yet.
    if ((walking_ && target == target_) || (!walking_ && target == from)) return;
    // From the point it came to or stood on: by now it may be a step past it.
    SetOut(CellText(from), target, w->moveDirection);
}

}  // namespace BX::Map
