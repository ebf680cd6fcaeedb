// Object messages, key presses, materials, localisation terms and the transform as an
// engine object.
#include "platform/engine/ObjectMessage.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Localization.h"
#include "platform/engine/Log.h"
#include "platform/engine/Material.h"

namespace {

// Records each message id before doing anything else, so a listener that throws or destroys its
// siblings still shows up in the list. The handler uses seen without a null check, so a test must
// set it before sending the object any message.
struct Listener : engine::Component, engine::ObjectMessageReceiver {
    std::vector<engine::ObjectMessageId>* seen = nullptr;
    bool throws = false;
    bool destroySibling = false;
    void OnObjectMessage(const engine::ObjectMessage& m) override {
        seen->push_back(m.id);
        if (destroySibling) {
            // The siblings are gathered first and destroyed afterwards, because destroying a
            // component while walking components() would change the list under the loop.
            std::vector<engine::Component*> others;
            for (auto& c : sceneObject()->components())
                if (c.get() != this) others.push_back(c.get());
            for (auto* c : others) engine::DestroyImmediate(c);
        }
        // The throw comes last, so with both flags set the siblings would already be gone when the
        // exception leaves.
        if (throws) throw std::runtime_error("listener failed");
    }
};

TEST(ObjectMessageTest, DeliveredToReceiversInOrderSkippingTheGone) {
    engine::Engine eng;
    auto* o = engine::SceneObject::Create("Target");
    std::vector<engine::ObjectMessageId> seen;
    auto* first = o->AddComponent<Listener>();
    first->seen = &seen;
    o->AddComponent<engine::Component>();  // not a receiver
    auto* second = o->AddComponent<Listener>();
    second->seen = &seen;
    second->SetEnabled(false);  // disabled components still hear contacts
    // The result counts the receivers reached: two listeners, one of them disabled. The plain
    // component between them adds nothing.
    EXPECT_EQ(engine::SendObjectMessage(*o, {engine::ObjectMessageId::JointBreak, 1.0f}), 2);
    first->throws = true;
    engine::LogCapture cap;
    // The first listener throws, yet it is still counted and the second still hears the message.
    // The exception ends up as a single logged error and does not reach the sender.
    EXPECT_EQ(engine::SendObjectMessage(*o, {engine::ObjectMessageId::BecameVisible, {}}), 2);
    EXPECT_EQ(cap.Errors(), std::vector<std::string>{"Exception in an object message handler: listener failed"});
    first->throws = false;
    first->destroySibling = true;
    // The first listener destroys the second while the message is being delivered, so the second
    // must be passed over and the count drops to 1.
    EXPECT_EQ(engine::SendObjectMessage(*o, {engine::ObjectMessageId::AnimatorMove, {}}), 1);
    using Id = engine::ObjectMessageId;
    // Two entries each for the first two messages and one for the last, since the second listener
    // was gone by then.
    EXPECT_EQ(seen, (std::vector<Id>{Id::JointBreak, Id::JointBreak, Id::BecameVisible, Id::BecameVisible,
                                     Id::AnimatorMove}));
}

TEST(InputTest, APressCountsForOneFrame) {
    engine::Engine eng;
    std::vector<int> downAt;
    struct Watcher : engine::Component {
        std::vector<int>* downAt = nullptr;
        void Update() override {
            if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) downAt->push_back(engine::Time::frameCount());
        }
    };
    auto* w = engine::SceneObject::Create("W")->AddComponent<Watcher>();
    w->downAt = &downAt;
    eng.Step(0.02f);                                 // frame 0
    engine::Input::PressKey(engine::KeyCode::Escape);  // between frames: the next one
    eng.Step(0.02f);                                 // frame 1
    eng.Step(0.02f);                                 // frame 2
    // Frame 0 ran before the press and frame 2 came after it was used up, so only frame 1 is
    // recorded.
    EXPECT_EQ(downAt, std::vector<int>{1});
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::KeyCode::Escape));
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::KeyCode::Space));
}

