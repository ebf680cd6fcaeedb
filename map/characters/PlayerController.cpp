/*
 * Walks a body along a list of cells, one PathMove call per fixed step. TargetFront turns the
 * front cell into a world point, SetOut aims the velocity at it and notes the cell in heading_,
 * and the following calls wait for arrival or land the body on the point. Comparing heading_ with
 * the front cell is what tells a new point from one already under way.
 */
#include "map/characters/PlayerController.h"

#include <cmath>

#include "foundation/debug/Debug.h"
#include "map/MapPosKey.h"
#include "map/characters/KeyboardWalk.h"
#include "platform/engine/Engine.h"
#include "platform/engine/VectorText.h"

namespace BX::Map {
namespace {

bool Reached(engine::Vector3 p, engine::Vector3 t) {
    // z is left out, so a difference in depth cannot keep the walker from arriving.
    return std::fabs(p.x - t.x) < 0.001f && std::fabs(p.y - t.y) < 0.001f;
}

}  // namespace

engine::Handle<PlayerController> PlayerController::instance;

void PlayerController::Awake() {
    rigBody = sceneObject()->GetComponent<engine::RigidBody2D>();
    ani = sceneObject()->GetComponentInChildren<engine::Animator>();
}

bool PlayerController::WorldTargetOf(MapVector2 cell, engine::Vector3& out) const {
    const engine::TileLayer* layer = tilemap.Get();
    const auto x = TruncateCellCoordinate(cell.x), y = TruncateCellCoordinate(cell.y);
    if (!layer || !x || !y) return false;
    out = layer->CellToWorld({*x, *y, 0}) + engine::Vector3{0, 0.125f, 0};
    return true;
}

void PlayerController::PlayState(std::string_view state) {
    engine::Animator* a = ani.Get();
    // An empty name comes from a direction outside the eight and leaves the animator as it is.
    if (!a || state.empty()) return;
    // Playing the state that already plays lets it go on.
    if (a->GetCurrentAnimatorStateInfo(0).shortNameHash == engine::Animator::StringToHash(state)) return;
    a->Play(state, 0);
}

void PlayerController::Stand() {
    // Without this reset, a later path starting with the same cell would look already under way
    // and the velocity would stay 0.
    heading_.reset();
    PlayStandAnimation();
    if (engine::RigidBody2D* body = rigBody.Get()) body->velocity = {0, 0};
}

void PlayerController::SetOut(MapVector2 cell, engine::Vector3 target, engine::Vector3 from) {
    MapVector2 here;
    if (const engine::TileLayer* layer = tilemap.Get()) {
        const engine::Vector3Int c = layer->WorldToCell(from);
        here = {static_cast<float>(c.x), static_cast<float>(c.y)};
    }
    // Must come before PlayRunAnimation, which names its state from moveDirection.
    moveDirection = GetMoveDirection(here, cell);
    PlayRunAnimation();
    // Set once for the whole leg: an offset of (0.5, 0.25) gives a velocity of (2.5, 1.25).
    if (engine::RigidBody2D* body = rigBody.Get()) body->velocity = {(target.x - from.x) * 5, (target.y - from.y) * 5};
    heading_ = cell;
}

bool PlayerController::TargetFront(engine::Vector3& target) {
    targetCell = path.front();
    if (WorldTargetOf(targetCell, target)) return true;
    Debug::LogErrorFormat("PlayerController: cannot walk to ({0}, {1})", targetCell.x, targetCell.y);
    // The rest of the path goes too, so callers must return on false without reading the front.
    path.clear();
    Stand();
    return false;
}

void PlayerController::PathMove() {
    if (path.empty()) {
        Stand();
        return;
    }
    engine::Vector3 target;
    if (!TargetFront(target)) return;
    const engine::Vector3 position = transform().position();
    Debug::Log("playerPostion:" + engine::ToString(position));
    Debug::Log("targetPosition:" + engine::ToString(target));

    if (!Reached(position, target)) {
        if (!(heading_ && *heading_ == targetCell)) SetOut(targetCell, target, position);
        // Landing on the point rather than passing it: the velocity set when the walker
        // set out only reaches it exactly when 0.2 s is a whole number of fixed steps.
        engine::RigidBody2D* body = rigBody.Get();
        if (!body) return;
        const float dx = target.x - position.x, dy = target.y - position.y;
        const float move = std::hypot(body->velocity.x, body->velocity.y) * engine::Time::fixedDeltaTime();
        // With a fixed step of 0.03 s and a point 0.5 away, the speed is 2.5 and each step covers
        // 0.075; after six steps 0.05 is left, less than a step, so the body is put on the point.
        if (move >= std::hypot(dx, dy)) body->MovePosition({target.x, target.y});
        return;
    }

    path.erase(path.begin());
    if (path.empty()) {
        Stand();
        return;
    }
    // Setting out in the same call keeps the old leg's velocity from lasting another step.
    if (TargetFront(target)) SetOut(targetCell, target, position);
}

void PlayerController::SetPath(TilePath newPath) {
    Debug::Log("SetPath");
    // With A, B still to walk, a new path C, D becomes A, C, D, and heading_ still matches A, so
    // the velocity is kept. An empty new path lets the walker finish at A.
    if (!path.empty()) newPath.insert(newPath.begin(), path.front());
    path = std::move(newPath);
}

void PlayerController::InputMove() {
    if (KeyboardWalk(axisReader, moveSpeed, transform(), rigBody.Get(), moveDirection))
        PlayRunAnimation();
    else
        PlayStandAnimation();
}

}  // namespace BX::Map
