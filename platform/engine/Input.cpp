#include "platform/engine/Input.h"

#include <cstdint>
#include <unordered_map>

#include "platform/engine/Engine.h"

namespace engine {
namespace {

struct Press {
    uint64_t run = 0;
    int frame = -1;
};

std::unordered_map<int, Press>& Presses() {
    static std::unordered_map<int, Press> presses;
    return presses;
}

}  // namespace

// frameCount advances at the end of each frame, so between frames it already names the
// next frame, and inside a frame the current one.
bool Input::GetKeyDown(KeyCode key) {
    Engine* eng = Engine::TryCurrent();
    if (!eng) return false;
    auto& presses = Presses();
    auto it = presses.find(static_cast<int>(key));
    return it != presses.end() && it->second.run == eng->runId() && it->second.frame == eng->time().frameCount;
}

void Input::PressKey(KeyCode key) {
    Engine* eng = Engine::TryCurrent();
    if (!eng) return;
    Presses()[static_cast<int>(key)] = Press{eng->runId(), eng->time().frameCount};
}

void Input::Reset() { Presses().clear(); }

}  // namespace engine
