#include "app/demo/MapInputDemo.h"

#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/ClientHost.h"
#include "content/resources/ResourceManager.h"
#include "map/MapComponentTypes.h"
#include "map/furniture/MapManager.h"
#include "map/input/MapPointEventListener.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/VectorText.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PolygonCollider2D.h"
#include "platform/ui/Raycasters.h"
#include "platform/ui/UITypes.h"

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr int kDemoFurniture = 2002;
constexpr int kMaxFrames = 100000;  // no script runs longer than about an hour

bool ReadPoint(std::istringstream& in, MapInputPoint& p) {
    std::string first;
    if (!(in >> first)) return false;
    if (first == "furniture") {
        p.furniture = true;
        return true;
    }
    std::istringstream x(first);
    return (x >> p.pixels.x) && x.eof() && (in >> p.pixels.y);
}

bool ReadFrames(std::istringstream& in, int& frames) { return (in >> frames) && frames >= 1 && frames <= kMaxFrames; }

// One line without its comment; false when it is malformed.
bool ParseLine(const std::string& line, MapInputAction& a) {
    std::istringstream in(line);
    std::string kind;
    if (!(in >> a.frame >> kind) || a.frame < 0 || a.frame > kMaxFrames) return false;
    bool ok = false;
    if (kind == "tap") {
        a.kind = MapInputAction::Kind::Tap;
        ok = ReadPoint(in, a.from);
    } else if (kind == "press") {
        a.kind = MapInputAction::Kind::Press;
        ok = ReadPoint(in, a.from) && ReadFrames(in, a.frames);
    } else if (kind == "drag") {
        a.kind = MapInputAction::Kind::Drag;
        ok = ReadPoint(in, a.from) && ReadPoint(in, a.to) && ReadFrames(in, a.frames);
    }
    std::string rest;
    return ok && !(in >> rest);
}

// Puts the demo map together and replays the actions; the view's watcher takes the lines
// it leaves.
class MapInputReplay : public engine::Component {
public:
    std::vector<MapInputAction> actions;
    bool printing = true;  // keep lines for the view (off: a quiet view takes none)
    std::deque<std::pair<std::string, std::string>> lines;  // tag, text

    void Update() override {
        if (!listener_) {
            if (ClientHost::StateName() == "MapState" && BX::ResourceManager::Instance()->IsReady()) Build();
            return;
        }
        if (frame_ == 1 && !piece_) PlacePiece();  // the map component has read its tables
        Replay();
        WatchCamera();
        ++frame_;
    }

private:
    void Say(std::string tag, std::string text) {
        if (printing) lines.emplace_back(std::move(tag), std::move(text));
    }

    void Build() {
        engine::Engine& eng = engine::Engine::Current();
        engine::SceneObject* cameraObject = eng.Find(BX::Map::MapPointEventListener::kMapCameraPath);
        if (!cameraObject || !cameraObject->GetComponent<engine::Camera>()) return;  // the map scene is not there yet
        BX::Map::RegisterMapTypes();
        ui::RegisterUITypes();
        camera_ = cameraObject->GetComponent<engine::Camera>();
        if (!cameraObject->GetComponent<ui::Physics2DRaycaster>()) cameraObject->AddComponent<ui::Physics2DRaycaster>();
        if (!ui::EventSystem::current()) engine::SceneObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
        // The click surface lies behind the furniture, which the ray casters then hit first.
        engine::SceneObject* surface = engine::SceneObject::Create("MapInputSurface");
        surface->transform().SetPosition({0, 0, 1});
        surface->AddComponent<ui::PolygonCollider2D>()->SetPoints({{-30, -30}, {-30, 30}, {30, 30}, {30, -30}});
        listener_ = surface->AddComponent<BX::Map::MapPointEventListener>();
        engine::SceneObject* layer = engine::SceneObject::Create("MapInputFurniture");
        layer->transform().SetPosition({1, -1, 0});
        manager_ = engine::SceneObject::Create("MapInputMap")->AddComponent<BX::Map::MapManager>();
        manager_->furnitureLayer = &layer->transform();
        Say("map-input", "demo map ready: " + std::to_string(actions.size()) + " scripted action(s)");
    }

    void PlacePiece() {
        piece_ = manager_ ? manager_->CreateMapFurniture(kDemoFurniture) : nullptr;
        if (!piece_) return;
        // The piece keeps its pooled world position; the scripts place it, here the demo.
        piece_->transform().SetLocalPosition({0, 0, 0});
            Say("map-input", "furniture " + std::to_string(kDemoFurniture) + " placed at " +
                                                engine::ToString(piece_->transform().position()));
    }

