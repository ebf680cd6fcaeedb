/*
 * Forwards the engine's frame callbacks to registered objects, one list per interface, and derives
 * the lite update from a frame counter.
 */
#include "foundation/framedriver/BXFrameDriver.h"

#include <string>

#include "foundation/debug/Debug.h"

namespace BX::FrameDriver {

namespace detail {
void ReportFailedCall(const char* what) { Debug::LogError(std::string("[BXFrameDriver] a frame call failed: ") + what); }
}  // namespace detail

void BXFrameDriver::Update() {
    updateList.Walk([](IBXUpdate* u) { u->BXUpdate(); });
    // Counts 1 to 9 pass; the tenth resets to 0 and runs the lite walk after that frame's update
    // walk.
    if (++currentFrame_ >= LiteUpdateFPS) {
        currentFrame_ = 0;
        LiteUpdate();
    }
}

void BXFrameDriver::LiteUpdate() {
    liteUpdateList.Walk([](IBXLiteUpdate* u) { u->BXLiteUpdate(); });
}

void BXFrameDriver::LateUpdate() {
    lateUpdateList.Walk([](IBXLateUpdate* u) { u->BXLateUpdate(); });
}

void BXFrameDriver::FixedUpdate() {
    fixedUpdateList.Walk([](IBXFixedUpdate* u) { u->BXFixedUpdate(); });
}

}  // namespace BX::FrameDriver
