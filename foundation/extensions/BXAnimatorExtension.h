#pragma once
// BXAnimatorExtension: parameter and state queries on animators, and the per-animator
// cache of the entry state. Main thread only.
#include "platform/engine/Animator.h"

class BXAnimatorExtension {
public:
    // Whether one of the animator's parameters has that name hash (and that type).
    static bool HasParameter(engine::Animator* animator, int nameHash);
    static bool HasParameter(engine::Animator* animator, int nameHash, engine::AnimatorControllerParameterType type);

    // During a transition of the layer, the state it goes to; otherwise its current state.
    static engine::AnimatorStateInfo GetLogicalAnimatorStateInfo(engine::Animator* animator, int layerIndex);

    // The full-path hash of layer 0's current state the first time an animator is
    // asked (keyed by its instance id), the stored hash from then on until ClearData.
    static int GetEntryClipNameHash(engine::Animator* animator);
    static void ClearData();
};
