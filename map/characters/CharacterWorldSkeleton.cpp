/*
 * Adapts the runtime's skeleton component on the same object to the CharacterSkeleton interface.
 * Awake finds the component and keeps it by handle; until then, or once it is gone, getters return
 * neutral values and setters do nothing. Animation calls go through the nested State, which looks
 * the runtime state up again on each call instead of holding a pointer to it.
 */
#include "map/characters/CharacterWorldSkeleton.h"

#include "platform/engine/Engine.h"
#include "presentation/skeleton/SkeletonWrap.h"

namespace BX::Map {

void CharacterWorldSkeleton::Awake() {
    // An authoring tool outside play mode (the map exporter) has no skeleton files to read.
    engine::Engine* e = engine::Engine::TryCurrent();
    if (!e || !e->application().isPlaying) return;
    const auto entry = Skeleton::SkeletonWrap::GetSingleton()->GetSkeletonComponent(sceneObject(), false);
    component_ = entry ? entry->component() : nullptr;
    // Only a world skeleton with a mesh renderer takes the sorting layer and order; for other
    // kinds component_ is still kept and usable.
    auto* world = dynamic_cast<skeleton::WorldSkeleton*>(component_.Get());
    if (engine::MeshRenderer* renderer = world ? world->meshRenderer() : nullptr) {
        renderer->sortingLayerName = sortingLayerName;
        renderer->sortingOrder = sortingOrder;
    }
}

skeleton::Skeleton* CharacterWorldSkeleton::skeleton() const {
    skeleton::SkeletonComponent* c = component_.Get();
    return c ? c->skeleton() : nullptr;
}

SkeletonAnimationState* CharacterWorldSkeleton::animationState() {
    skeleton::SkeletonComponent* c = component_.Get();
    // The returned adapter is a member of this component, so callers must not use it beyond the
    // component's life. It is handed out only while the runtime has an animation state.
    return c && c->animationState() ? &state_ : nullptr;
}

const std::string* CharacterWorldSkeleton::skinName() const {
    skeleton::Skeleton* s = skeleton();
    // Points at the name held by the current skin, so it should be read before the skin is
    // changed.
    return s && s->skin() ? &s->skin()->name() : nullptr;
}

void CharacterWorldSkeleton::SetSkin(std::string_view skinName) {
    skeleton::Skeleton* s = skeleton();
    // When the skin is not applied, the slots keep their present attachments.
    if (!s || !s->SetSkin(skinName)) return;
    // Slots the new skin dresses differently show its attachments, not the old skin's.
    s->SetSlotsToSetupPose();
}

const std::string& CharacterWorldSkeleton::initialSkinName() const {
    // The function returns a reference, so the fallback needs storage that outlives the call.
    static const std::string none;
    skeleton::SkeletonComponent* c = component_.Get();
    return c ? c->initialSkinName : none;
}

float CharacterWorldSkeleton::scaleX() const {
    skeleton::Skeleton* s = skeleton();
    // 1 means unmirrored, the neutral value when there is no skeleton.
    return s ? s->scaleX : 1;
}

void CharacterWorldSkeleton::SetScaleX(float scaleX) {
    if (skeleton::Skeleton* s = skeleton()) s->scaleX = scaleX;
}

void CharacterWorldSkeleton::SetColorAlpha(float alpha) {
    if (skeleton::Skeleton* s = skeleton()) s->color.a = alpha;
}

skeleton::AnimationState* CharacterWorldSkeleton::State::runtime() const {
    skeleton::SkeletonComponent* c = owner_.component_.Get();
    return c ? c->animationState() : nullptr;
}

std::optional<SkeletonTrackEntry> CharacterWorldSkeleton::State::GetCurrent(int track) const {
    skeleton::AnimationState* st = runtime();
    const auto entry = st ? st->GetCurrent(track) : nullptr;
    if (!entry) return std::nullopt;
    // The name is passed on as a view of the animation's own string, so callers that keep it past
    // a track change must copy it.
    return SkeletonTrackEntry{entry->animation().name(), entry->loop, entry->IsComplete()};
}

void CharacterWorldSkeleton::State::SetAnimation(int track, std::string_view animationName, bool loop) {
    if (skeleton::AnimationState* st = runtime()) st->SetAnimation(track, animationName, loop);
}

void CharacterWorldSkeleton::State::SetEmptyAnimation(int track, float mixDuration) {
    if (skeleton::AnimationState* st = runtime()) st->SetEmptyAnimation(track, mixDuration);
}

}  // namespace BX::Map
