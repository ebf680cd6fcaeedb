// Content delivery's classes as scripts see them (its entries of BindCustom's list).
#include <string>

#include "content/files/FileManager.h"
#include "content/files/HashUtil.h"
#include "content/http/NetworkUtil.h"
#include "content/packed/VFS.h"
#include "content/pools/PoolManager.h"
#include "content/resources/BXSpritesInfo.h"
#include "content/resources/ResourceManager.h"
#include "content/scripthttp/NetworkManager.h"
#include "content/templates/TemplateBatchLoader.h"
#include "content/templates/TemplateLoader.h"
#include "platform/lua/ClassBuilder.h"
#include "shell/bind/SubsystemScriptClasses.h"

namespace BX::Shell {
namespace {

using lua::ClassBuilder;
using lua::LuaState;

void RegisterNetworkManager(LuaState& s) {
    ClassBuilder<NetworkManager>(s, "BX.NetworkManager")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return NetworkManager::Instance(); })
        .Method("LuaGet", &NetworkManager::LuaGet)
        .Method("LuaGetTexture", &NetworkManager::LuaGetTexture);
}

void RegisterFileManager(LuaState& s) {
    ClassBuilder<FileManager>(s, "BX.FileManager")
        .LongLived()
        .StaticProperty("Instance", [] { return FileManager::Instance(); })
        .Method("IsFileExist", &FileManager::IsFileExist)
        .Method("IsDirectoryExist", &FileManager::IsDirectoryExist)
        .Method("WriteFile", [](FileManager& f, const std::string& path, const std::string& data) { return f.WriteFile(path, data); })
        .Method("GetFileMD5", &FileManager::GetFileMD5);
}

void RegisterPoolManager(LuaState& s) {
    ClassBuilder<PoolManager>(s, "BX.PoolManager")
        .LongLived()
        .StaticProperty("Instance", [] { return PoolManager::Instance(); })
        .Method("GetObjectFromPool", [](PoolManager& p, const std::string& path) { return p.Get(path); })
        .Method("GetObjectFromPool",
                [](PoolManager& p, const std::string& path, int size, int inflate, int recycle) {
                    return p.GetObjectFromPool(path, size, static_cast<Pool::PoolInflateType>(inflate),
                                               static_cast<Pool::PoolRecycleType>(recycle));
                })
        .Method("ReturnObjectToPool", &PoolManager::ReturnObjectToPool)
        .Method("ReturnTransformToPool", &PoolManager::ReturnTransformToPool)
        .Method("ShrinkPool", &PoolManager::ShrinkPool);
    lua::EnumBuilder(s, "BX.PoolInflateType").Value("INCREMENT", 1).Value("DOUBLE", 2);
    lua::EnumBuilder(s, "BX.PoolRecycleType").Value("ACTIVE", 1).Value("VISIABLE", 2);
}

void RegisterResourceManager(LuaState& s) {
    using R = ResourceManager;
    ClassBuilder<R>(s, "BX.ResourceManager")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return R::Instance(); })
        .Method("Load", [](R& r, const std::string& path, bool cache) { return r.Load(path, cache); })
        .Method("Exists", [](R& r, const std::string& path) { return r.Exists(path); })
        .Method("Unload", [](R& r, const std::string& path) { r.Unload(path); })
        .Method("LoadEncryptText", [](R& r, const std::string& path) { return r.LoadEncryptText(path); })
        .Method("LoadSprite", [](R& r, const std::string& sheet, const std::string& sprite, bool cache) {
            return r.LoadSprite(sheet, sprite, cache);
        });
}

void RegisterResourcePath(LuaState& s) {
    ClassBuilder<BXResourcePath>(s, "BX.BXResourcePath")
        .LongLived()
        .StaticProperty("Instance", [] { return BXResourcePath::Instance(); })
        .Method("GetAssetPath", [](BXResourcePath& p, const std::string& name) { return p.GetAssetPath(name); });
}

void RegisterHashUtil(LuaState& s) {
    ClassBuilder<Util::HashUtil>(s, "BX.Util.HashUtil")
        .Static("Get", [](const std::string& text) { return Util::HashUtil::Get(std::string_view(text)); })
        .Static("GetFileHash", &Util::HashUtil::GetFileHash);
}

void RegisterNetworkUtil(LuaState& s) {
    ClassBuilder<Util::NetworkUtil>(s, "BX.Util.NetworkUtil")
        .Static("EscapeDataString", [](const std::string& d) { return Util::NetworkUtil::EscapeDataString(d); });
}

void RegisterVFS(LuaState& s) {
    ClassBuilder<Util::VFS>(s, "BX.Util.VFS")
        .Method("GetIndex", [](Util::VFS& v, const std::string& name) { return v.GetIndex(name); })
        .Property("Path", &Util::VFS::Path);
}

void RegisterTemplateBatchLoader(LuaState& s) {
    using L = Template::TemplateBatchLoader;
    ClassBuilder<L>(s, "BX.Template.TemplateBatchLoader")
        .Base<engine::Component>()
        .Method("GenerateAll", &L::GenerateAll)
        .Method("RecycleGo", &L::RecycleGo);
}

void RegisterTemplateLoader(LuaState& s) {
    using L = Template::TemplateLoader;
    ClassBuilder<L>(s, "BX.Template.TemplateLoader")
        .Base<engine::Component>()
        .Method("LoadTemplate", &L::LoadTemplate)
        .Property("TemplateAssetPath", &L::TemplateAssetPath);
}

}  // namespace

std::vector<BindEntry> ContentScriptClasses() {
    return {
        {"BX.NetworkManager", RegisterNetworkManager},
        {"BX.FileManager", RegisterFileManager},
        {"BX.PoolManager", RegisterPoolManager},
        {"BX.ResourceManager", RegisterResourceManager},
        {"BX.BXResourcePath", RegisterResourcePath},
        {"BX.Util.HashUtil", RegisterHashUtil},
        {"BX.Util.NetworkUtil", RegisterNetworkUtil},
        {"BX.Util.VFS", RegisterVFS},
        {"BX.Template.TemplateBatchLoader", RegisterTemplateBatchLoader},
        {"BX.Template.TemplateLoader", RegisterTemplateLoader},
    };
}

}  // namespace BX::Shell
