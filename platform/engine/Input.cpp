#include "platform/engine/Input.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {

constexpr int kNever = INT_MAX;
constexpr int kButtons = 3;

// Positions by the frame from which each holds: the position in frame f is the last
// entry stamped f or earlier. Only the entries frame f and f - 1 can still read are kept.
struct Positions {
    std::vector<std::pair<int, Vector2>> entries;

    void Set(int stamp, Vector2 p) {
        if (!entries.empty() && entries.back().first == stamp)
            entries.back().second = p;
        else
            entries.emplace_back(stamp, p);
    }
    Vector2 At(int frame) const {
        Vector2 at;
        for (const auto& [stamp, p] : entries) {
            if (stamp > frame) break;
            at = p;
        }
        return at;
    }
    void Prune(int frame) {
        size_t keep = 0;
        for (size_t i = 0; i < entries.size() && entries[i].first <= frame - 1; ++i) keep = i;
        entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(keep));
    }
};

// One finger from going down to its release: listed in the frames down .. end.
struct TouchRecord {
    int fingerId = 0;
    int down = 0;
    int end = kNever;
    TouchPhase endPhase = TouchPhase::Ended;
    Positions positions;
};

// One press of a button: held in the frames down .. up - 1.
struct Press {
    int down = 0;
    int up = kNever;
};

struct State {
    uint64_t run = 0;
    std::unordered_map<int, int> keys;  // key -> the frame it is down in
    std::vector<TouchRecord> touches;   // the order they went down
    std::array<std::vector<Press>, kButtons> buttons;
    Positions mouse;
    bool simulateMouse = true;
};

State& TheState() {
    static State state;
    return state;
}

// The state of the current engine run (a new run starts from nothing), or null
// without an engine.
State* Current(Engine*& eng) {
    eng = Engine::TryCurrent();
    if (!eng) return nullptr;
    State& s = TheState();
    if (s.run != eng->runId()) {
        const bool simulate = s.simulateMouse;
        s = State{};
        s.run = eng->runId();
        s.simulateMouse = simulate;
    }
    return &s;
}

// frameCount advances at the end of each frame, so between frames it already names
// the next frame, and inside a frame the current one.
int QueryFrame(Engine& eng) { return eng.time().frameCount; }
int FeedFrame(Engine& eng) { return eng.time().frameCount + (eng.inFrame() ? 1 : 0); }

// Drops what no frame from `frame` on can see.
void Prune(State& s, int frame) {
    std::erase_if(s.touches, [frame](const TouchRecord& t) { return t.end < frame; });
    for (TouchRecord& t : s.touches) t.positions.Prune(frame);
    for (auto& presses : s.buttons) std::erase_if(presses, [frame](const Press& p) { return p.up < frame; });
    s.mouse.Prune(frame);
}

Touch Describe(const TouchRecord& t, int frame) {
    Touch out;
    out.fingerId = t.fingerId;
    out.position = t.positions.At(frame);
    if (t.down == frame) {
        out.phase = TouchPhase::Began;
        return out;
    }
    out.deltaPosition = out.position - t.positions.At(frame - 1);
    if (t.end == frame)
        out.phase = t.endPhase;
    else
        out.phase = out.deltaPosition == Vector2{} ? TouchPhase::Stationary : TouchPhase::Moved;
    return out;
}

bool Visible(const TouchRecord& t, int frame) { return t.down <= frame && t.end >= frame; }

TouchRecord* FingerDown(State& s, int fingerId) {
    for (TouchRecord& t : s.touches)
        if (t.fingerId == fingerId && t.end == kNever) return &t;
    return nullptr;
}

bool ValidButton(int button) {
    if (button >= 0 && button < kButtons) return true;
    Log::Error("[Input] no mouse button " + std::to_string(button) + " (0, 1 or 2)");
    return false;
}

// The first touch on the screen in this frame, when touches simulate the mouse.
bool SimulatingTouch(State& s, int frame, Touch& first) {
    if (!s.simulateMouse) return false;
    for (const TouchRecord& t : s.touches) {
        if (!Visible(t, frame)) continue;
        first = Describe(t, frame);
        return true;
    }
    return false;
}

enum class ButtonQuery { Held, Down, Up };

// A button of the host's presses, or button 0 as the first touch drives it.
bool ButtonIs(int button, ButtonQuery query) {
    Engine* eng = nullptr;
    State* s = Current(eng);
    if (!s || !ValidButton(button)) return false;
    const int frame = QueryFrame(*eng);
    for (const Press& p : s->buttons[static_cast<size_t>(button)]) {
        if (query == ButtonQuery::Held && p.down <= frame && p.up > frame) return true;
        if (query == ButtonQuery::Down && p.down == frame) return true;
        if (query == ButtonQuery::Up && p.up == frame) return true;
    }
    Touch first;
    if (button != 0 || !SimulatingTouch(*s, frame, first)) return false;
    const bool lifted = first.phase == TouchPhase::Ended || first.phase == TouchPhase::Canceled;
    switch (query) {
        case ButtonQuery::Held: return !lifted;
        case ButtonQuery::Down: return first.phase == TouchPhase::Began;
        case ButtonQuery::Up: return lifted;
    }
    return false;
}

// The record of a finger that is down, or null (logged when there is an engine).
TouchRecord* DownFinger(int fingerId, Engine*& eng) {
    State* s = Current(eng);
    if (!s) return nullptr;
    TouchRecord* t = FingerDown(*s, fingerId);
    if (!t) Log::Error("[Input] finger " + std::to_string(fingerId) + " is not down");
    return t;
}

