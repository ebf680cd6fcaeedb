// Reopened classes, write-only properties, classes as arguments and assets held by a
// script.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Texture.h"
#include "platform/lua/ClassBuilder.h"

namespace {

struct Shape {
    virtual ~Shape() = default;
    int sides = 0;
};
struct Square : Shape {
    std::string Name() const { return "square"; }
};
struct Lonely {};

// Counts the live instances, up in the constructor and down in the destructor, so a test can tell
// from outside when the last owner has let go.
struct Counted : engine::Texture {
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};
int Counted::alive = 0;

class ClassExtensionTest : public ::testing::Test {
protected:
    // Square is registered as derived from Shape before a test body runs, so each later extension
    // of Shape meets a class that has already been derived.
    void SetUp() override {
        lua::ClassBuilder<Shape>(s, "Geo.Shape").Property("sides", &Shape::sides);
        lua::ClassBuilder<Square>(s, "Geo.Square").Base<Shape>().Constructor<>().Method("Name", &Square::Name);
    }
    bool Run(const char* code) { return s.DoString(code); }
    engine::Engine eng;
    // Declared after the engine and therefore destroyed before it: the state closes, with whatever
    // its userdata still hold, while the engine exists.
    lua::LuaState s;
};

TEST_F(ClassExtensionTest, AnExtensionReachesClassesDerivedEarlierUnlessTheyHaveTheMember) {
    // The tag takes the place of a name and reopens the registered class. Name is added to Shape
    // although Square has its own, which sets up the clash checked below.
    lua::ClassBuilder<Shape>(s, lua::kExtend)
        .Method("Area", [](Shape& sh) { return sh.sides * 10; })
        .Method("Name", [](Shape&) { return std::string("shape"); })
        .Property("corners", [](Shape& sh) { return sh.sides; });
    // With sides = 4 the inherited Area gives 4 * 10 = 40 and corners gives 4. Name still answers
    // "square", so the extension fills gaps and does not override.
    EXPECT_TRUE(Run(R"(
        local q = Geo.Square()
        q.sides = 4
        assert(q:Area() == 40)
        assert(q.corners == 4)
        assert(q:Name() == "square")  -- its own member stays
    )"));
}

TEST_F(ClassExtensionTest, AnExtensionBeforeItsClassIsLoggedAndInert) {
    engine::LogCapture log;
    lua::ClassBuilder<Lonely>(s, lua::kExtend).Method("Hi", [](Lonely&) { return 1; });
    EXPECT_TRUE(log.ContainsFragment("comes before its class is registered"));
    EXPECT_TRUE(Run("assert(Lonely == nil)"));
}

TEST_F(ClassExtensionTest, AWriteOnlyPropertyTakesWritesAndRefusesReads) {
    int written = 0;
    // The setter holds a reference to a local of this test, while the closure stays registered in
    // the fixture's state. The property may be written only while the test body runs.
    lua::ClassBuilder<Shape>(s, lua::kExtend).WriteOnlyProperty("callback", [&written](Shape&, int v) { written = v; });
    engine::LogCapture log;
    // The write goes through and the read raises inside pcall. In a Lua pattern a bare hyphen is a
    // repeat operator, hence the % before it.
    EXPECT_TRUE(Run(R"(
        local q = Geo.Square()
        q.callback = 7
        local ok, err = pcall(function() return q.callback end)
        assert(not ok and tostring(err):find("write%-only"), tostring(err))
    )"));
    EXPECT_EQ(written, 7);
}

TEST_F(ClassExtensionTest, AClassArgumentIsItsTableOrItsFullName) {
    // NameOf hands back the name of the class it was given, so the table and the string can be
    // compared by one result. An unknown name and a number both raise instead of arriving as an
    // empty reference.
    lua::ClassBuilder<Lonely>(s, "Geo.Lonely")
        .Static("NameOf", [](lua::ClassRef c) { return c.cls ? c.cls->name : std::string("?"); });
    EXPECT_TRUE(Run(R"(
        assert(Geo.Lonely.NameOf(Geo.Square) == "Geo.Square")
        assert(Geo.Lonely.NameOf("Geo.Shape") == "Geo.Shape")
        assert(not pcall(Geo.Lonely.NameOf, "Geo.Nothing"))
        assert(not pcall(Geo.Lonely.NameOf, 3))
    )"));
}

TEST_F(ClassExtensionTest, AnAssetAScriptHoldsStaysAliveUntilTheScriptLetsGo) {
    lua::ClassBuilder<engine::Object>(s, "Engine.Object");
    lua::ClassBuilder<engine::Texture>(s, "Engine.Texture").Base<engine::Object>();
    // Take's parameter is one owner by itself, so a use count above 1 shows that the script's
    // value owns the texture as well.
    lua::ClassBuilder<Lonely>(s, "Geo.Lonely")
        .Static("Make", [] { return std::shared_ptr<engine::Texture>(std::make_shared<Counted>()); })
        .Static("Take", [](std::shared_ptr<engine::Texture> t) { return t.use_count() > 1; });
    // The C++ temporaries are gone once Make returns. That the count is still 1 after a collection
    // means the global alone keeps the texture alive.
    ASSERT_TRUE(Run("kept = Geo.Lonely.Make(); collectgarbage()"));
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_TRUE(Run("assert(Geo.Lonely.Take(kept))"));
    // Lua runs an object's finalizer in one cycle and can free its memory only in a later one, so
    // two collections leave nothing pending.
    ASSERT_TRUE(Run("kept = nil; collectgarbage(); collectgarbage()"));
    EXPECT_EQ(Counted::alive, 0);
}

}  // namespace
