/*
 * Answers questions about an animator's parameters and states; a null animator is logged and
 * answered with false, 0 or a default state info. Only the entry-state query keeps data, in one
 * dictionary shared by all animators until ClearData empties it.
 */
#include "foundation/extensions/BXAnimatorExtension.h"

#include "foundation/containers/SimpleDict.h"
#include "foundation/debug/Debug.h"

namespace {

// Animator instance id -> full-path hash of its entry state.
BX::DataStructure::SimpleDict<int>& EntryClipNameDict() {
    static BX::DataStructure::SimpleDict<int> dict(5);
    return dict;
}

bool Present(const engine::Animator* animator, const char* op) {
    if (animator) return true;
    BX::Debug::LogErrorFormat("[BXAnimatorExtension] {0}: the animator is missing", op);
    return false;
}

}  // namespace

bool BXAnimatorExtension::HasParameter(engine::Animator* animator, int nameHash) {
    if (!Present(animator, "HasParameter")) return false;
    for (const auto& p : animator->parameters())
        if (p.nameHash == nameHash) return true;
    return false;
}

bool BXAnimatorExtension::HasParameter(engine::Animator* animator, int nameHash,
                                       engine::AnimatorControllerParameterType type) {
    if (!Present(animator, "HasParameter")) return false;
    for (const auto& p : animator->parameters())
        if (p.nameHash == nameHash && p.type == type) return true;
    return false;
}

engine::AnimatorStateInfo BXAnimatorExtension::GetLogicalAnimatorStateInfo(engine::Animator* animator,
                                                                           int layerIndex) {
    if (!Present(animator, "GetLogicalAnimatorStateInfo")) return {};
    // While a layer blends from A to B this gives B, although A still counts as current.
    return animator->IsInTransition(layerIndex) ? animator->GetNextAnimatorStateInfo(layerIndex)
                                                : animator->GetCurrentAnimatorStateInfo(layerIndex);
}

int BXAnimatorExtension::GetEntryClipNameHash(engine::Animator* animator) {
    if (!Present(animator, "GetEntryClipNameHash")) return 0;
    auto& dict = EntryClipNameDict();
    const int id = animator->GetInstanceID();
    int hash = 0;
    // A stored hash wins over the present state: first asked in a state hashed 70, an animator now
    // in 90 still gets 70. The first call therefore has to come while the entry state is current.
    if (dict.TryGetValue(id, hash)) return hash;
    hash = animator->GetCurrentAnimatorStateInfo(0).fullPathHash;
    // Reached only after a failed lookup, so an id is not added twice.
    dict.Add(id, hash);
    return hash;
}

// Afterwards the next query stores whichever state the animator is in by then.
void BXAnimatorExtension::ClearData() { EntryClipNameDict().Clear(); }
