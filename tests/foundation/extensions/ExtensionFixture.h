#pragma once
// One small hierarchy for the extension tests:
//   R
//   +- A
//   |  +- B       (Renderer, layer 0)
//   |  +- Hidden  (inactive)
//   +- C
//   +- D
//   Other         (a second top-level object)
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Renderer.h"

class ExtensionFixture : public ::testing::Test {
protected:
    engine::Engine eng;
    engine::SceneObject* R = engine::SceneObject::Create("R");
    engine::SceneObject* A = engine::SceneObject::Create("A", R);
    engine::SceneObject* B = engine::SceneObject::Create("B", A);
    engine::SceneObject* Hidden = engine::SceneObject::Create("Hidden", A);
    engine::SceneObject* C = engine::SceneObject::Create("C", R);
    engine::SceneObject* D = engine::SceneObject::Create("D", R);
    engine::SceneObject* Other = engine::SceneObject::Create("Other");

    void SetUp() override { Hidden->SetActive(false); }
};
