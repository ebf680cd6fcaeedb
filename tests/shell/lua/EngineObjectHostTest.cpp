// A script that keeps an engine object after native code destroyed it: every later use
// raises a Lua error that the host logs, and nothing touches freed memory (run under
// `make test-asan`).
#include <gtest/gtest.h>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Log.h"
#include "platform/lua/ClassBuilder.h"
#include "shell/lua/LuaFacade.h"
#include "tests/shell/lua/LuaHostFixture.h"

namespace {

const char* const kMain = R"(
    uses = 0
    function Update()
        if kept then uses = uses + 1; seen = kept.name .. ' ' .. kept.width end
    end
    function LateUpdate() end function FixedUpdate() end function LiteUpdate() end
    LuaBridgeUtil = {
        CallScriptMethod = function(name, texture)
            if name == 'ScreenshotHandler' then kept = texture end
        end,
    }
)";

void RegisterTexture(lua::LuaState& s) {
    lua::ClassBuilder<engine::Texture2D>(s, "Engine.Texture2D")
        .Property("name", [](engine::Texture2D& t) { return t.name(); })
        .Property("width", [](engine::Texture2D& t) { return t.width(); });
}

TEST(EngineObjectHostTest, AScriptKeepsAnEngineObjectAfterItIsDestroyed) {
    for (bool freed : {false, true}) {
        SCOPED_TRACE(freed ? "object freed" : "object destroyed, memory held");
        engine::Engine eng;
        testlua::ScriptFiles files;
        files.files["Lua/main.txt"] = kMain;
        BxLuaScriptMng::SetScriptSource(files.Source());
        BxLuaScriptMng* host = BxLuaScriptMng::Instance();
        host->AddBindings({&RegisterTexture});
        ASSERT_TRUE(testlua::RunToInitialized(eng, *host));
        host->InitializeBxLuaScriptMng();
        varnelo::Lua::LuaFacade::Init();

        auto texture = std::make_shared<engine::Texture2D>("Shot", 8, 4);
        const BX::ScriptValue args[] = {"ScreenshotHandler", BX::NativeObject::Of(texture.get())};
        varnelo::Lua::LuaFacade::CallMethod("CallScriptMethod", args);
        host->Update();
        EXPECT_EQ(host->LuaSvr()->GetAs<std::string>("seen"), "Shot 8");

        if (freed)
            texture.reset();  // the object and its memory are gone
        else
            engine::DestroyAsset(texture);  // handles turn null, the memory lives on
        engine::LogCapture cap;
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_NO_THROW(host->Update());
            eng.Step(1.0f / 30);
        }
        auto errors = cap.Errors();
        ASSERT_EQ(errors.size(), 3u) << "one error per frame";
        for (const auto& e : errors) {
            EXPECT_NE(e.find("attempt to use a destroyed Engine.Texture2D object"), std::string::npos) << e;
            EXPECT_NE(e.find("stack traceback"), std::string::npos);
        }
        EXPECT_EQ(host->LuaSvr()->GetAs<int>("uses"), 4);
        ASSERT_TRUE(host->LuaSvr()->DoString("text = tostring(kept)"));
        EXPECT_EQ(host->LuaSvr()->GetAs<std::string>("text"), "Engine.Texture2D: (destroyed)");

        // A new object may take the freed slot: the kept userdata still does not reach it.
        auto next = std::make_shared<engine::Texture2D>("Next", 2, 2);
        host->Update();
        EXPECT_EQ(host->LuaSvr()->GetAs<std::string>("seen"), "Shot 8");
        host->LuaSvr()->FullCollect();
        BxLuaScriptMng::DestroyInstance();
    }
}

}  // namespace
