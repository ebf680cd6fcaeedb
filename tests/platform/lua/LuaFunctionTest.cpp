/*
 * Calls Lua functions from C++ and checks what becomes of the values on the way in and out. The
 * fixture defines small Lua helpers that echo, count or name their arguments. Tests reach them by
 * the untyped Call, which works on script values, or by the typed InvokeR, which gives nullopt
 * when the call fails or its result does not fit the wanted type. Further tests cover vectors,
 * errors, functions passed as script functions, and handles used from a coroutine or a second
 * state.
 */
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/lua/ClassBuilder.h"
#include "platform/lua/LuaState.h"

namespace {

using BX::ScriptArray;
using BX::ScriptValue;

class LuaFunctionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // select('#') counts nil arguments too, which the length of a table would not do reliably.
        // kinds asks math.type for numbers, because type() answers 'number' for integers and
        // floats alike.
        ASSERT_TRUE(s.DoString(R"(
            function identity(...) return ... end
            function count(...) return select('#', ...) end
            function kinds(...)
                local out = {}
                for i = 1, select('#', ...) do
                    local v = select(i, ...)
                    out[i] = type(v) == 'number' and math.type(v) or type(v)
                end
                return table.concat(out, ',')
            end
        )"));
    }
    lua::LuaState s;
};

TEST_F(LuaFunctionTest, PassesAnyNumberOfArguments) {
    lua::LuaFunction count = s.GetFunction("count");
    // The fourth case starts with two nils and must still count as 3, so no argument may be
    // dropped for being nil.
    const std::vector<std::vector<ScriptValue>> cases = {{}, {1}, {1, "a"}, {nullptr, nullptr, 3}, {1, 2, 3, 4, 5, 6}};
    for (const auto& args : cases) {
        ScriptValue out;
        ASSERT_TRUE(count.Call(args, &out));
        ASSERT_NE(out.AsInt(), nullptr);
        EXPECT_EQ(*out.AsInt(), static_cast<int64_t>(args.size()));
    }
}

// Compares kind first, then content. The integer 3 and the float 3.0 therefore differ here, though
// Lua's own == would call them equal.
bool SameValue(const ScriptValue& a, const ScriptValue& b) {
    if (a.v.index() != b.v.index()) return false;
    // Arrays must agree in length and then element by element, by recursion, so nested kinds are
    // checked as strictly as the outer one.
    if (auto x = a.AsArray()) {
        auto y = b.AsArray();
        if (x->size() != y->size()) return false;
        for (size_t i = 0; i < x->size(); ++i)
            if (!SameValue((*x)[i], (*y)[i])) return false;
        return true;
    }
    // The kinds are already known to match, and nil has no content left to compare.
    if (a.IsNil()) return true;
    if (a.AsBool()) return *a.AsBool() == *b.AsBool();
    if (a.AsInt()) return *a.AsInt() == *b.AsInt();
    if (a.AsNumber()) return *a.AsNumber() == *b.AsNumber();
    if (a.AsString()) return *a.AsString() == *b.AsString();
    return false;
}

TEST_F(LuaFunctionTest, ValuesKeepTheirKindBothWays) {
    struct Case {
        ScriptValue value;
        const char* luaKind;
    };
    // The pairs sit close together on purpose: 3.0 must stay a float although it is integral, and
    // false and the empty string must not turn into nil. The string with a zero byte is built with
    // its length, since a plain literal would end at the zero and give just "a".
    const Case cases[] = {
        {ScriptValue(), "nil"},
        {ScriptValue(true), "boolean"},
        {ScriptValue(false), "boolean"},
        {ScriptValue(int64_t{1} << 60), "integer"},
        {ScriptValue(-3), "integer"},
        {ScriptValue(3.0), "float"},
        {ScriptValue(0.5), "float"},
        {ScriptValue(std::string("a\0b", 3)), "string"},
        {ScriptValue(std::string()), "string"},
        {ScriptValue(ScriptArray{1, "two", ScriptArray{3.5}}), "table"},
    };
    lua::LuaFunction identity = s.GetFunction("identity");
    lua::LuaFunction kinds = s.GetFunction("kinds");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.luaKind);
        ScriptValue out;
        // Wraps the single value as a list of one argument without copying it.
        ASSERT_TRUE(identity.Call(std::span(&c.value, 1), &out));
        EXPECT_TRUE(SameValue(c.value, out));
        // The echo test alone would miss a value that changes on the way in and changes back on
        // the way out, so Lua is asked what it received.
        ASSERT_TRUE(kinds.Call(std::span(&c.value, 1), &out));
        EXPECT_EQ(*out.AsString(), c.luaKind);
    }
}

