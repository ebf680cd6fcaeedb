#pragma once
// A skeleton animation component for the character tests: animations with lengths, one
// track whose time the engine's frames advance, a skin, a horizontal scale and a colour
// alpha. It stands in for the skeletal runtime through the characters' seam and records
// every animation start, so a test sees what was started, restarted or left running.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "map/characters/CharacterSkeleton.h"
#include "platform/engine/Engine.h"

namespace bxtest {

class TestSkeleton : public engine::Component,
                     public BX::Map::CharacterSkeleton,
                     public BX::Map::SkeletonAnimationState {
public:
    std::map<std::string, float> lengths{{"idle_f", 2}, {"idle_b", 2}, {"walk_f", 1}, {"walk_b", 1}};
    std::optional<std::string> skin;
    std::string initialSkin = "f";
    float scale = 1, alpha = 1;
    bool hasState = true;

    struct Track {
        std::string name;
        bool loop = false;
        float time = 0;
    };
    std::optional<Track> track0;
    std::vector<std::string> starts;  // "name" or "name loop" per start, "<empty>" for the empty animation

    void Update() override {
        if (track0) track0->time += engine::Time::deltaTime();
    }

    // SkeletonAnimationState
    std::optional<BX::Map::SkeletonTrackEntry> GetCurrent(int track) const override {
        if (track != 0 || !track0) return std::nullopt;
        const auto it = lengths.find(track0->name);
        const float length = it == lengths.end() ? 0 : it->second;
        return BX::Map::SkeletonTrackEntry{track0->name, track0->loop, track0->time >= length};
    }
    void SetAnimation(int track, std::string_view name, bool loop) override {
        if (track != 0) return;
        track0 = Track{std::string(name), loop, 0};
        starts.push_back(std::string(name) + (loop ? " loop" : ""));
    }
    void SetEmptyAnimation(int track, float mix) override {
        if (track != 0) return;
        track0 = Track{"<empty>", false, 0};
        starts.push_back("<empty>");
        lastMix = mix;
    }
    float lastMix = -1;

    // CharacterSkeleton
    BX::Map::SkeletonAnimationState* animationState() override { return hasState ? this : nullptr; }
    const std::string* skinName() const override { return skin ? &*skin : nullptr; }
    void SetSkin(std::string_view name) override { skin = std::string(name); }
    const std::string& initialSkinName() const override { return initialSkin; }
    float scaleX() const override { return scale; }
    void SetScaleX(float s) override { scale = s; }
    void SetColorAlpha(float a) override { alpha = a; }
};

}  // namespace bxtest
