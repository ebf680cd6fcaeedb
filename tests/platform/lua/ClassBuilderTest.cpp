/*
 * Exercises the binding of native classes to Lua from both sides: scripts construct, call and
 * index them, and native code passes objects in and takes results back. The fixture registers its
 * classes in a new Lua state for each test. Most checks are asserts inside the scripts; the
 * failing ones are run under pcall and their message is searched. What a script cannot see is
 * checked through a count of live objects and a capture of the log. The static members of the test
 * classes outlive a test, so they have to be put back by hand.
 */
#include "platform/lua/ClassBuilder.h"

#include <gtest/gtest.h>

#include "platform/engine/Log.h"

namespace {

// Every constructor raises alive and the destructor lowers it, so alive is the number of objects
// in existence. The declared copy constructor also suppresses an implicit move constructor, so
// moves go through the counted copy. Assignment creates no object and may stay defaulted.
struct Counter {
    static int alive;
    int value = 0;
    std::string label;
    Counter() { ++alive; }
    explicit Counter(int v) : value(v) { ++alive; }
    Counter(int v, std::string l) : value(v), label(std::move(l)) { ++alive; }
    Counter(const Counter& o) : value(o.value), label(o.label) { ++alive; }
    Counter& operator=(const Counter&) = default;
    ~Counter() { --alive; }

    int Add(int n) { return value += n; }
    int Add(int a, int b) { return value += a + b; }
    int Get() const { return value; }
    void Set(int v) { value = v; }
    // Throws through the binding, which has to turn the exception into a Lua error carrying its
    // text.
    void Fail() { throw std::runtime_error("counter broke"); }
    static int Twice(int n) { return n * 2; }
    static int limit;
};
int Counter::alive = 0;
int Counter::limit = 10;

// Registered without a constructor, so scripts reach these members only through Dog, apart from
// the static Kingdom.
struct Animal {
    virtual ~Animal() = default;
    virtual std::string Speak() const { return "..."; }
    std::string Name() const { return "animal"; }
    static std::string Kingdom() { return "animalia"; }
    int legs = 4;
};
struct Dog : Animal {
    std::string Speak() const override { return "woof"; }
    std::string Fetch(int times) const { return "fetched " + std::to_string(times); }
};

enum class Size { Small = 1, Big = 7 };

// Registered with no members at all, to show what a bare class looks like to a script.
struct Holder {};

// Registered as long-lived, in contrast to Counter: a script may go on using a Manager after the
// call that passed it in has returned.
struct Manager {
    int hits = 0;
    void Hit() { ++hits; }
};

class ClassBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Counter::alive = 0;
        // Repeating a name adds an overload, and the casts are needed because &Counter::Add alone
        // is ambiguous. The properties value, Value and ReadOnly all lead to the same int, by
        // field, by getter and setter, and by getter alone, so a write through one can be checked
        // through another.
        lua::ClassBuilder<Counter>(s, "BX.Util.Counter")
            .Constructor<>()
            .Constructor<int>()
            .Constructor<int, std::string>()
            .Method("Add", static_cast<int (Counter::*)(int)>(&Counter::Add))
            .Method("Add", static_cast<int (Counter::*)(int, int)>(&Counter::Add))
            .Method("Fail", &Counter::Fail)
            .Method("Describe", [](const Counter& c) { return c.label + "=" + std::to_string(c.value); })
            .Static("Twice", &Counter::Twice)
            .Static("Sum", [](int a, int b) { return a + b; })
            .Property("value", &Counter::value)
            .Property("label", &Counter::label)
            .Property("Value", &Counter::Get, &Counter::Set)
            .Property("ReadOnly", &Counter::Get)
            .StaticProperty("limit", &Counter::limit)
            .StaticProperty("Alive", [] { return Counter::alive; });
        lua::ClassBuilder<Animal>(s, "Zoo.Animal")
            .Method("Speak", &Animal::Speak)
            .Method("Name", &Animal::Name)
            .Static("Kingdom", &Animal::Kingdom)
            .Property("legs", &Animal::legs);
        // Only Fetch is registered here; whatever else a Dog offers to scripts has to come through
        // Base.
        lua::ClassBuilder<Dog>(s, "Zoo.Dog").Base<Animal>().Constructor<>().Method("Fetch", &Dog::Fetch);
        lua::EnumBuilder(s, "Zoo.Size").Value("Small", 1).Value("Big", 7);
        lua::ClassBuilder<Holder>(s, "varnelo.Lua.Holder");
        lua::ClassBuilder<Manager>(s, "BX.Manager").LongLived().Method("Hit", &Manager::Hit);
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the lines after a
    // Run still execute.
    void Run(const char* code) { ASSERT_TRUE(s.DoString(code)) << code; }
    // The snippet travels as a global string, so its quotes need no escaping. A syntax error also
    // ends with ok false, because load then returns nil and pcall cannot call it; callers must
    // therefore check the text as well. A missing message becomes "", in which no expected
    // fragment is found.
    std::string Error(const char* code) {
        s.Set("code", std::string(code));
        EXPECT_TRUE(s.DoString("ok, err = pcall(load(code))"));
        EXPECT_EQ(s.GetAs<bool>("ok"), false) << code;
        return s.GetAs<std::string>("err").value_or("");
    }
    lua::LuaState s;
};