TEST_F(LuaFunctionTest, SelfNestedTablesReadToALimit) {
    // With two references to itself the table doubles at each level: ten levels down there are
    // already 1024 visits. The reader must stop early, log that it did, and still return an array.
    ASSERT_TRUE(s.DoString("t = {}; t[1] = t; t[2] = t"));
    engine::LogCapture cap;
    BX::ScriptValue v = s.Get("t");
    ASSERT_NE(v.AsArray(), nullptr);
    EXPECT_TRUE(cap.ContainsFragment("cut short"));
}

TEST_F(LuaFunctionTest, StringsKeepZeroBytes) {
    // The length of 4 is given because the literal would otherwise end after the x.
    std::string bytes("x\0y\0", 4);
    s.Set("bytes", bytes);
    // The doubled backslash leaves Lua its own \0 escape, so one zero byte is appended and back is
    // five bytes long.
    ASSERT_TRUE(s.DoString("n = #bytes; back = bytes .. '\\0'"));
    EXPECT_EQ(s.GetAs<int>("n"), 4);
    EXPECT_EQ(s.GetAs<std::string>("back"), bytes + std::string(1, '\0'));
}

TEST_F(LuaFunctionTest, TypedCallsConvertArgumentsAndResult) {
    lua::LuaFunction identity = s.GetFunction("identity");
    EXPECT_EQ(identity.InvokeR<int>(7), 7);
    EXPECT_EQ(identity.InvokeR<std::string>(std::string("s")), "s");
    EXPECT_EQ(identity.InvokeR<int>(std::string("7")), std::nullopt) << "strings are not numbers";
    EXPECT_EQ(identity.InvokeR<int>(2.0), 2) << "an integral float reads as an integer";
    EXPECT_EQ(identity.InvokeR<int>(2.5), std::nullopt);
    // The largest uint8_t is 255. The value is refused and not wrapped round to 44.
    EXPECT_EQ(identity.InvokeR<uint8_t>(300), std::nullopt) << "out of range";
    EXPECT_EQ(identity.InvokeR<std::vector<int>>(std::vector<int>{1, 2, 3}), (std::vector<int>{1, 2, 3}));
    // The outer optional says that the call and the conversion worked, the inner one that the
    // value was nil. A bare nullopt would mean failure.
    EXPECT_EQ(identity.InvokeR<std::optional<int>>(nullptr), std::make_optional(std::optional<int>()));
    // A non-const array and a pointer to it are types of their own for templates, apart from a
    // string literal, so each form is tried.
    char text[] = "mutable";
    char* p = text;
    EXPECT_EQ(identity.InvokeR<std::string>(p), "mutable") << "char* goes as text";
    EXPECT_EQ(identity.InvokeR<std::string>("literal"), "literal");
    EXPECT_EQ(identity.InvokeR<std::string>(text), "mutable");
}