TEST(MaterialTest, FloatsByIdKeywordsAndSharedShaders) {
    // Looking up the same name twice gives the same pointer, so materials can share one shader.
    EXPECT_EQ(engine::Shader::Find("UI/Default"), engine::Shader::Find("UI/Default"));
    EXPECT_EQ(engine::Shader::Find(""), nullptr);
    const int a = engine::Shader::PropertyToID("_A");
    EXPECT_NE(a, engine::Shader::PropertyToID("_B"));
    engine::Material m(engine::Shader::Find("UI/Default"), "mat");
    // A float that was never set reads as 0, so HasFloat is the way to tell it apart from a stored
    // 0.
    EXPECT_FALSE(m.HasFloat(a));
    EXPECT_EQ(m.GetFloat(a), 0.0f);
    m.SetFloat(a, 2.0f);
    EXPECT_EQ(m.GetFloat(a), 2.0f);
    m.EnableKeyword("K");
    EXPECT_TRUE(m.IsKeywordEnabled("K"));
    m.DisableKeyword("K");
    // Disabling a keyword that was never enabled has to be harmless.
    m.DisableKeyword("Never");
    EXPECT_FALSE(m.IsKeywordEnabled("K"));
}

TEST(LocalizationTest, TermsByNameOrHashWithParameters) {
    // The terms are static and outlive a test, so the table is emptied before use.
    engine::Localization::Clear();
    engine::Localization::SetTerm("Greet", "Hello {0}, {1}!");
    // Without arguments the placeholders come back as written.
    EXPECT_EQ(engine::Localization::GetTranslation("Greet"), "Hello {0}, {1}!");
    EXPECT_EQ(engine::Localization::GetTranslation(engine::Localization::TermHash("Missing")), std::nullopt);
    const std::string args[] = {"Ann", "Bo"};
    EXPECT_EQ(engine::Localization::GetTranslation(engine::Localization::TermHash("Greet"), args), "Hello Ann, Bo!");
    struct Case {
        const char* text;
        const char* expected;
    };
    // There are two arguments, so {2} has no match and stays as text. Doubled braces stand for
    // single ones, which turns {{0}} into {0} without filling it in. The eleven-digit index is too
    // big for a 32-bit int and must also stay as text.
    const Case cases[] = {{"{0}{0}", "AnnAnn"}, {"{2} stays", "{2} stays"}, {"{{0}} and }}", "{0} and }"},
                          {"{x} {", "{x} {"}, {"{99999999999} ok", "{99999999999} ok"}};
    for (const auto& c : cases) EXPECT_EQ(engine::Localization::ApplyParameters(c.text, args), c.expected) << c.text;
}

TEST(TransformHandleTest, ATransformHandleDiesWithItsObject) {
    engine::Engine eng;
    auto* o = engine::SceneObject::Create("T");
    engine::Handle<engine::Transform> t(&o->transform());
    EXPECT_EQ(t.Get(), &o->transform());
    engine::DestroyImmediate(o);
    // The handle was made from the transform's address, but it must notice that the owning object
    // is gone and give null instead of the old pointer.
    EXPECT_EQ(t.Get(), nullptr);
}

}  // namespace

namespace {

TEST(ObjectMessageTest, ReparentingTellsTheObjectAndBothParents) {
    engine::Engine eng;
    std::vector<engine::ObjectMessageId> child, oldParent, newParent;
    auto listen = [](engine::SceneObject* o, std::vector<engine::ObjectMessageId>* seen) {
        o->AddComponent<Listener>()->seen = seen;
    };
    auto* a = engine::SceneObject::Create("A");
    auto* b = engine::SceneObject::Create("B");
    // C is placed under A before the listeners are added, so this first parenting does not appear
    // in the lists.
    auto* c = engine::SceneObject::Create("C", a);
    listen(a, &oldParent);
    listen(b, &newParent);
    listen(c, &child);
    c->transform().SetParent(&b->transform());
    using Id = engine::ObjectMessageId;
    EXPECT_EQ(child, std::vector<Id>{Id::TransformParentChanged});
    EXPECT_EQ(oldParent, std::vector<Id>{Id::TransformChildrenChanged});
    EXPECT_EQ(newParent, std::vector<Id>{Id::TransformChildrenChanged});
    // Checking the size again shows that setting the parent it already has adds no second entry.
    c->transform().SetParent(&b->transform());  // no change: no message
    EXPECT_EQ(child.size(), 1u);
}

}  // namespace
