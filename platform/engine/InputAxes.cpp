// Input's named axes: values the host feeds, seen by frames under the input frame rule.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {

constexpr std::array<std::string_view, 5> kAxes = {"Horizontal", "Vertical", "Mouse X", "Mouse Y",
                                                   "Mouse ScrollWheel"};

// Values by the frame from which each holds; the value in frame f is the last entry
// stamped f or earlier. Entries no frame can read any more are dropped on feeding.
struct Axis {
    std::vector<std::pair<int, float>> entries;
};

struct AxisState {
    uint64_t run = 0;
    std::array<Axis, kAxes.size()> axes;
};

int IndexOf(std::string_view name) {
    for (size_t i = 0; i < kAxes.size(); ++i)
        if (kAxes[i] == name) return static_cast<int>(i);
    Log::Error("[Input] no axis named \"" + std::string(name) + "\"");
    return -1;
}

// The state of the current engine run (a new run starts from nothing), or null.
AxisState* Current(Engine*& eng) {
    static AxisState state;
    eng = Engine::TryCurrent();
    if (!eng) return nullptr;
    if (state.run != eng->runId()) state = AxisState{eng->runId(), {}};
    return &state;
}

}  // namespace

float Input::GetAxis(std::string_view name) {
    const int i = IndexOf(name);
    Engine* eng = nullptr;
    AxisState* s = Current(eng);
    if (i < 0 || !s) return 0;
    const int frame = eng->time().frameCount;
    float value = 0;
    for (const auto& [stamp, v] : s->axes[static_cast<size_t>(i)].entries) {
        if (stamp > frame) break;
        value = v;
    }
    return value;
}

float Input::GetAxisRaw(std::string_view name) { return GetAxis(name); }

bool Input::SetAxis(std::string_view name, float value) {
    const int i = IndexOf(name);
    Engine* eng = nullptr;
    AxisState* s = Current(eng);
    if (i < 0 || !s) return false;
    // Between frames frameCount already names the next frame; inside one, the current.
    const int now = eng->time().frameCount;
    const int stamp = now + (eng->inFrame() ? 1 : 0);
    auto& entries = s->axes[static_cast<size_t>(i)].entries;
    // Keep the newest entry a frame from `now` on can still read, and the later ones.
    size_t keep = 0;
    for (size_t k = 0; k < entries.size() && entries[k].first <= now; ++k) keep = k;
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(keep));
    if (!entries.empty() && entries.back().first == stamp)
        entries.back().second = value;
    else
        entries.emplace_back(stamp, value);
    return true;
}

}  // namespace engine
