// The members scripts call on the foundation, content and networking classes: every one
// is reachable, and a few calls per family do from Lua what they do natively.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/files/FileManager.h"
#include "foundation/timers/TimerManager.h"
#include "net/chat/ChatManager.h"
#include "net/chat/ChatRecords.h"
#include "content/resources/ResourceManager.h"
#include "content/templates/TemplateBatchLoader.h"
#include "content/templates/TemplateLoader.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Asset.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/lua/LuaState.h"
#include "platform/luaclasses/EngineClasses.h"
#include "shell/bind/SubsystemScriptClasses.h"
#include "tests/support/StubResourceLoader.h"

namespace fs = std::filesystem;

namespace {

// Holds an engine and a bare Lua state with the classes bound straight into it, with no script
// host. Each test runs a chunk whose asserts make DoString return false when they fail.
class ScriptMembersCoreTest : public ::testing::Test {
protected:
    // Declared before the Lua state, so it is destroyed after it: the state closes while the
    // engine is still there.
    engine::Engine eng;
    lua::LuaState lua;

    void SetUp() override {
        // The engine's own binding layers go in first, then the three subsystem lists on top of
        // them.
        for (const lua::Registration& r : lua::BindingLayerLists()) r(lua);
        for (auto list : {BX::Shell::FoundationScriptClasses(), BX::Shell::ContentScriptClasses(),
                          BX::Shell::NetworkScriptClasses()})
            for (const lua::BindEntry& e : list) e.registration(lua);
    }
};

// Text assets under their asset keys, for the folder walks and the text loads.
class TextLoader final : public bxtest::StubResourceLoader {
public:
    // Kept sorted by key, so folder walks give a.txt before b.txt, and the tests rely on that
    // order. The transparent comparator lets Load search by string_view without building a string.
    std::map<std::string, std::shared_ptr<engine::Asset>, std::less<>> assets;

