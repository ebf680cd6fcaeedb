#pragma once
// A development walker that follows a path of cells at the fixed physics step, playing
// the animator states "Run <dir>" while it walks and "Static <dir>" when it stands (dir:
// the MoveDirection suffix). Nothing in the runtime creates or calls it; a scene that
// holds it drives it, and code hands it paths (SetPath).
//
// Each step it heads for the first point of its path (the cell's world position plus
// (0, 0.125): the cell's centre) at five times the remaining distance per second, set
// when it sets out, so a point is reached in 0.2 s. Within 0.001 on both axes the point
// is reached: it is removed and the walker sets out for the next one. It also sets out
// for a first point that is not its own cell, and when the velocity would carry it past
// the point within this step it lands on the point instead, so it never runs away.
#include <optional>
#include <string_view>

#include "map/WalkableTable.h"
#include "map/characters/AxisReader.h"
#include "map/characters/MoveDirection.h"
#include "platform/engine/Animator.h"
#include "platform/engine/RigidBody2D.h"
#include "platform/engine/TileLayer.h"

namespace BX::Map {

class PlayerController : public engine::Component {
public:
    // The last walker that started; never cleared.
    static engine::Handle<PlayerController> instance;

    engine::Handle<engine::TileLayer> tilemap;
    float moveSpeed = 2;  // the keyboard walk's only
    TilePath path;        // cells still to walk, the one headed for first
    MapVector2 targetCell;
    engine::Handle<engine::RigidBody2D> rigBody;
    engine::Handle<engine::Animator> ani;
    MoveDirection moveDirection = MoveDirection::Down;
    AxisReader axisReader;

    void Awake() override;
    void Start() override { instance = this; }
    void FixedUpdate() override { PathMove(); }

    void PathMove();
    // Logs "SetPath"; a walker on its way keeps the point it heads for in front of the
    // new path, so it finishes that step first. The list becomes the walker's own.
    void SetPath(TilePath newPath);
    // The keyboard walk with animator states (no caller in the runtime).
    void InputMove();
    void PlayRunAnimation() { PlayState(RunStateName(moveDirection)); }
    void PlayStandAnimation() { PlayState(StaticStateName(moveDirection)); }
    engine::Vector2 GetMoveSpeed() const { return MoveStep(moveDirection, moveSpeed); }
    static MoveDirection GetMoveDirection(MapVector2 playerCell, MapVector2 targetCell) {
        return BX::Map::GetMoveDirection(playerCell, targetCell);
    }

    // The world point a cell is walked to; false without a layer or for a cell without an
    // integer form.
    bool WorldTargetOf(MapVector2 cell, engine::Vector3& out) const;

private:
    void Stand();
    // targetCell = the path's first point, and its world target; false (the path dropped,
    // logged) for a point that cannot be walked to.
    bool TargetFront(engine::Vector3& target);
    void SetOut(MapVector2 cell, engine::Vector3 target, engine::Vector3 from);
    void PlayState(std::string_view state);

    std::optional<MapVector2> heading_;  // the point the velocity was set for
};

}  // namespace BX::Map