// In Lua 7 == 7.0 is true, so math.type is needed to show that enum values arrive as integers and
// not as floats.
TEST_F(ClassBuilderTest, ClassesLiveUnderTheirDottedNames) {
    Run(R"(
        assert(type(BX.Util.Counter) == 'table')
        assert(type(Zoo.Animal) == 'table' and type(Zoo.Dog) == 'table')
        assert(Zoo.Size.Small == 1 and Zoo.Size.Big == 7 and math.type(Zoo.Size.Big) == 'integer')
    )");
}

// The object before the colon is not counted as an argument: b:Add(1, 2) picks the two-argument
// overload, taking 6 to 9, and the failing call with three numbers reports 3.
TEST_F(ClassBuilderTest, ConstructorsAndMethodsAreChosenByArgumentCount) {
    Run(R"(
        local a, b, c = BX.Util.Counter(), BX.Util.Counter(5), BX.Util.Counter(2, 'two')
        assert(a.value == 0 and b.value == 5 and c.label == 'two')
        assert(b:Add(1) == 6 and b:Add(1, 2) == 9)
        assert(c:Describe() == 'two=2')
        assert(BX.Util.Counter.Twice(21) == 42 and BX.Util.Counter.Sum(2, 3) == 5)
    )");
    EXPECT_NE(Error("BX.Util.Counter(1):Add(1, 2, 3)").find("no overload of 'BX.Util.Counter.Add' takes 3 argument(s)"),
              std::string::npos);
    EXPECT_NE(Error("BX.Util.Counter(1, 2, 3, 4)").find("no overload of 'BX.Util.Counter' takes 4"), std::string::npos);
    EXPECT_NE(Error("BX.Util.Counter.Twice()").find("takes 0 argument"), std::string::npos);
}

// With a dot instead of a colon the first argument becomes self, so c.Add(1) fails on the number
// 1. Counter(1, 2) shows that the count alone picks the constructor: the types are checked
// afterwards, and 2 is not converted to a string.
TEST_F(ClassBuilderTest, BadArgumentsAndSelvesRaiseLuaErrors) {
    struct Case {
        const char* code;
        const char* fragment;
    };
    const Case cases[] = {
        {"BX.Util.Counter.Twice('x')", "bad argument #1 to 'BX.Util.Counter.Twice' (integer expected, got string)"},
        {"BX.Util.Counter.Twice(1.5)", "bad argument #1"},
        {"local c = BX.Util.Counter(); c.Add(1)", "bad self"},
        {"local c = BX.Util.Counter(); c.Add(Zoo.Dog(), 1)", "bad self (BX.Util.Counter expected, got Zoo.Dog)"},
        {"BX.Util.Counter(1, 2)", "bad argument #2"},
        {"BX.Util.Counter(1):Fail()", "'BX.Util.Counter.Fail' failed: counter broke"},
        {"BX.Util.Counter().ReadOnly = 3", "property 'ReadOnly' of BX.Util.Counter is read-only"},
        {"BX.Util.Counter().nothing = 3", "BX.Util.Counter has no property 'nothing'"},
        {"BX.Util.Counter.Alive = 3", "property 'Alive' of BX.Util.Counter is read-only"},
        {"Zoo.Animal()", "Zoo.Animal has no constructor"},
        {"varnelo.Lua.Holder()", "has no constructor"},
    };
    // Looks for a fragment and not for the whole text, so whatever Lua puts around the message
    // does not matter.
    for (const auto& c : cases) EXPECT_NE(Error(c.code).find(c.fragment), std::string::npos) << c.code;
}