    // The key must match exactly, letter case included. A missing key and an asset that the type
    // test rejects both give null.
    std::shared_ptr<engine::Asset> Load(std::string_view path, BX::Resource::AssetTypeTest type) override {
        auto it = assets.find(path);
        return it != assets.end() && type(it->second.get()) ? it->second : nullptr;
    }
    bool Exists(std::string_view path) const override { return assets.count(std::string(path)) != 0; }
    // Appends to both lists in step, so objects[i] belongs to paths[i], and leaves what they
    // already held. The paths are whole asset keys. The second and third arguments play no part in
    // this stub.
    void LoadAllInFolder(std::string_view folder, std::string_view, BX::Resource::AssetTypeTest,
                         std::vector<std::shared_ptr<engine::Asset>>& objects, std::vector<std::string>& paths) override {
        std::string prefix = "assets/bxresources/" + std::string(folder);
        for (auto& [key, asset] : assets)
            if (key.starts_with(prefix)) {
                objects.push_back(asset);
                paths.push_back(key);
            }
    }
    // Unlike LoadAllInFolder it hands out names relative to the folder: for "csv" the key
    // "assets/bxresources/csv/a.txt" becomes "a.txt".
    void ForeachAllInFolder(std::string_view folder, std::string_view,
                            const std::function<void(const std::string&)>& action) override {
        std::string prefix = "assets/bxresources/" + std::string(folder) + "/";
        for (auto& [key, asset] : assets)
            if (key.starts_with(prefix)) action(key.substr(prefix.size()));
    }
    // The key also becomes the asset's name, which the folder test reads back from Lua. Adding the
    // same key again replaces the asset.
    void Add(const std::string& key, const std::string& text) {
        assets[key] = std::make_shared<engine::TextAsset>(key, std::vector<uint8_t>(text.begin(), text.end()));
    }
};

// Every member added for the scripts, by class: a method or static of the class table.
struct MemberCase {
    // The name is evaluated as a Lua expression, so it must be the full dotted path from the
    // globals.
    const char* cls;
    std::vector<const char*> members;
};

// A new binding is covered by adding its name to the row of its class. A new class with instance
// members also needs an Instance in its table or a branch in objectOf below, or those members are
// looked up on the class table alone.
const std::vector<MemberCase> kMembers = {
    {"BXTransformExtension",
     {"SetXZ", "SetAnotherXYZ", "AddZ", "SetLocalZ", "SetLocalXZ", "AddLocalX", "AddLocalY", "AddLocalZ",
      "AddLocalXZ", "SetLocalEulerAngleX", "SetLocalEulerAngleY", "SetLocalEulerAngleXYZ", "AddLocalEulerAngleX",
      "AddLocalEulerAngleY", "AddLocalEulerAngleZ", "SetRotation", "SetLocalRotation", "SetLocalRotationIdentity",
      "SetLocalScaleX", "SetLocalScaleY", "SetLocalScaleZ", "SetLocalScaleXYZ", "SetLocalScaleAll",
      "SetLocalScaleOne", "GetPath", "SetActive", "GetActiveChildCount", "IndexInParent", "SetActiveInChildren",
      "DestroyChildren", "GetComponentInChildrenWithName", "SetParentAndAlign", "ResetTransform"}},
    {"BX.Util.Platform.PlatformUtil",
     {"AndroidCheckSystemWritePermission", "CopyFile", "CopyFileFromStreamingAssets", "UnzipFile",
      "UnzipFileFromStreamingAssets", "ZipFile", "isBogus", "OneKeyJoinQQGroup", "Share", "MakeToast",
      "iOSNativeReview", "iOSForceToSpeaker", "iOSSaveToAlbum", "InitNotifications", "RegisterNotification",
      "RegisterNotificationWithEpoch", "RegisterNotificationInSeconds", "ClearAllNotification", "NativeShareKey"}},
    {"BX.StatisticResult", {"clearValue", "shutterTime"}},
    {"BX.PerformanceManager",
     {"OnDisable", "IsBusy", "getStatisticResult", "DeviceRealQuality", "LastInputTime", "EnablePowerSaveMode"}},
    {"BX.Conf.GameConfig",
     {"ConfigFile", "ConfigPath",
      "GetConfigContent"}},
    {"BX.Yield.YieldHelper", {"WaitForEndOfFrame"}},
    {"BX.TimerManager", {"BXUpdate", "GetTimer", "timeNow", "unscaledTimeNow", "DestroyInstance"}},
    {"BXAnimatorExtension", {"GetLogicalAnimatorStateInfo", "ClearData"}},
    {"BX.PerformanceMonitor", {"DestroyInstance"}},
    {"BX.ResourceManager",
     {"Load", "Exists", "Unload", "LoadAllInFolder", "ForeachAllInFolder", "LoadEncryptBytes", "LoadEncryptText",
      "GetNoPackPath", "LoadSprite", "LoadSpriteFromSpriteAtlas", "ShrinkCache", "ClearData", "DestroyInstance"}},
    {"BX.PoolManager",
     {"OnUpdate", "InitPool", "InitPoolWithTemplate", "GetObjectFromPool", "Get", "Recycle", "ReturnObjectToPool",
      "ReturnTransformToPool", "ResizePool", "RemovePool", "ContainsPool", "ShrinkPool", "ClearData",
      "DestroyInstance"}},
    {"BX.FileManager",
     {"IsFileExist", "IsDirectoryExist", "ReadFile", "WriteFile", "WriteFileByte", "DeleteFile", "MoveFile",
      "CreateDirectory", "DeleteDirectory", "ClearDirectory", "GetFileMD5", "GetFileSize", "EraseExtension",
      "GetExtension", "GetNameWithoutExtension", "GetStreamingPath", "GetABStreamingPath", "GetABPersistentPath",
      "GetCachePath", "GetDownloadPath", "GetLogPath", "ClearPersistentData", "ClearTemporaryCache", "ForeachFile"}},
    {"BX.NetworkManager",
     {"DestroyInstance", "Md5Sum", "LuaGet", "LuaGetTexture", "LuaGetFile", "LuaPost", "LuaPostWithString",
      "LuaPostBody", "UploadContent", "LuaUploadImage"}},
    {"BX.BXResourcePath", {"LoadAssetPath", "GetAssetPath"}},
    {"BX.Util.HashUtil", {"Get", "ToHexString", "GetFileHash", "GetFileHashFast"}},
    {"BX.Util.NetworkUtil", {"EscapeDataString", "ConcatFormFields", "SerializeSimpleForm", "SerializeFormSections"}},
    {"BX.Util.VFS", {"Load", "Get", "GetNames", "GetIndex"}},
    {"BX.Template.TemplateBatchLoader", {"GenerateAll", "RecycleGo", "CleanChild"}},
    {"BX.Template.TemplateLoader", {"LoadTemplate"}},
    {"BX.Chat.ChatManager",
     {"GetInstance", "SetReceiveMsgFriendCallBack", "SendMessageToFriend", "ChangeLeagueRoom"}},
    {"BX.Chat.MessageInfo", {"getSenderInfo", "getChannelId", "getMessageType", "getData", "getTextMessage"}},
    {"BX.Network.SkynetClientManager",
     {"BXUpdate", "OnApplicationPause", "OnDestroy", "OnApplicationQuit", "OnTcpConnect", "OnTcpReConnect",
      "OnDisconnect", "OnTcpDisconnect", "OnKcpDisconnect"}},
    {"QDSDKManager",
     {"SubmitServerAndRole", "Purchase", "exitGame", "HasPermissionWriteStorage", "IsRotationLocked",
      "DisplayUserService", "OnDeviceOrientationChange", "RemoveDeviceOrientationObserver",
      "RegisterDeviceOrientationHandler", "InitShare", "ShowPlatformList", "SetQDInitSDKSuccessCallback",
      "SetQDKInitSDKFailedCallback", "SetQDPurchaseSuccessCallback", "SetQDPurchaseFailedCallback",
      "SetOnQDSDKShareSuccess", "SetOnQDSDKShareFailed", "SetOnBackKeyDownCallback"}},
    {"OpenADManager",
     {"SetAdLoadErrorCallback", "SetAdVideoCachedCallback", "SetAdVideoBarClickCallback",
      "SetAdVideoCompleteCallback", "SetAdVideoErrorCallback", "SetAdRewardVerifyCallback",
      "SetAdSkippedVideoCallback"}},
};

// Instance members are read from an object of the class (its singleton, or one made for
// the check), statics from the class table.
TEST_F(ScriptMembersCoreTest, EveryAddedMemberIsReachable) {
    // The two template classes are components, so they need a scene object to live on and are
    // passed to Lua as globals for objectOf to return.
    auto* host = engine::SceneObject::Create("Host");
    ASSERT_TRUE(lua.Set("batch", host->AddComponent<BX::Template::TemplateBatchLoader>()));
    ASSERT_TRUE(lua.Set("placeholder", host->AddComponent<BX::Template::TemplateLoader>()));
    // The class table is asked first, and an object is fetched only when the member is not there.
    // The comparison is with nil, so a member whose value is false, such as a switched-off flag,
    // still counts as reachable. Without an Instance, objectOf returns the class table again and
    // the check fails as it should.
    ASSERT_TRUE(lua.DoString(R"(
        function reachable(name, member)
            local cls = load("return " .. name)()
            return cls[member] ~= nil or objectOf(name)[member] ~= nil
        end
        function objectOf(name)
            if name == "BX.Util.VFS" then return BX.Util.VFS() end
            if name == "BX.Template.TemplateBatchLoader" then return batch end
            if name == "BX.Template.TemplateLoader" then return placeholder end
            if name == "BX.Chat.MessageInfo" then return BX.Chat.MessageInfo() end
            if name == "BX.StatisticResult" then return BX.StatisticResult() end
            local cls = load("return " .. name)()
            return cls.Instance or cls
        end
    )"));
    for (const MemberCase& c : kMembers)
        for (const char* m : c.members) {
            std::string path = std::string(c.cls) + "." + m;
            // Each member gets its own chunk and a non-fatal check, so one run lists all the
            // missing members by path instead of stopping at the first.
            EXPECT_TRUE(lua.DoString("assert(reachable('" + std::string(c.cls) + "', '" + m + "'))")) << path;
        }
    engine::Destroy(host);
}

TEST_F(ScriptMembersCoreTest, ResourceManagerFillsTheScriptsListsAndHandsBytesAsArrays) {
    TextLoader loader;
    loader.Add("assets/bxresources/csv/a.txt", "A");
    loader.Add("assets/bxresources/csv/b.txt", "BC");
    BX::ResourceManager* rm = BX::ResourceManager::Instance();
    // The manager is a singleton and keeps a pointer to this local loader, so it must be taken out
    // again before the test returns.
    rm->SetLoader(&loader);
    // The first list starts with "kept" and ends with three entries, which shows that results are
    // appended and the script's table is not replaced. The key list is optional, but leaving out
    // the object list raises an error that names the method. Bytes arrive as a table of numbers,
    // 66 and 67 for "BC", and a missing asset as nil.
    ASSERT_TRUE(lua.DoString(R"(
        local rm = BX.ResourceManager.Instance
        assert(rm.IsReady == true)
        local objects, keys = {"kept"}, {}
        rm:LoadAllInFolder("csv", "", false, objects)
        assert(#objects == 3 and objects[1] == "kept" and objects[2].name == "assets/bxresources/csv/a.txt")
        objects = {}
        rm:LoadAllInFolder("csv", "", false, objects, keys)
        assert(#objects == 2 and keys[2] == "assets/bxresources/csv/b.txt", tostring(keys[2]))
        local walked = {}
        rm:ForeachAllInFolder("csv", "", function(p) walked[#walked + 1] = p end)
        assert(#walked == 2 and walked[1] == "a.txt", tostring(walked[1]))
        local bytes = rm:LoadEncryptBytes("CSV/b.txt")
        assert(type(bytes) == "table" and #bytes == 2 and bytes[1] == 66 and bytes[2] == 67)
        assert(rm:LoadEncryptText("CSV/b.txt") == "BC")
        assert(rm:LoadEncryptBytes("CSV/none.txt") == nil)
        assert(rm:GetNoPackPath("none") == nil)
        local ok, err = pcall(rm.LoadAllInFolder, rm, "csv", "", false)
        assert(not ok and tostring(err):find("LoadAllInFolder"), tostring(err))
        rm.EnableLoad = false
    )"));
    // Read natively to show that the assignment from Lua reached the manager's own field and did
    // not just land in a script table.
    EXPECT_FALSE(rm->EnableLoad);
    rm->SetLoader(nullptr);
}

TEST_F(ScriptMembersCoreTest, FileManagerWritesWhatItReadsAndHashesAgree) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    fs::path dir = fs::temp_directory_path() / ("bxmembers-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ASSERT_TRUE(lua.Set("dir", dir.string()));
    engine::LogCapture log;
    // "hello" comes back as five numbers, the first 104 for "h", and the range form writes three
    // of them to the second file. Writing nil returns false and leaves that file there, so the
    // walk still finds two. The hash must agree for the string, for the byte table and for the
    // file on disk. ToHexString gives two lower-case digits a byte, so 0 and 255 become "00ff".
    ASSERT_TRUE(lua.DoString(R"(
        local f = BX.FileManager.Instance
        local a, b = dir .. "/a.bin", dir .. "/b.bin"
        assert(f:WriteFile(a, "hello"))
        local bytes = f:ReadFile(a)
        assert(#bytes == 5 and bytes[1] == 104)
        assert(f:WriteFile(b, bytes, 1, 3))              -- the range form
        assert(f:GetFileSize(b) == 3)
        assert(f:WriteFile(b, nil) == false)             -- no data
        assert(f:GetExtension("x/y.txt") == ".txt" and f:EraseExtension(nil) == nil)
        local seen = {}
        f:ForeachFile(dir, function(p) seen[#seen + 1] = p end, "*.bin", true)
        assert(#seen == 2)
        local H = BX.Util.HashUtil
        assert(H.Get("hello") == H.Get(bytes) and H.Get("hello") == f:GetFileMD5(a))
        assert(H.ToHexString({0, 255}) == "00ff" and H.ToHexString(nil) == "")
        assert(BX.NetworkManager.Md5Sum("hello") == H.Get("hello"))
        assert(f:DeleteFile(a) and not f:IsFileExist(a))
    )"));
    fs::remove_all(dir);
}

TEST_F(ScriptMembersCoreTest, FormEncodersTakeTheScriptsTables) {
    // A Lua table has no order of its own, so the expected text holds only if the fields are put
    // out by key, a before b. A space becomes %20, not a plus sign. A section name with a double
    // quote in it is refused, and the script gets nil instead of a body.
    ASSERT_TRUE(lua.DoString(R"(
        local U = BX.Util.NetworkUtil
        assert(U.ConcatFormFields({b = "2", a = "x y"}) == "a=x%20y&b=2", U.ConcatFormFields({b = "2", a = "x y"}))
        assert(U.boundary == "----WebKitFormBoundaryW49oa00LU29E4c5U")
        local body = U.SerializeFormSections({{sectionName = "f", sectionData = "v"}})
        assert(type(body) == "table" and #body > 0)
        assert(U.SerializeFormSections({{sectionName = "bad\"name", sectionData = "v"}}) == nil)
    )"));
}

TEST_F(ScriptMembersCoreTest, FoundationHelpersAnswerAsNatively) {
    auto* root = engine::SceneObject::Create("R");
    auto* a = engine::SceneObject::Create("A");
    auto* b = engine::SceneObject::Create("B");
    a->transform().SetParent(&root->transform());
    b->transform().SetParent(&a->transform());
    // The only component the test adds, and it sits two levels below the root. The search by name
    // from the top therefore has to go deeper than the direct children to find it.
    auto* animator = b->AddComponent<engine::Animator>();
    ASSERT_TRUE(lua.Set("node", &b->transform()));
    ASSERT_TRUE(lua.Set("top", &root->transform()));
    ASSERT_TRUE(lua.Set("animator", animator));
    // The path starts with a slash and includes the root, giving "/R/A/B". Setting one scale axis
    // must leave the others alone, so x becomes 3 while y stays 1. The search by name returns the
    // component and not its node, and nil when no child has the name.
    EXPECT_TRUE(lua.DoString(R"(
        local E = BXTransformExtension
        assert(E.GetPath(node) == "/R/A/B", E.GetPath(node))
        E.SetLocalScaleX(node, 3)
        assert(node.localScale.x == 3 and node.localScale.y == 1)
        assert(E.GetComponentInChildrenWithName(top, "B", true) == animator)
        assert(E.GetComponentInChildrenWithName(top, "none", true) == nil)
        local r = BX.StatisticResult()
        r.avgFPS = 30
        r:clearValue()
        assert(r.avgFPS == 0)
        assert(BX.Conf.GameConfig.ConfigFile == "Configuration.json")
        assert(BX.Yield.YieldHelper.WaitForEndOfFrame ~= nil)
        assert(BX.PerformanceManager.Instance.EnablePowerSaveMode == false)
    )"));
    engine::Destroy(root);
}

// A timer's data goes back to the script's callback; GetTimer reads the record.
TEST_F(ScriptMembersCoreTest, TimersHandTheScriptsDataBack) {
    // TriggerNow fires the loop timer without waiting for its 0.5 s, so "payload" is first in the
    // list. The second timer has no data and its callback gets nil; tostring is needed there
    // because storing nil would not lengthen the list. It has no delay, so one BXUpdate fires it,
    // and the count of 2 shows that the loop timer did not fire in that update too.
    EXPECT_TRUE(lua.DoString(R"(
        local tm = BX.TimerManager.Instance
        got = {}
        local id = tm:AddLoopTimer(0.5, function(d) got[#got + 1] = d end, "payload")
        local t = tm:GetTimer(id)
        assert(t.id == id and t.loop == true and t.loopGap == 0.5)
        assert(tm:GetTimer(-5) == nil)
        tm:TriggerNow(id)
        assert(got[1] == "payload")
        tm:AddTimer(0, function(d) got[#got + 1] = tostring(d) end)
        tm:BXUpdate()
        assert(#got == 2 and got[2] == "nil", tostring(got[2]))
        tm:RemoveTimer(id)
    )"));
    // The timer manager is a singleton and its callbacks are functions of this fixture's Lua
    // state, so none may stay behind when the state closes.
    BX::TimerManager::Instance()->Clear();
}

// The chat records as the receive functions get them: every field readable and
// writable, the getters answering the fields; the callback fields are the setters'.
TEST_F(ScriptMembersCoreTest, ChatRecordsAndCallbackFieldsReadAndWriteFromScripts) {
    // Filled natively and handed to the script by pointer, so the script reads these values and
    // its own writes land in this same object.
    BX::Chat::MessageInfo info;
    info.mSenderInfo.UserName = "ann";
    info.mSenderInfo.CountryId = "fr";
    info.ChannelId = "c1";
    info.Date = 7;
    info.TextMessage = "hi";
    lua::LuaFunction got;
    // Only defines the global function; the asserts in it run when it is called below. Fields the
    // test did not set are covered too: Avatar reads as nil and the message type as 0. The friend
    // callback goes in through its setter and is read back as a field, while the login callback is
    // assigned to its field directly.
    ASSERT_TRUE(lua.DoString(R"(
        function check(m)
            local who = m:getSenderInfo()
            assert(who.UserName == "ann" and who.CountryId == "fr" and who.Avatar == nil)
            assert(m.mSenderInfo.UserName == "ann")
            assert(m:getChannelId() == "c1" and m:getData() == 7 and m:getTextMessage() == "hi")
            assert(m:getMessageType() == 0)
            m.ExtraData = "x"
            local t = BX.Chat.ChannelTarget("client", "server")
            assert(t.client_group_id == "client" and t.server_group_id == "server")
            local chat = BX.Chat.ChatManager.GetInstance()
            assert(chat == BX.Chat.ChatManager.Instance)
            local f = function() end
            chat:SetReceiveMsgFriendCallBack(f)
            assert(chat.mReceiveMsgFriendCallBack == f)
            chat.mLoginCallBack = f
            return true
        end
    )"));
    // A failed assert in the function leaves no result, and value_or(false) turns that into a
    // failed check.
    ASSERT_TRUE(lua.GetFunction("check").InvokeR<bool>(&info).value_or(false));
    // ExtraData was empty before the call, so this value can only come from the script's
    // assignment.
    EXPECT_EQ(info.ExtraData, std::optional<std::string>("x"));
    EXPECT_TRUE(BX::Chat::ChatManager::Instance()->mLoginCallBack != nullptr);
    // Both callbacks are Lua functions of this fixture held by the chat singleton. They are
    // dropped here, while the state is still open, so that the singleton does not keep references
    // into a closed one.
    BX::Chat::ChatManager::Instance()->mLoginCallBack = nullptr;
    BX::Chat::ChatManager::Instance()->mReceiveMsgFriendCallBack = nullptr;
}

}  // namespace