    // The middle of the piece's collider points, on the screen.
    Vector2 PiecePoint() const {
        if (!piece_ || !camera_) return {0, 0};
        Vector3 world = piece_->transform().position();
        std::vector<ui::PolygonCollider2D*> colliders;
        piece_->GetComponentsInChildren(colliders);
        for (const auto* c : colliders) {
            if (c->points().empty()) continue;
            Vector2 sum{0, 0};
            for (Vector2 p : c->points()) sum = sum + p;
            const Vector2 mid = sum * (1.0f / static_cast<float>(c->points().size()));
            world = c->transform().TransformPoint({mid.x, mid.y, 0});
            break;
        }
        const Vector3 s = camera_->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    Vector2 Resolve(const MapInputPoint& p) const { return p.furniture ? PiecePoint() : p.pixels; }

    // "drag (700, 900) to (400, 900) over 8 frames", "press on the furniture at (406, 849)
    // for 45 frames": the action as it starts, points resolved.
    std::string Describe(const MapInputAction& a) const {
        auto point = [](const MapInputPoint& p, Vector2 at) {
            char text[64];
            std::snprintf(text, sizeof text, "%s(%.0f, %.0f)", p.furniture ? "on the furniture at " : "", at.x, at.y);
            return std::string(text);
        };
        const std::string frames = " for " + std::to_string(a.frames) + " frames";
        switch (a.kind) {
        case MapInputAction::Kind::Tap: return "tap " + point(a.from, from_);
        case MapInputAction::Kind::Press: return "press " + point(a.from, from_) + frames;
        case MapInputAction::Kind::Drag: return "drag " + point(a.from, from_) + " to " + point(a.to, to_) + frames;
        }
        return a.text;
    }

    void Replay() {
        while (next_ < actions.size() && actions[next_].frame <= frame_) {
            const MapInputAction& a = actions[next_++];
            if (running_) {
                engine::Log::Error("map input: \"" + a.text + "\" is due while \"" + running_->text + "\" runs; skipped");
                continue;
            }
            running_ = &a;
            started_ = frame_;
            from_ = Resolve(a.from);
            to_ = a.kind == MapInputAction::Kind::Drag ? Resolve(a.to) : from_;
            engine::Input::BeginTouch(0, from_);
            Say("map-input", Describe(a));
            return;
        }
        if (!running_) return;
        const int k = frame_ - started_;
        if (k >= running_->frames) {
            engine::Input::EndTouch(0, to_);
            running_ = nullptr;
        } else if (running_->kind == MapInputAction::Kind::Drag) {
            const float t = static_cast<float>(k) / static_cast<float>(running_->frames);
            engine::Input::MoveTouch(0, from_ + (to_ - from_) * t);
        }
    }

    // A line each time the camera comes to rest after moving or zooming.
    void WatchCamera() {
        if (!camera_) return;
        const Vector3 at = camera_->transform().position();
        const float size = camera_->orthographicSize;
        const bool moved = at != lastAt_ || size != lastSize_;
        if (!moved && moving_) {
            char text[96];
            std::snprintf(text, sizeof text, "at (%.2f, %.2f), size %.2f", at.x, at.y, size);
            Say("map-camera", text);
        }
        moving_ = moved;
        lastAt_ = at;
        lastSize_ = size;
    }

    engine::Handle<engine::Camera> camera_;
    engine::Handle<BX::Map::MapPointEventListener> listener_;
    engine::Handle<BX::Map::MapManager> manager_;
    engine::Handle<engine::SceneObject> piece_;
    int frame_ = 0;
    size_t next_ = 0;
    const MapInputAction* running_ = nullptr;
    int started_ = 0;
    Vector2 from_, to_;
    Vector3 lastAt_;
    float lastSize_ = 0;
    bool moving_ = false;
};

}  // namespace

std::vector<MapInputAction> ParseMapInputScript(const std::string& text) {
    std::vector<MapInputAction> out;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        MapInputAction a;
        a.text = line.substr(line.find_first_not_of(" \t"));
        a.text.erase(a.text.find_last_not_of(" \t") + 1);
        if (!ParseLine(line, a)) {
            engine::Log::Error("map input line " + std::to_string(number) + ": cannot read \"" + a.text + "\"; skipped");
            continue;
        }
        if (!out.empty() && a.frame < out.back().frame) {
            engine::Log::Error("map input line " + std::to_string(number) + ": frame " + std::to_string(a.frame) +
                               " comes before the line above; skipped");
            continue;
        }
        out.push_back(std::move(a));
    }
    return out;
}

void AttachMapInputDemo(ClientHost& host, const std::string& scriptFile) {
    std::ifstream file(scriptFile, std::ios::binary);
    if (!file) {
        engine::Log::Error("map input: cannot read " + scriptFile);
        return;
    }
    std::ostringstream text;
    text << file.rdbuf();
    engine::SceneObject* o = engine::SceneObject::Create("MapInputReplay");
    o->MarkDontDestroyOnLoad();
    auto* replay = o->AddComponent<MapInputReplay>();
    replay->actions = ParseMapInputScript(text.str());
    replay->printing = host.view().enabled();
    host.view().Watch([replay = engine::Handle<MapInputReplay>(replay)](ClientView& v) {
        if (!replay) return;
        for (; !replay->lines.empty(); replay->lines.pop_front()) v.Print(replay->lines.front().first, replay->lines.front().second);
    });
}