TEST_F(LuaFunctionTest, VectorsAreTablesWithXYZ) {
    // describe prints 'nil' where z is absent and adds the metatable's __name, so one string shows
    // both the fields and the kind of vector.
    ASSERT_TRUE(s.DoString(R"(
        function describe(v) return string.format('%g %g %s %s', v.x, v.y, v.z and string.format('%g', v.z) or 'nil', getmetatable(v).__name) end
        function plain() return { x = 1, y = 2, z = 3 } end
        function flat() return { x = 1, y = 2 } end
    )"));
    EXPECT_EQ(s.GetFunction("describe").InvokeR<std::string>(engine::Vector3(1, 2, 3)), "1 2 3 Vector3");
    EXPECT_EQ(s.GetFunction("describe").InvokeR<std::string>(engine::Vector2(4, 5)), "4 5 nil Vector2");
    EXPECT_EQ(s.GetFunction("plain").InvokeR<engine::Vector3>(), engine::Vector3(1, 2, 3));
    // A missing z counts as 0, while the number 5 below is no vector at all and gives nullopt.
    EXPECT_EQ(s.GetFunction("flat").InvokeR<engine::Vector3>(), engine::Vector3(1, 2, 0));
    EXPECT_EQ(s.GetFunction("identity").InvokeR<engine::Vector3>(engine::Vector3(-1, 0.5f, 9)),
              engine::Vector3(-1, 0.5f, 9));
    EXPECT_EQ(s.GetFunction("identity").InvokeR<engine::Vector3>(5), std::nullopt);
    ScriptValue out;
    ScriptValue arg;
    ASSERT_TRUE(s.GetFunction("plain").Call({}, &out));
    ASSERT_NE(out.AsArray(), nullptr);
    EXPECT_EQ(out.AsArray()->size(), 0u) << "a plain table with x, y, z is not a sequence";
    lua_State* L = s.L();
    // Unlike the plain table above, a pushed vector reads as an array of its three components.
    // ReadScriptValue leaves the value on the stack, hence the pop.
    lua::PushVector(L, 1, 2, 3);
    out = lua::ReadScriptValue(L, -1);
    lua_pop(L, 1);
    ASSERT_NE(out.AsArray(), nullptr);
    EXPECT_EQ(out.AsArray()->size(), 3u);
}

TEST_F(LuaFunctionTest, AnErrorIsLoggedWithItsTracebackAndTheNextCallRunsAgain) {
    // The counter goes up before the error is raised, so its value tells how often the function
    // really started.
    ASSERT_TRUE(s.DoString(R"(
        calls = 0
        function Update() calls = calls + 1; error('boom ' .. calls) end
    )"));
    engine::LogCapture cap;
    lua::LuaFunction update = s.GetFunction("Update");
    EXPECT_FALSE(update.Invoke());
    EXPECT_FALSE(update.Invoke());
    auto errors = cap.Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("boom 1"), std::string::npos);
    EXPECT_NE(errors[0].find("stack traceback"), std::string::npos);
    EXPECT_NE(errors[1].find("boom 2"), std::string::npos);
    EXPECT_EQ(s.GetAs<int>("calls"), 2);
    // A failed call must not leave its error value or message handler behind, or the stack would
    // grow with each failing frame.
    EXPECT_EQ(lua_gettop(s.L()), 0);
}

TEST_F(LuaFunctionTest, NonStringErrorsAreReported) {
    // f raises a table without any text, which is reported by its type. g raises one with
    // __tostring, whose result is used.
    ASSERT_TRUE(s.DoString("function f() error({}) end; function g() error(setmetatable({}, {__tostring = function() return 'custom' end})) end"));
    engine::LogCapture cap;
    EXPECT_FALSE(s.GetFunction("f").Invoke());
    EXPECT_FALSE(s.GetFunction("g").Invoke());
    EXPECT_TRUE(cap.ContainsFragment("(error object is a table value)"));
    EXPECT_TRUE(cap.ContainsFragment("custom"));
}

TEST_F(LuaFunctionTest, ServesAsAScriptFunction) {
    ASSERT_TRUE(s.DoString("got = nil; function cb(a, b) got = a .. b end"));
    // The copy is held through the general script function type, so callers need not know that it
    // is a Lua function.
    BX::ScriptFunctionRef fn = std::make_shared<lua::LuaFunction>(s.GetFunction("cb"));
    // Lua joins the string and the integer to "x1", so both arguments came through in order.
    EXPECT_TRUE(BX::CallScript(fn, "x", 1));
    EXPECT_EQ(s.GetAs<std::string>("got"), "x1");
    ASSERT_TRUE(s.DoString("function take(f) held = f end"));
    lua::LuaFunction take = s.GetFunction("take");
    // The function goes back into Lua as an argument and must arrive there as something callable.
    EXPECT_TRUE(take.Invoke(fn));
    EXPECT_TRUE(s.GetFunction("held").Invoke("a", "b"));
    EXPECT_EQ(s.GetAs<std::string>("got"), "ab");
}

TEST_F(LuaFunctionTest, HandlesArePushedIntoAnyThreadOfTheirStateAndNoOther) {
    ASSERT_TRUE(s.DoString("function cb() return 'called' end; function give(f) return f end"));
    BX::ScriptFunctionRef fn = std::make_shared<lua::LuaFunction>(s.GetFunction("cb"));
    lua::LuaTable table = s.GetTable("_G");
    struct Keeper {};
    // Both closures refer to locals of this test, so they may run only while the test body does.
    lua::ClassBuilder<Keeper>(s, "Keeper")
        .Static("Fn", [&fn] { return fn; })
        .Static("Table", [&table] { return table; });
    // Inside the coroutine the handles are pushed on another lua_State pointer than the one they
    // were made with. A refused push would show as the text 'nil' rather than stop the script.
    ASSERT_TRUE(s.DoString(R"(
        local co = coroutine.wrap(function() return Keeper.Fn(), Keeper.Table() end)
        local f, t = co()
        fromCoroutine = f and f() or 'nil'
        sameTable = rawequal(t, _G)
    )"));
    EXPECT_EQ(s.GetAs<std::string>("fromCoroutine"), "called") << "a coroutine is the same state";
    EXPECT_EQ(s.GetAs<bool>("sameTable"), true);

    lua::LuaState other;
    ASSERT_TRUE(other.DoString("function kind(v) return type(v) end"));
    lua::LuaFunction kind = other.GetFunction("kind");
    std::vector<lua::LuaTable> filler;  // the other state's registry has a value at every small reference
    // A handle stands for a number in its own state's registry. With 64 references held here,
    // pushing that number without checking its state would find a table, and kind would answer
    // "table" where "nil" is expected.
    for (int i = 0; i < 64; ++i) filler.push_back(other.GetTable("_G"));
    EXPECT_EQ(kind.InvokeR<std::string>(table), "nil") << "a handle of another state is not pushed";
    EXPECT_EQ(kind.InvokeR<std::string>(s.GetFunction("cb")), "nil");
    EXPECT_EQ(kind.InvokeR<std::string>(fn), "nil");
}

}  // namespace
