#pragma once
// A small UI scene for the tests: an event system and a full-screen overlay canvas with a
// graphic ray caster, on a 1080 x 1920 screen, and helpers to add rectangles to it.
#include <string>

#include <gtest/gtest.h>

#include "platform/render/Screen.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Raycasters.h"
#include "platform/ui/ScreenProjection.h"

namespace ui_test {

struct UIScene : ::testing::Test {
    engine::Engine eng;
    engine::SceneObject* canvasObject = nullptr;
    ui::Canvas* canvas = nullptr;
    ui::EventSystem* events = nullptr;

    void SetUp() override {
        engine::render::Screen::SetResolution(1080, 1920);
        events = engine::SceneObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
        canvasObject = engine::SceneObject::Create("Canvas");
        canvasObject->AddComponent<engine::RectTransform>();
        canvas = canvasObject->AddComponent<ui::Canvas>();
        canvasObject->AddComponent<ui::GraphicRaycaster>();
    }

    // A rectangle of `size` centred at screen point `center` (the canvas is in pixels),
    // under `parent` (the canvas when null), with an image that takes ray casts.
    engine::SceneObject* Box(const std::string& name, engine::Vector2 center, engine::Vector2 size,
                             engine::SceneObject* parent = nullptr, bool image = true) {
        engine::SceneObject* o = engine::SceneObject::Create(name, parent ? parent : canvasObject);
        auto* r = o->AddComponent<engine::RectTransform>();
        r->SetSizeDelta(size);
        o->transform().SetPosition({center.x, center.y, 0});
        if (image) o->AddComponent<engine::Image>();
        return o;
    }
};

}  // namespace ui_test