// An unknown name assigned on the class is stored in its table, as extra shows through rawget,
// while the same on an instance is an error. A registered static such as limit is written through
// to the C++ variable instead.
TEST_F(ClassBuilderTest, PropertiesReadAndWrite) {
    Run(R"(
        local c = BX.Util.Counter(1)
        c.value = 4
        assert(c.Value == 4 and c.ReadOnly == 4)
        c.Value = 9
        assert(c.value == 9)
        c.label = 'l'
        assert(c.label == 'l')
        assert(BX.Util.Counter.limit == 10)
        BX.Util.Counter.limit = 12
        BX.Util.Counter.extra = 'kept'
        assert(rawget(BX.Util.Counter, 'extra') == 'kept')
    )");
    EXPECT_EQ(Counter::limit, 12);
    // SetUp resets only alive, so without this line later tests in the same process would start
    // with a limit of 12.
    Counter::limit = 10;
}

// Lookup runs from Dog to Animal, for statics too, and not back, so Animal has no Fetch. Speak is
// registered on Animal alone, yet it answers 'woof' because a call through a member pointer is
// still virtual.
TEST_F(ClassBuilderTest, DerivedClassesInheritMembersAndStatics) {
    Run(R"(
        local d = Zoo.Dog()
        assert(d:Speak() == 'woof', 'virtual dispatch')
        assert(d:Name() == 'animal' and d.legs == 4 and d:Fetch(2) == 'fetched 2')
        d.legs = 3
        assert(d.legs == 3)
        assert(Zoo.Dog.Kingdom() == 'animalia')
        assert(Zoo.Animal.Fetch == nil)
    )");
}

TEST_F(ClassBuilderTest, AClassWithoutMembersIsANamedEmptyTable) {
    Run("assert(next(varnelo.Lua.Holder) == nil and varnelo.Lua.Holder.Anything == nil)");
}

// The local a is unreachable once the script ends, while the global keep holds its object. The
// first full collection therefore leaves one object alive, and the second none after keep is
// cleared.
TEST_F(ClassBuilderTest, OwnedObjectsAreDestroyedByTheCollector) {
    Run("local a = BX.Util.Counter(1); keep = BX.Util.Counter(2)");
    s.FullCollect();
    EXPECT_EQ(Counter::alive, 1);
    Run("keep = nil");
    s.FullCollect();
    EXPECT_EQ(Counter::alive, 0);
}

// Asking for a Counter yields a copy that native code owns, whereas Counter* points at the object
// the script made, which the collector may free, so it is read at once. An object of another class
// gives nullopt and not a wrongly typed pointer.
TEST_F(ClassBuilderTest, ValuesAndPointersCrossIntoNativeCode) {
    Run("function make() return BX.Util.Counter(3, 'c') end; function same(a, b) return rawequal(a, b) end");
    auto copy = s.GetFunction("make").InvokeR<Counter>();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->label, "c");
    auto ptr = s.GetFunction("make").InvokeR<Counter*>();
    ASSERT_TRUE(ptr && *ptr);
    EXPECT_EQ((*ptr)->value, 3);
    Counter local(8);
    // Both arguments are the same address, and rawequal holds only if they were given the same
    // userdata.
    EXPECT_EQ(s.GetFunction("same").InvokeR<bool>(&local, &local), true) << "one userdata per object";
    EXPECT_EQ(s.GetFunction("make").InvokeR<Dog*>(), std::nullopt) << "wrong class";
}