bool EndFinger(int fingerId, TouchPhase phase, const Vector2* position) {
    Engine* eng = nullptr;
    TouchRecord* t = DownFinger(fingerId, eng);
    if (!t) return false;
    const int stamp = std::max(FeedFrame(*eng), t->down);
    if (position) t->positions.Set(stamp, *position);
    // The Began frame is never lost: the release shows in the frame after it at the earliest.
    t->end = std::max(FeedFrame(*eng), t->down + 1);
    t->endPhase = phase;
    return true;
}

}  // namespace

// ---- keys ----

bool Input::GetKeyDown(KeyCode key) {
    Engine* eng = nullptr;
    State* s = Current(eng);
    if (!s) return false;
    auto it = s->keys.find(static_cast<int>(key));
    return it != s->keys.end() && it->second == QueryFrame(*eng);
}

void Input::PressKey(KeyCode key) {
    Engine* eng = nullptr;
    State* s = Current(eng);
    if (!s) return;
    s->keys[static_cast<int>(key)] = QueryFrame(*eng);
}

// ---- touches ----

int Input::touchCount() {
    Engine* eng = nullptr;
    State* s = Current(eng);
    if (!s) return 0;
    const int frame = QueryFrame(*eng);
    Prune(*s, frame);
    return static_cast<int>(std::count_if(s->touches.begin(), s->touches.end(),
                                          [frame](const TouchRecord& t) { return Visible(t, frame); }));
}

Touch Input::GetTouch(int index) {
    Engine* eng = nullptr;
    State* s = Current(eng);
    if (s) {
        const int frame = QueryFrame(*eng);
        Prune(*s, frame);
        int seen = 0;
        for (const TouchRecord& t : s->touches) {
            if (!Visible(t, frame)) continue;
            if (seen++ == index) return Describe(t, frame);
        }
    }
    Log::Error("[Input] GetTouch(" + std::to_string(index) + "): no such touch in this frame");
    return Touch{};
}

bool Input::BeginTouch(int fingerId, Vector2 position) {
    Engine* eng = nullptr;
    State* s = Current(eng);
    if (!s) return false;
    if (FingerDown(*s, fingerId)) {
        Log::Error("[Input] finger " + std::to_string(fingerId) + " is down already");
        return false;
    }
    Prune(*s, QueryFrame(*eng));
    TouchRecord t;
    t.fingerId = fingerId;
    t.down = FeedFrame(*eng);
    // A finger that lifted and touches again is listed once per frame: the new touch
    // begins after the old one's Ended frame.
    for (const TouchRecord& old : s->touches)
        if (old.fingerId == fingerId) t.down = std::max(t.down, old.end + 1);
    t.positions.Set(t.down, position);
    s->touches.push_back(std::move(t));
    return true;
}

bool Input::MoveTouch(int fingerId, Vector2 position) {
    Engine* eng = nullptr;
    TouchRecord* t = DownFinger(fingerId, eng);
    if (!t) return false;
    t->positions.Set(std::max(FeedFrame(*eng), t->down), position);
    return true;
}

bool Input::EndTouch(int fingerId) { return EndFinger(fingerId, TouchPhase::Ended, nullptr); }
bool Input::EndTouch(int fingerId, Vector2 position) { return EndFinger(fingerId, TouchPhase::Ended, &position); }
bool Input::CancelTouch(int fingerId) { return EndFinger(fingerId, TouchPhase::Canceled, nullptr); }

// ---- pointer ----

bool Input::GetMouseButton(int button) { return ButtonIs(button, ButtonQuery::Held); }
bool Input::GetMouseButtonDown(int button) { return ButtonIs(button, ButtonQuery::Down); }
bool Input::GetMouseButtonUp(int button) { return ButtonIs(button, ButtonQuery::Up); }

Vector3 Input::mousePosition() {
    Engine* eng = nullptr;
    State* s = Current(eng);
    if (!s) return {};
    const int frame = QueryFrame(*eng);
    Prune(*s, frame);
    Touch first;
    if (SimulatingTouch(*s, frame, first)) return {first.position.x, first.position.y, 0};
    const Vector2 p = s->mouse.At(frame);
    return {p.x, p.y, 0};
}

bool Input::simulateMouseWithTouches() { return TheState().simulateMouse; }
void Input::SetSimulateMouseWithTouches(bool on) { TheState().simulateMouse = on; }

void Input::SetMousePosition(Vector2 position) {
    Engine* eng = nullptr;
    State* s = Current(eng);
    if (s) s->mouse.Set(FeedFrame(*eng), position);
}

void Input::PressMouseButton(int button) {
    Engine* eng = nullptr;
    State* s = Current(eng);
    if (!s || !ValidButton(button)) return;
    Prune(*s, QueryFrame(*eng));
    auto& presses = s->buttons[static_cast<size_t>(button)];
    if (!presses.empty() && presses.back().up == kNever) return;
    Press p;
    p.down = FeedFrame(*eng);
    // Each change shows in a frame of its own: a press after a release not yet seen
    // comes in the frame after that release.
    if (!presses.empty()) p.down = std::max(p.down, presses.back().up + 1);
    presses.push_back(p);
}

void Input::ReleaseMouseButton(int button) {
    Engine* eng = nullptr;
    State* s = Current(eng);
    if (!s || !ValidButton(button)) return;
    auto& presses = s->buttons[static_cast<size_t>(button)];
    if (presses.empty() || presses.back().up != kNever) return;
    presses.back().up = std::max(FeedFrame(*eng), presses.back().down + 1);
}

void Input::Reset() {
    State& s = TheState();
    const uint64_t run = s.run;
    s = State{};
    s.run = run;
}

}  // namespace engine
