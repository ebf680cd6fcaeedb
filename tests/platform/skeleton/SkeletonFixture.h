#pragma once
// A small skeleton for the runtime's tests, described in JSON and made into a skeleton
// file, an atlas text and its page by the skeleton builder, then read back as a runtime
// would: bones root > body > head, body > arm > hand, root > target; slots body, head,
// hair, hat, hand (a mesh; skin "b" links it onto another region); a two-bone IK chain
// arm-hand aiming at target; animations "idle" (2 s), "walk" (1 s) and "blink" (1 s).
// Lengths are pixels of the atlas; tests read them at scale 1 unless they say otherwise.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/skeleton/AtlasText.h"
#include "platform/skeleton/SkeletonDataAsset.h"
#include "tools/skeleton-builder/SkeletonBuilder.h"

namespace skeletontest {

inline const char* HeroDescription() {
    return R"({
  "name": "hero",
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "y": 10, "length": 10},
    {"name": "head", "parent": "body", "y": 20},
    {"name": "arm", "parent": "body", "x": 5, "y": 15, "length": 10},
    {"name": "hand", "parent": "arm", "x": 10, "length": 5},
    {"name": "target", "parent": "root", "x": 30, "y": 30}
  ],
  "slots": [
    {"name": "body", "bone": "body", "attachment": "body"},
    {"name": "head", "bone": "head", "attachment": "head"},
    {"name": "hair", "bone": "head", "attachment": "hair", "color": [1, 1, 1, 1]},
    {"name": "hat", "bone": "head", "attachment": "hat"},
    {"name": "hand", "bone": "hand", "attachment": "hand"}
  ],
  "ik": [{"name": "reach", "bones": ["arm", "hand"], "target": "target", "mix": 0.5}],
  "skins": {
    "default": {
      "body": {"body": {"y": 10, "width": 10, "height": 20}},
      "head": {"head": {"y": 6, "width": 12, "height": 12}},
      "hair": {"hair": {"y": 12, "width": 12, "height": 4}},
      "hat": {"hat": {"y": 16, "width": 12, "height": 6}},
      "hand": {"hand": {"type": "mesh", "width": 8, "height": 8,
                        "vertices": [[0, -4, 0, 0], [0, 4, 0, 1], [8, 4, 1, 1], [8, -4, 1, 0]],
                        "triangles": [0, 1, 2, 2, 3, 0]}}
    },
    "b": {
      "head": {"head": {"path": "head_b", "y": 6, "width": 12, "height": 12}},
      "hand": {"hand": {"type": "linkedmesh", "path": "hand_b", "skin": "default", "parent": "hand",
                        "width": 8, "height": 8}}
    },
    "empty": {}
  },
  "animations": {
    "idle": {"duration": 2, "bones": {"head": {"rotate": [[0, 0], [1, 10], [2, 0]]}}},
    "walk": {"duration": 1,
             "bones": {"body": {"translate": [[0, 0, 0], [0.5, 0, 4], [1, 0, 0]]}},
             "slots": {"hat": {"attachment": [[0, "hat"], [0.5, ""]]}}},
    "blink": {"duration": 1, "slots": {"hair": {"color": [[0, [1, 1, 1, 1]], [1, [1, 0, 0, 0.5]]]}}}
  },
  "atlas": {
    "page": "hero.png",
    "size": [64, 64],
    "regions": [
      {"name": "body", "xy": [0, 0], "size": [10, 20], "color": [0, 0, 1]},
      {"name": "head", "xy": [12, 0], "size": [12, 12], "color": [1, 0.8, 0.6]},
      {"name": "head_b", "xy": [26, 0], "size": [12, 12], "color": [0.4, 0.2, 0]},
      {"name": "hair", "xy": [40, 0], "size": [12, 4], "color": [0.3, 0.2, 0.1]},
      {"name": "hat", "xy": [0, 22], "size": [12, 6], "color": [1, 0, 0]},
      {"name": "hand", "xy": [14, 22], "size": [8, 8], "color": [1, 0.8, 0.6]},
      {"name": "hand_b", "xy": [24, 22], "size": [8, 8], "color": [0.5, 0.5, 0.5]}
    ]
  }
})";
}

// The hero's files, made once per test.
struct HeroFiles {
    BX::Tools::SkeletonSources sources;
    std::shared_ptr<engine::TextAsset> skeletonFile, atlasText;
    std::shared_ptr<engine::Texture2D> page;

    HeroFiles() {
        std::string error;
        auto made = BX::Tools::BuildSkeletonSources(HeroDescription(), &error);
        EXPECT_TRUE(made) << error;
        if (!made) return;
        sources = std::move(*made);
        skeletonFile = std::make_shared<engine::TextAsset>("hero.skel", sources.skeletonFile);
        atlasText = std::make_shared<engine::TextAsset>(
            "hero.atlas", std::vector<uint8_t>(sources.atlasText.begin(), sources.atlasText.end()));
        page = std::make_shared<engine::Texture2D>("hero", 1, 1);
        page->LoadImage(sources.atlasPage);
    }

    std::shared_ptr<skeleton::AtlasTextAsset> Atlas(const engine::Material& material) const {
        return skeleton::AtlasTextAsset::CreateRuntimeInstance(atlasText, {page}, material, true);
    }
    std::shared_ptr<skeleton::SkeletonDataAsset> DataAsset(float scale = 1) const {
        engine::Material material(engine::Shader::Find("Skeleton/Normal"), "normal");
        return skeleton::SkeletonDataAsset::CreateRuntimeInstance(skeletonFile, {Atlas(material)}, true, scale);
    }
};

}  // namespace skeletontest