// The script stores its argument in a global, which outlives the native object. The binding marks
// the userdata as destroyed when the call returns, so a later use raises an error before any
// memory is touched.
TEST_F(ClassBuilderTest, PlainObjectsPassedToACallAreReleasedWhenItReturns) {
    Run(R"(
        function keep(c) kept = c; return c:Add(1) end
        function use() return kept:Add(1) end
        function useManager(m) m:Hit() end
    )");
    engine::LogCapture cap;
    {
        // Lives in an inner scope so that it is really gone by the time the script uses the stored
        // reference.
        Counter local(1);
        BX::ScriptValue arg(BX::NativeObject::Of(&local));
        BX::ScriptValue out;
        ASSERT_TRUE(s.GetFunction("keep").Call(std::span(&arg, 1), &out));
        EXPECT_EQ(*out.AsInt(), 2);
    }
    EXPECT_FALSE(s.GetFunction("use").Invoke());
    EXPECT_TRUE(cap.ContainsFragment("attempt to use a destroyed BX.Util.Counter object"));

    // One hit through the call and two through the global make the 3 checked at the end.
    Manager m;
    EXPECT_TRUE(s.GetFunction("useManager").Invoke(&m));

    s.Set("m", &m);
    Run("m:Hit(); m:Hit()");
    EXPECT_EQ(m.hits, 3) << "long-lived objects stay valid";
}

// The wrapper and its counter share one address, so an address alone cannot identify an object:
// the class has to count too. Reading w.counter gives the script a second object, which must be
// released along with the wrapper when the call returns.
TEST_F(ClassBuilderTest, AnObjectSharingItsAddressWithItsFirstMemberIsStillReleased) {
    struct Wrapper {
        Counter counter{5};
        int extra = 7;
    };
    lua::ClassBuilder<Wrapper>(s, "BX.Util.Wrapper")
        .Property("counter", &Wrapper::counter)
        .Property("extra", &Wrapper::extra);
    Run(R"(
        function keepBoth(w) keptWrapper = w; keptCounter = w.counter; return keptCounter.value end
        function useWrapper() return keptWrapper.extra end
        function useCounter() return keptCounter.value end
    )");
    Wrapper w;  // outlives the test's calls: a use after the call must raise, not read it
    // Checks the premise of the test: if the addresses differed, the case would not be exercised.
    ASSERT_EQ(static_cast<void*>(&w), static_cast<void*>(&w.counter));
    EXPECT_EQ(s.GetFunction("keepBoth").InvokeR<int>(&w), 5);
    engine::LogCapture cap;
    EXPECT_EQ(s.GetFunction("useWrapper").InvokeR<int>(), std::nullopt);
    EXPECT_EQ(s.GetFunction("useCounter").InvokeR<int>(), std::nullopt);
    EXPECT_EQ(cap.Errors().size(), 2u);
    EXPECT_TRUE(cap.ContainsFragment("attempt to use a destroyed BX.Util.Wrapper object"));
    EXPECT_TRUE(cap.ContainsFragment("attempt to use a destroyed BX.Util.Counter object"));
}

// The call still goes ahead with nil in place of the object, so a script may see nil where native
// code passed something.
TEST_F(ClassBuilderTest, AnUnregisteredNativeTypeIsLoggedAndPassedAsNil) {
    struct Unknown {};
    Unknown u;
    engine::LogCapture cap;
    Run("function isnil(x) return x == nil end");
    BX::ScriptValue arg(BX::NativeObject::Of(&u));
    BX::ScriptValue out;
    ASSERT_TRUE(s.GetFunction("isnil").Call(std::span(&arg, 1), &out));
    EXPECT_EQ(*out.AsBool(), true);
    EXPECT_TRUE(cap.ContainsFragment("no class is registered"));
}

// The C++ type is what counts as registered, not the name: a new name for Counter is refused, and
// not even the outer table Other is created.
TEST_F(ClassBuilderTest, RegisteringAClassTwiceIsLoggedAndIgnored) {
    engine::LogCapture cap;
    lua::ClassBuilder<Counter>(s, "Other.Counter").Method("Get", &Counter::Get);
    EXPECT_TRUE(cap.ContainsFragment("registered twice"));
    EXPECT_TRUE(s.Get("Other").IsNil());
}

TEST_F(ClassBuilderTest, NestedClassesSitInTheirOuterClass) {
    struct Outer {};
    struct Inner {
        static int Seven() { return 7; }
    };
    // The inner class comes first on purpose. Its dotted name already creates a table at UI.Outer,
    // and registering Outer afterwards must keep that table's contents, or Inner would be lost.
    lua::ClassBuilder<Inner>(s, "UI.Outer.Inner").Static("Seven", &Inner::Seven);
    lua::ClassBuilder<Outer>(s, "UI.Outer");
    Run("assert(UI.Outer.Inner.Seven() == 7)");
}

}  // namespace
