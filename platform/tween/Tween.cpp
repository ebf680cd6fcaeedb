/*
 * Keeps tweens and sequences as nodes in one shared World and moves them once per engine frame.
 * Handles hold just a slot and a generation, and each call looks the node up again, so a stale
 * handle does nothing. StepAll adds the frame time to the tweens outside sequences, and Advance
 * passes that time down through sequences to Apply, which writes the eased values. Since setters
 * and completion callbacks can kill or create tweens, Release only marks nodes dead, and Flush
 * recycles them once the outermost BusyScope closes.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace tween {

using engine::Vector3;

namespace {

// A local time meaning "at the end". It stays infinite after a delay or position is subtracted, so
// one value finishes a whole tree of sequences.
constexpr float kEnd = std::numeric_limits<float>::infinity();

enum class Kind : uint8_t { Float, Vector, Sequence };
// Gone means the node was released or its linked object was destroyed; StepAll releases on Gone
// and Ended alike.
enum class Progress : uint8_t { Running, Ended, Gone };

struct Ref {
    // Counted from 1, so 0 means no node.
    uint32_t slot = 0;
    uint32_t generation = 0;
    float position = 0;  // place on the parent's timeline (children only)
};

// A value a tween moves: how to read and write it, and its two ends.
template <class V>
struct Channel {
    // May be empty, as for Float, where From supplies the start.
    std::function<V()> get;
    std::function<void(V)> set;
    V from{}, to{};
};

struct Node {
    uint32_t generation = 0;
    bool live = false;
    bool ended = false;    // reached its end (completion ran or is running)
    bool started = false;  // past its delay: the start value has been taken
    // Placed in a sequence, which then drives it; it may stay in the root list until the next
    // Flush, so walks over the roots must check this flag.
    bool nested = false;
    bool ignoreTimeScale = false;
    bool hasFrom = false;
    // Needed beside the handle, because an empty handle alone can't tell "never linked" from
    // "object destroyed".
    bool hasLink = false;
    Kind kind = Kind::Float;
    uint32_t parent = 0;  // slot of the sequence it is placed in
    // The duration leaves the delay out, while elapsed includes it. Only tweens outside sequences
    // gather elapsed time.
    float delay = 0, duration = 0, elapsed = 0;
    Ease ease = Ease::Unset;
    EaseOptions options;
    const void* target = nullptr;
    engine::Handle<engine::Object> link;
    std::function<void()> onComplete;
    Channel<float> number;   // Kind::Float
    Channel<Vector3> vector;  // Kind::Vector
    std::vector<Ref> children;  // sequences: in placement order
    float cursor = 0;           // sequences: end of the timeline as placed so far
    float lastPlaced = 0;       // sequences: place of the tween placed last
};

// Every tween of the current engine run. Nodes keep their addresses (each is its own
// allocation) and a node released while callbacks run is reset only once they have
// returned, so a callback may kill or make any tween, itself included.
struct World {
    uint64_t run = 0;
    std::vector<std::unique_ptr<Node>> nodes;  // slot s is nodes[s - 1]
    std::vector<uint32_t> free;
    std::vector<Ref> roots;  // tweens not in a sequence, in creation order
    std::vector<uint32_t> doomed;
    // Number of open BusyScopes; slots are recycled only when it falls back to 0.
    int busy = 0;
};

uint32_t g_generation = 0;  // never reused, so a handle from an earlier run finds nothing

void StepAll(float dt, float unscaledDt);

World& TheWorld() {
    static World w;
    engine::Engine* eng = engine::Engine::TryCurrent();
    // The first use in an engine run empties the world and registers the frame step once. With no
    // current engine the world is left as it is.
    if (eng && w.run != eng->runId()) {
        // A new engine run: what the last one left is dropped without callbacks.
        w.nodes.clear();
        w.free.clear();
        w.roots.clear();
        w.doomed.clear();
        w.busy = 0;
        w.run = eng->runId();
        w.roots.reserve(64);
        w.doomed.reserve(64);
        eng->AddFrameService([] { StepAll(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime()); });
    }
    return w;
}

Node* Get(World& w, uint32_t slot, uint32_t generation) {
    if (slot == 0 || slot > w.nodes.size()) return nullptr;
    Node* n = w.nodes[slot - 1].get();
    // A released node fails the live test at once, even though its slot is not recycled until
    // Flush.
    return n->live && n->generation == generation ? n : nullptr;
}

Node* Get(uint32_t slot, uint32_t generation) { return Get(TheWorld(), slot, generation); }

struct BusyScope {
    World& w;
    explicit BusyScope(World& world) : w(world) { ++w.busy; }
    ~BusyScope();
};

void Flush(World& w) {
    for (uint32_t slot : w.doomed) {
        Node& n = *w.nodes[slot - 1];
        const uint32_t gen = n.generation;
        n = Node{};
        // The generation outlives the reset; Create then gives the slot a new one, so old handles
        // can't reach the next tween there.
        n.generation = gen;
        w.free.push_back(slot);
    }
    w.doomed.clear();
    // Roots are removed only here, since StepAll walks them by index and would skip entries if
    // they moved under it.
    std::erase_if(w.roots, [&](const Ref& r) {
        const Node* n = Get(w, r.slot, r.generation);
        return !n || n->nested;
    });
}

BusyScope::~BusyScope() {
    if (--w.busy == 0) Flush(w);
}

Ref Create(Kind kind) {
    World& w = TheWorld();
    uint32_t slot;
    if (!w.free.empty()) {
        slot = w.free.back();
        w.free.pop_back();
    } else {
        w.nodes.push_back(std::make_unique<Node>());
        // The size after the push is the slot, so the first node gets slot 1.
        slot = static_cast<uint32_t>(w.nodes.size());
    }
    Node& n = *w.nodes[slot - 1];
    n.generation = ++g_generation;
    n.live = true;
    n.kind = kind;
    Ref r{slot, n.generation, 0};
    w.roots.push_back(r);
    return r;
}

void Release(World& w, uint32_t slot, uint32_t generation) {
    Node* n = Get(w, slot, generation);
    if (!n) return;
    // Cleared before the children are visited, so callers see the whole sequence as dead from here
    // on.
    n->live = false;
    for (const Ref& c : n->children) Release(w, c.slot, c.generation);
    w.doomed.push_back(slot);
    // StepAll and Tween::Kill both hold a BusyScope when they release, so the slot is recycled
    // when the outermost scope closes.
    if (w.busy == 0) Flush(w);
}

// Worked out afresh on each call, so a child changed after placing still counts: one placed at 1
// with duration 1 leaves the cursor at 2, and a later delay of 0.5 makes the length 2.5. The
// node's own delay is not included.
float Length(World& w, const Node& n) {
    if (n.kind != Kind::Sequence) return n.duration;
    float end = n.cursor;
    for (const Ref& c : n.children)
        if (const Node* child = Get(w, c.slot, c.generation)) end = std::max(end, c.position + child->delay + Length(w, *child));
    return end;
}

template <class V>
Channel<V>& ChannelOf(Node& n);
template <>
Channel<float>& ChannelOf(Node& n) { return n.number; }
template <>
Channel<Vector3>& ChannelOf(Node& n) { return n.vector; }

template <class V>
void Apply(Node& n, Channel<V>& c, float t) {
    // The start value is read at the first step past the delay, so it picks up what earlier tweens
    // did to the same property.
    if (!n.started) {
        n.started = true;
        if (!n.hasFrom && c.get) c.from = c.get();
    }
    // A zero duration counts as finished at once, and an infinite t is cut to 1.
    const float p = n.duration > 0 ? std::min(t / n.duration, 1.0f) : 1.0f;
    const float e = Evaluate(n.ease, p, n.options);
    if (c.set) c.set(c.from * (1 - e) + c.to * e);  // exactly `to` at e = 1
}

void Apply(Node& n, float t) {
    if (n.kind == Kind::Float) Apply(n, n.number, t);
    else Apply(n, n.vector, t);
}

// NaN and infinity become 0 like negative values, so no tween waits or runs for ever because of a
// bad number.
float ValidDuration(float seconds) { return std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f; }

// Moves a node to `local` seconds of its own time (its delay included) and completes it
// once it has reached its end.
Progress Advance(World& w, uint32_t slot, uint32_t generation, float local) {
    Node* n = Get(w, slot, generation);
    if (!n) return Progress::Gone;
    if (n->ended) return Progress::Ended;
    // Checked ahead of the delay, so a tween still waiting also ends when its object is destroyed.
    if (n->hasLink && !n->link) {
        n->ended = true;  // its object is gone: it ends without completing
        return Progress::Gone;
    }
    const float t = local - n->delay;
    // Still in its delay or, for a child, before its place in the sequence: nothing is read or
    // written yet.
    if (t < 0) return Progress::Running;
    if (n->kind == Kind::Sequence) {
        n->started = true;
        const float length = Length(w, *n);
        const float childTime = t >= length ? kEnd : t;  // the end reaches every child's end
        for (size_t i = 0; i < n->children.size(); ++i) {
            const Ref c = n->children[i];
            // The child's result is not used, so a child that is gone or ended doesn't hold up the
            // rest. A child placed at 2 gets local time 0.5 when the sequence is at 2.5. Later
            // children write last, so they win over earlier ones on the same property.
            Advance(w, c.slot, c.generation, childTime - c.position);
            // The child's setter or callback may have killed this sequence, so the node is looked
            // up again before its children are touched.
            n = Get(w, slot, generation);
            if (!n) return Progress::Gone;
            if (n->ended) return Progress::Ended;  // completed from inside a child's callback
        }
        if (childTime != kEnd) return Progress::Running;
    } else {
        Apply(*n, t);
        // The setter may have killed or completed this very tween.
        n = Get(w, slot, generation);
        if (!n) return Progress::Gone;
        if (n->ended) return Progress::Ended;
        if (t < n->duration) return Progress::Running;
    }
    // Set before the callback runs, so a Kill from inside it returns early and completion can't
    // run twice.
    n->ended = true;
    if (n->onComplete) n->onComplete();
    return Get(w, slot, generation) ? Progress::Ended : Progress::Gone;
}

void StepAll(float dt, float unscaledDt) {
    World& w = TheWorld();
    BusyScope busy(w);
    const size_t count = w.roots.size();  // tweens made during the walk start next frame
    for (size_t i = 0; i < count; ++i) {
        // Copied, because a callback that makes a tween can reallocate the root list.
        const Ref r = w.roots[i];
        Node* n = Get(w, r.slot, r.generation);
        if (!n || n->nested || n->ended) continue;
        n->elapsed += n->ignoreTimeScale ? unscaledDt : dt;
        try {
            // Exceptions are caught per root: a failing tween is released with its whole sequence,
            // and the others still move this frame.
            if (Advance(w, r.slot, r.generation, n->elapsed) != Progress::Running) Release(w, r.slot, r.generation);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("[Tween] a tween failed and was killed: ") + e.what());
            Release(w, r.slot, r.generation);
        } catch (...) {
            engine::Log::Error("[Tween] a tween failed and was killed");
            Release(w, r.slot, r.generation);
        }
    }
}

// Lookup for calls that must not act on a tween inside a sequence, such as Kill; those get null
// and a warning.
Node* Root(World& w, uint32_t slot, uint32_t generation) {
    Node* n = Get(w, slot, generation);
    if (n && n->nested) {
        engine::Log::Warning("[Tween] a tween inside a sequence is driven by its sequence");
        return nullptr;
    }
    return n;
}

}  // namespace

struct Access {
    static Tween Make(Ref r) { return Tween(r.slot, r.generation); }
    static Sequence MakeSequence(Ref r) { return Sequence(r.slot, r.generation); }
};

// ---- Tween ----

bool Tween::IsActive() const {
    const Node* n = Get(slot_, generation_);
    // Already false inside the tween's own completion callback.
    return n && !n->ended;
}

bool Tween::IsNested() const {
    const Node* n = Get(slot_, generation_);
    return n && n->nested;
}

Tween& Tween::SetEase(Ease ease, EaseOptions options) {
    if (Node* n = Get(slot_, generation_)) {
        n->ease = ease;
        // Options are replaced along with the ease, so settings from an earlier call don't carry
        // over.
        n->options = options;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (Node* n = Get(slot_, generation_)) n->delay = ValidDuration(seconds);
    return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool ignore) {
    // Counts only on a tween outside sequences, because StepAll reads it when it adds time;
    // children follow their sequence's clock.
    if (Node* n = Get(slot_, generation_)) n->ignoreTimeScale = ignore;
    return *this;
}

Tween& Tween::SetTarget(const void* target) {
    // Only compared by Kill, never dereferenced.
    if (Node* n = Get(slot_, generation_)) n->target = target;
    return *this;
}

Tween& Tween::SetLink(engine::Object* object) {
    if (Node* n = Get(slot_, generation_)) {
        n->link = engine::Handle<engine::Object>(object);
        // Passing null removes the link.
        n->hasLink = object != nullptr;
    }
    return *this;
}

namespace {
template <class V>
void SetFrom(uint32_t slot, uint32_t generation, Kind kind, V value) {
    // A value of the wrong type for the tween, or one given to a sequence, is ignored.
    if (Node* n = Get(slot, generation); n && n->kind == kind) {
        ChannelOf<V>(*n).from = value;
        n->hasFrom = true;
    }
}
}  // namespace

Tween& Tween::From(float value) {
    SetFrom(slot_, generation_, Kind::Float, value);
    return *this;
}

Tween& Tween::From(Vector3 value) {
    SetFrom(slot_, generation_, Kind::Vector, value);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    // Replaces the callback set before; a tween holds one.
    if (Node* n = Get(slot_, generation_)) n->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    World& w = TheWorld();
    Node* n = Root(w, slot_, generation_);
    if (!n || n->ended) return;
    // Keeps the node from being reset while its own setter or callback is running.
    BusyScope busy(w);
    // Jumps past any delay, writes the end value and runs the completion callback; without
    // `complete` neither happens.
    if (complete) Advance(w, slot_, generation_, kEnd);
    Release(w, slot_, generation_);
}

float Tween::Delay() const {
    const Node* n = Get(slot_, generation_);
    return n ? n->delay : 0;
}

float Tween::Duration() const {
    World& w = TheWorld();
    const Node* n = Get(w, slot_, generation_);
    return n ? Length(w, *n) : 0;
}

float Tween::Elapsed() const {
    const Node* n = Get(slot_, generation_);
    // Stays 0 for a tween in a sequence, which has no clock of its own.
    return n ? n->elapsed : 0;
}

// ---- Sequence ----

Sequence& Sequence::Insert(float seconds, Tween t) {
    World& w = TheWorld();
    Node* s = Get(w, slot_, generation_);
    Node* c = Get(w, t.slot_, t.generation_);
    if (!s || s->kind != Kind::Sequence || !c) return *this;
    // During the delay `started` is still false, so elapsed time is checked as well.
    if (s->started || s->elapsed > 0) {
        engine::Log::Warning("[Tween] a sequence that has started takes no more tweens");
        return *this;
    }
    bool cycle = c == s;
    // Climbs from this sequence through its parents. If the tween being placed is one of them,
    // Length and Advance would recurse without end.
    for (const Node* a = s; !cycle && a->nested;) {
        a = w.nodes[a->parent - 1].get();
        cycle = a == c;
    }
    if (cycle || c->nested || c->started || c->elapsed > 0 || c->ended) {
        engine::Log::Warning("[Tween] only a new tween, in no other sequence, can be placed in a sequence");
        return *this;
    }
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    c->nested = true;
    c->parent = slot_;
    s->children.push_back({t.slot_, t.generation_, seconds});
    s->lastPlaced = seconds;
    // A tween placed at 1 with delay 0.5 and duration 2 moves the cursor to 3.5; one that ends
    // earlier leaves it alone.
    s->cursor = std::max(s->cursor, seconds + c->delay + Length(w, *c));
    return *this;
}

Sequence& Sequence::Append(Tween t) {
    World& w = TheWorld();
    const Node* s = Get(w, slot_, generation_);
    // Starts at the current end: after a tween of 1 second, the next is placed at 1.
    return s ? Insert(Length(w, *s), t) : *this;
}

Sequence& Sequence::Join(Tween t) {
    const Node* s = Get(slot_, generation_);
    // Starts together with the tween placed last, or at 0 in an empty sequence. Joining 3 seconds
    // to a tween placed at 1 makes the end 4.
    return s ? Insert(s->lastPlaced, t) : *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    World& w = TheWorld();
    if (Node* s = Get(w, slot_, generation_); s && s->kind == Kind::Sequence && !s->started && std::isfinite(seconds))
        s->cursor = Length(w, *s) + std::max(seconds, 0.0f);
    return *this;
}

// ---- making and killing ----

namespace {
template <class V>
Tween MakeValueTween(Kind kind, std::function<V()> getter, std::function<void(V)> setter, V to, float duration) {
    // The tween is in the root list from here on, but nothing is read or written until it is first
    // stepped or completed.
    Ref r = Create(kind);
    Node& n = *TheWorld().nodes[r.slot - 1];
    Channel<V>& c = ChannelOf<V>(n);
    c.get = std::move(getter);
    c.set = std::move(setter);
    c.to = to;
    n.duration = ValidDuration(duration);
    return Access::Make(r);
}
}  // namespace

Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
    return MakeValueTween(Kind::Float, std::move(getter), std::move(setter), to, duration);
}

Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to, float duration) {
    return MakeValueTween(Kind::Vector, std::move(getter), std::move(setter), to, duration);
}

Tween Float(float from, float to, float duration, std::function<void(float)> setter) {
    Tween t = To(std::function<float()>{}, std::move(setter), to, duration);
    t.From(from);
    return t;
}

// With nothing placed in it, the length is 0 and it completes on its first step past any delay.
Sequence NewSequence() { return Access::MakeSequence(Create(Kind::Sequence)); }

int Kill(const void* target, bool complete) {
    World& w = TheWorld();
    // Matches are collected first, since killing runs callbacks and can rebuild the root list.
    // Null matches tweens that never set a target, and tweens inside sequences are not searched.
    std::vector<Ref> hits;
    for (const Ref& r : w.roots)
        if (const Node* n = Get(w, r.slot, r.generation); n && !n->nested && !n->ended && n->target == target)
            hits.push_back(r);
    int killed = 0;
    for (const Ref& r : hits) {
        Tween t = Access::Make(r);
        // A callback of an earlier kill may already have ended this one, and it is then not
        // counted.
        if (!t.IsActive()) continue;
        t.Kill(complete);
        ++killed;
    }
    return killed;
}

void KillAll(bool complete) {
    World& w = TheWorld();
    // Works on a copy, so tweens made by completion callbacks survive.
    std::vector<Ref> all = w.roots;
    for (const Ref& r : all) Access::Make(r).Kill(complete);
}

int ActiveCount() {
    World& w = TheWorld();
    // A sequence counts as one, whatever it holds.
    int count = 0;
    for (const Ref& r : w.roots)
        if (const Node* n = Get(w, r.slot, r.generation); n && !n->nested && !n->ended) ++count;
    return count;
}

}  // namespace tween
