/*
 * Checks helper functions for animators: looking up a parameter by hash, finding the state an
 * animator is in or heading for, and remembering the hash of its first state. Parameters and
 * states are compared through hashes of their names, so the tests build the expected values with
 * the same hash function. The remembered hashes are kept for each animator until ClearData is
 * called.
 */
#include "foundation/extensions/BXAnimatorExtension.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

using engine::Animator;
using engine::AnimatorControllerParameterType;

TEST(BXAnimatorExtension, HasParameterByHashAndType) {
    engine::Engine eng;
    auto* animator = engine::SceneObject::Create("Hero")->AddComponent<Animator>();
    animator->AddParameter("Speed", AnimatorControllerParameterType::Float);
    animator->AddParameter("Jump", AnimatorControllerParameterType::Trigger);
    const int speed = Animator::StringToHash("Speed");
    EXPECT_TRUE(BXAnimatorExtension::HasParameter(animator, speed));
    EXPECT_TRUE(BXAnimatorExtension::HasParameter(animator, speed, AnimatorControllerParameterType::Float));
    EXPECT_FALSE(BXAnimatorExtension::HasParameter(animator, speed, AnimatorControllerParameterType::Bool));
    // The hash is taken from the exact text, so a name in other letter case is another parameter.
    EXPECT_FALSE(BXAnimatorExtension::HasParameter(animator, Animator::StringToHash("speed")));
    engine::LogCapture cap;
    // A null animator gives false and one logged error, so callers get an answer instead of a
    // crash.
    EXPECT_FALSE(BXAnimatorExtension::HasParameter(nullptr, speed));
    EXPECT_EQ(cap.Errors().size(), 1u);
}

TEST(BXAnimatorExtension, LogicalStateIsTheTargetDuringATransition) {
    engine::Engine eng;
    auto* animator = engine::SceneObject::Create("Hero")->AddComponent<Animator>();
    animator->Play("Base Layer.Idle");
    EXPECT_EQ(BXAnimatorExtension::GetLogicalAnimatorStateInfo(animator, 0).fullPathHash,
              Animator::StringToHash("Base Layer.Idle"));
    animator->CrossFade("Base Layer.Run");
    // The short hash covers only the part after the layer name, "Run", while the full path hash
    // above covers "Base Layer.Idle".
    EXPECT_EQ(BXAnimatorExtension::GetLogicalAnimatorStateInfo(animator, 0).shortNameHash, Animator::StringToHash("Run"));
    // The animator itself still reports the state it is leaving, which is the difference the
    // helper makes during a transition.
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).shortNameHash, Animator::StringToHash("Idle"));
    animator->FinishTransition();
    EXPECT_EQ(BXAnimatorExtension::GetLogicalAnimatorStateInfo(animator, 0).shortNameHash, Animator::StringToHash("Run"));
    // Layer 3 has no state here, so a default record comes back.
    EXPECT_EQ(BXAnimatorExtension::GetLogicalAnimatorStateInfo(animator, 3), engine::AnimatorStateInfo{});
}

TEST(BXAnimatorExtension, EntryClipHashIsCachedUntilClearData) {
    engine::Engine eng;
    auto* first = engine::SceneObject::Create("One")->AddComponent<Animator>();
    auto* second = engine::SceneObject::Create("Two")->AddComponent<Animator>();
    first->Play("Base Layer.Idle");
    second->Play("Base Layer.Sit");
    const int idle = Animator::StringToHash("Base Layer.Idle");
    EXPECT_EQ(BXAnimatorExtension::GetEntryClipNameHash(first), idle);
    // Asking for the second animator must not return the hash stored for the first.
    EXPECT_EQ(BXAnimatorExtension::GetEntryClipNameHash(second), Animator::StringToHash("Base Layer.Sit"));
    first->Play("Base Layer.Run");
    EXPECT_EQ(BXAnimatorExtension::GetEntryClipNameHash(first), idle) << "the first hash stays";
    // Drops the stored hashes, so the next call reads the state played since, Run instead of Idle.
    BXAnimatorExtension::ClearData();
    EXPECT_EQ(BXAnimatorExtension::GetEntryClipNameHash(first), Animator::StringToHash("Base Layer.Run"));
}

TEST(Animator, StringToHashIsCrc32) {
    EXPECT_EQ(Animator::StringToHash(""), 0);
    // This is the well-known check value of CRC-32 for these nine digits. The hash is returned as
    // a signed int, where it is negative, so it is cast before the comparison.
    EXPECT_EQ(static_cast<uint32_t>(Animator::StringToHash("123456789")), 0xCBF43926u);
}
