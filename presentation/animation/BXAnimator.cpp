/*
 * Ties a data asset to the frame driver: Awake or ApplyNewAnimatorData builds the processors,
 * OnEnable picks the start time, and BXUpdate applies the curves.
 */
#include "presentation/animation/BXAnimator.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"

namespace BX::Animation {

void BXAnimator::Awake() { processors = animatorData ? animatorData->Init(sceneObject()) : ProcessorList{}; }

void BXAnimator::OnEnable() {
    FrameDriver::RegisterWhileEnabled(this);
    time = randomOffset > 0 ? engine::Random::value() * randomOffset : 0;
}

void BXAnimator::OnDisable() {
    FrameDriver::UnregisterOnDisable(this);
}

void BXAnimator::ApplyNewAnimatorData(std::shared_ptr<BXAnimatorData> data) {
    animatorData = std::move(data);
    // The processors match the data's slots by index, so both are replaced together.
    processors = animatorData ? animatorData->Init(sceneObject()) : ProcessorList{};
    time = 0;
}

void BXAnimator::BXUpdate() {
    if (!animatorData) return;
    animatorData->Apply(time, processors);
    // Advanced after Apply, so the first frame shows the start time itself. With a repeating
    // length of 2, 2.5 becomes 0.5 below.
    time += engine::Time::deltaTime();
    // Kept within one pass: a single-precision time that grew for days would stop moving.
    if (animatorData->Repeats() && animatorData->length > 0 && time >= animatorData->length)
        time = std::fmod(time, animatorData->length);
}

}  // namespace BX::Animation
