/*
 * Stores the requested orientation and the four direction flags in one process-wide record that
 * the getters read and the setters write. Each setter changes its own field alone: picking a fixed
 * orientation leaves the flags as they were, and clearing every flag does not touch the
 * orientation.
 */
#include "platform/engine/ScreenOrientation.h"

namespace engine {
namespace {

struct Rotation {
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    bool landscapeLeft = true, landscapeRight = true, portrait = true, portraitUpsideDown = true;
};

Rotation& TheRotation() {
    // Allocated once and never deleted, so code that runs in static destructors at exit can still
    // use it.
    static auto& rotation = *new Rotation;
    return rotation;
}

}  // namespace

ScreenOrientation ScreenRotation::orientation() { return TheRotation().orientation; }
void ScreenRotation::SetOrientation(ScreenOrientation orientation) { TheRotation().orientation = orientation; }

bool ScreenRotation::autorotateToLandscapeLeft() { return TheRotation().landscapeLeft; }
bool ScreenRotation::autorotateToLandscapeRight() { return TheRotation().landscapeRight; }
bool ScreenRotation::autorotateToPortrait() { return TheRotation().portrait; }
bool ScreenRotation::autorotateToPortraitUpsideDown() { return TheRotation().portraitUpsideDown; }
void ScreenRotation::SetAutorotateToLandscapeLeft(bool allowed) { TheRotation().landscapeLeft = allowed; }
void ScreenRotation::SetAutorotateToLandscapeRight(bool allowed) { TheRotation().landscapeRight = allowed; }
void ScreenRotation::SetAutorotateToPortrait(bool allowed) { TheRotation().portrait = allowed; }
void ScreenRotation::SetAutorotateToPortraitUpsideDown(bool allowed) { TheRotation().portraitUpsideDown = allowed; }

}  // namespace engine
