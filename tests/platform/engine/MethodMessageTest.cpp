/*
 * Sends named messages to an object whose components take them in two ways: a receiver gets the
 * std::any as it is, a handler set with OnMessage gets its text. Both write to got, whose order
 * shows that receivers go first even though the handler was added before them. SendMessage returns
 * how many were reached.
 */
#include "platform/engine/MethodMessage.h"

#include <gtest/gtest.h>

#include <any>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

// Shared by all cases, so it must be cleared before each send.
std::vector<std::string> got;

// Has the method "Price" and records the value as it came.
class PriceReceiver : public engine::Component, public engine::MessageReceiver {
public:
    // False means the component has no such method and is not counted. Throwing comes after the
    // name was accepted, so it still counts as reached.
    bool ReceiveMessage(std::string_view name, const std::any& value) override {
        if (name != "Price") return false;
        // The types must match exactly: 2.5f is no int and ends in the throw. An empty any matches
        // neither type and is caught by has_value.
        if (value.type() == typeid(int)) got.push_back("receiver int " + std::to_string(std::any_cast<int>(value)));
        else if (value.type() == typeid(std::string)) got.push_back("receiver text " + std::any_cast<std::string>(value));
        else if (!value.has_value()) got.push_back("receiver nothing");
        else throw std::runtime_error("not a price");
        return true;
    }
};

// Has no text form, so the text handler is passed over and only the receiver counts: reached is 1
// where the other cases give 2.
struct Unpriceable {};

TEST(MethodMessageTest, ReceiversGetTheValueAndTextHandlersItsText) {
    engine::Engine eng;
    engine::SceneObject* o = engine::SceneObject::Create("Cell");
    o->AddComponent<engine::Component>()->OnMessage("Price", [](const std::string& t) { got.push_back("text " + t); });
    o->AddComponent<PriceReceiver>();
    struct Case {
        const char* name;
        std::any value;
        std::vector<std::string> expected;
        int reached;
        bool logged;  // the receiver threw: it had the method (counted), the throw is logged
    } cases[] = {
        {"an integer", 42, {"receiver int 42", "text 42"}, 2, false},
        {"a text", std::string("ten"), {"receiver text ten", "text ten"}, 2, false},
        {"nothing", std::any(), {"receiver nothing", "text "}, 2, false},
        {"a number", 2.5f, {"text 2.5"}, 2, true},
        {"no text form", Unpriceable{}, {}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        got.clear();
        engine::LogCapture log;
        // For 2.5f the receiver throws, yet the handler still runs and the count is 2: one
        // receiver's exception is logged and does not stop the rest.
        EXPECT_EQ(engine::SendMessage(*o, "Price", c.value, engine::SendMessageOptions::DontRequireReceiver), c.reached);
        EXPECT_EQ(got, c.expected) << "receivers first, then text handlers";
        EXPECT_EQ(log.Errors().size(), c.logged ? 1u : 0u);
    }
}

TEST(MethodMessageTest, AMessageNobodyTakesIsAnErrorOnlyWhenAReceiverIsRequired) {
    engine::Engine eng;
    engine::SceneObject* o = engine::SceneObject::Create("Cell");
    o->AddComponent<PriceReceiver>();
    engine::LogCapture log;
    EXPECT_EQ(engine::SendMessage(*o, "ScrollCellReturn", {}, engine::SendMessageOptions::DontRequireReceiver), 0);
    EXPECT_TRUE(log.Errors().empty());
    // PriceReceiver is there but turns the name down, so a component that could receive is not
    // enough; one must accept.
    EXPECT_EQ(engine::SendMessage(*o, "ScrollCellIndex", 3, engine::SendMessageOptions::RequireReceiver), 0);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Message \"ScrollCellIndex\" to \"Cell\" has no receiver"});
}

}  // namespace
