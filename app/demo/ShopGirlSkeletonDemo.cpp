/*
 * Reports what the shop girl's skeleton shows. Start looks the skeleton up once at the map state,
 * and Print then turns its state into a line of text at each look of the view and prints it when
 * it differs from the last.
 */
#include "app/demo/ShopGirlSkeletonDemo.h"

#include <memory>
#include <string>

#include "app/ClientHost.h"
#include "app/demo/ShopMapScene.h"
#include "map/characters/CharacterWorldSkeleton.h"
#include "platform/engine/SceneObject.h"

namespace {

struct GirlSkeleton {
    engine::Handle<BX::Map::CharacterWorldSkeleton> skeleton;
    std::string shown;
    long long changes = 0;

    void Start() {
        engine::SceneObject* map = DemoShopMap();
        engine::Transform* t = map ? map->transform().Find("ShopGirl/Skeleton") : nullptr;
        // A missing map, object or component leaves the handle empty, and Look then returns an
        // empty text.
        skeleton = t ? t->sceneObject()->GetComponent<BX::Map::CharacterWorldSkeleton>() : nullptr;
    }

    // "walk_b on ALL/girl_b_body, mirrored"; empty while she shows nothing.
    std::string Look() const {
        BX::Map::CharacterWorldSkeleton* s = skeleton.Get();
        BX::Map::SkeletonAnimationState* state = s ? s->animationState() : nullptr;
        const auto current = state ? state->GetCurrent(0) : std::nullopt;
        if (!current || !s->skinName()) return {};
        return std::string(current->animationName) + " on " + *s->skinName() + (s->scaleX() < 0 ? ", mirrored" : "");
    }

    void Print(ClientView& view) {
        std::string look = Look();
        // An empty look leaves shown as it was, so an animation that stops and resumes with the
        // same skin and direction is neither printed nor counted again.
        if (look.empty() || look == shown) return;
        shown = std::move(look);
        ++changes;
        view.Print("skeleton", shown);
    }
};

}  // namespace

void AttachShopGirlSkeletonDemo(ClientHost& host) {
    auto girl = std::make_shared<GirlSkeleton>();
    host.AtMapState([girl](ClientHost&) { girl->Start(); });
    host.view().Watch([girl](ClientView& view) { girl->Print(view); });
    host.AddSummarySource([girl](ClientSummary& s) { s.Count("skeleton animation(s) shown", girl->changes); });
}
