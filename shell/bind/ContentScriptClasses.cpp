// Content delivery's classes as scripts see them (its entries of BindCustom's list).
#include <algorithm>
#include <memory>
#include <span>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

#include <lua.hpp>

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
using Bytes = std::vector<uint8_t>;

// A byte argument: a string (its bytes) or an array of integers 0..255; nullopt for nil
// or anything else, which the operations answer as "no data".
std::optional<Bytes> BytesOf(const BX::ScriptValue& v) {
    // The length comes from the string itself, so zero bytes inside it are kept. An empty string
    // gives an empty list, which callers can tell from nullopt.
    if (const std::string* s = v.AsString()) return Bytes(s->begin(), s->end());
    const BX::ScriptArray* a = v.AsArray();
    if (!a) return std::nullopt;
    Bytes out;
    out.reserve(a->size());
    for (const BX::ScriptValue& e : *a) {
        const int64_t* i = e.AsInt();
        // One bad element refuses the whole array: {72, 300} gives nullopt, not the single byte
        // 72. The range test has to come before the cast, which would quietly turn 300 into 44.
        if (!i || *i < 0 || *i > 255) return std::nullopt;
        out.push_back(static_cast<uint8_t>(*i));
    }
    return out;
}

// Appends the values to the end of a script's list (the out-parameter forms).
template <class T>
void AppendTo(const lua::LuaTable& list, const std::vector<T>& values) {
    // Lua does not grow its stack by itself for C code, so room is reserved first: the list and
    // one value at a time, with one slot to spare.
    lua_State* L = list.state();
    if (!L || !lua_checkstack(L, 3)) return;
    list.Push(L);
    // Whatever Push left on the stack has to come off again before leaving, or the caller's stack
    // would be one value deeper.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    // New values follow the present ones: with two entries in the list, three values land at 3, 4
    // and 5. A list with holes has no single well-defined length in Lua, so scripts should pass
    // one without gaps.
    auto n = static_cast<lua_Integer>(lua_rawlen(L, -1));
    for (const T& v : values) {
        lua::Stack<T>::Push(L, v);
        // After the push the list sits at -2. lua_rawseti takes the value off again, so the depth
        // is the same on each round, and being raw it runs no metamethods.
        lua_rawseti(L, -2, ++n);
    }
    lua_pop(L, 1);
}

// A script's table of form fields (text keys and values), sorted by key so that a form
// does not depend on the table's walk order; other entries are skipped.
FormFields FieldsOf(const lua::LuaTable& table) {
    FormFields out;
    lua_State* L = table.state();
    // The walk holds three values at once, the table, the key and its value; the fourth slot is
    // spare.
    if (!L || !lua_checkstack(L, 4)) return out;
    table.Push(L);
    if (lua_istable(L, -1)) {
        // A nil key asks lua_next for the first entry.
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            // The types are tested before lua_tolstring because that call turns a number into a
            // string in place, and a key changed this way would confuse the next lua_next. It also
            // means numeric values are skipped: {id=5} yields no field, {id="5"} yields one.
            if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TSTRING) {
                size_t kn = 0, vn = 0;
                // Taken with their lengths, so text with zero bytes inside comes through whole.
                // The pointers belong to Lua and are copied before the value is popped.
                const char* k = lua_tolstring(L, -2, &kn);
                const char* v = lua_tolstring(L, -1, &vn);
                out.emplace_back(std::string(k, kn), std::string(v, vn));
            }
            // Drops the value and leaves the key, from which lua_next finds the following entry.
            lua_pop(L, 1);
        }
    }
    // lua_next has already taken the last key off when it answers 0, so just the pushed table, or
    // whatever stood in its place, remains to be popped.
    lua_pop(L, 1);
    // A Lua table holds a key once, so the keys alone settle the order: {b="2", a="1"} becomes
    // a=1, b=2 on every run.
    std::sort(out.begin(), out.end());
    return out;
}

// A script function as a text action; none for an empty handle.
std::function<void(const std::string&)> TextAction(const lua::LuaFunction& f) {
    // An empty std::function lets the receiver test for "no action"; a wrapper around an empty
    // handle would look like a real one.
    if (!f.IsValid()) return {};
    // The handle is captured by value, so the action can be kept after the script call that passed
    // it has returned.
    return [f](const std::string& text) { f.Invoke(text); };
}

// Form posts take a table of text fields; bodies and byte arguments are strings or byte
// arrays.
void RegisterNetworkManager(LuaState& s) {
    using N = NetworkManager;
    // Functions whose arguments need no reshaping are bound directly; the posts and the image
    // upload go through lambdas that turn tables, script values and shared textures into what the
    // manager takes. Callbacks arrive by value and are moved on.
    ClassBuilder<N>(s, "BX.NetworkManager")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return N::Instance(); })
        .Static("DestroyInstance", [] { N::DestroyInstance(); })
        .Static("Md5Sum", &N::Md5Sum)
        .Method("LuaGet", &N::LuaGet)
        .Method("LuaGetTexture", &N::LuaGetTexture)
        .Method("LuaGetFile", &N::LuaGetFile)
        .Method("LuaPost",
                [](N& n, const std::string& url, const lua::LuaTable& fields, bool inQueue, BX::ScriptFunctionRef cb) {
                    // FieldsOf drops entries that are not text, so a script has to turn numbers
                    // into strings before posting them.
                    n.LuaPost(url, FieldsOf(fields), inQueue, std::move(cb));
                })
        .Method("LuaPostWithString",
                [](N& n, const std::string& url, const lua::LuaTable& fields, bool inQueue, BX::ScriptFunctionRef cb) {
                    // Takes the same table of fields as LuaPost and converts it the same way,
                    // although its name speaks of a string.
                    n.LuaPostWithString(url, FieldsOf(fields), inQueue, std::move(cb));
                })
        .Method("LuaPostBody",
                [](N& n, const std::string& url, const BX::ScriptValue& body, bool inQueue, BX::ScriptFunctionRef cb) {
                    // A body that is nil or not readable as bytes is passed on as an empty one, so
                    // the script gets no error for it here.
                    n.LuaPostBody(url, BytesOf(body).value_or(Bytes{}), inQueue, std::move(cb));
                })
        .Method("UploadContent", &N::UploadContent)
        .Method("LuaUploadImage",
                [](N& n, const std::string& url, const std::string& appid, const std::string& serverid,
                   const std::shared_ptr<engine::Texture2D>& tex, bool inQueue, BX::ScriptFunctionRef ok,
                   BX::ScriptFunctionRef err) {
                    // The manager receives a bare pointer; the lambda's argument holds a share of
                    // the texture until the call returns.
                    n.LuaUploadImage(url, appid, serverid, tex.get(), inQueue, std::move(ok), std::move(err));
                });
}

// Byte arguments are strings or arrays of integers; byte results are arrays. Two
// arguments to WriteFile take the byte form, four the range form.
void RegisterFileManager(LuaState& s) {
    using F = FileManager;
    // Scripts can use the shared Instance or construct a manager of their own. EraseExtension,
    // GetExtension and GetNameWithoutExtension ignore the object they are called on: they are
    // static in C++ but registered as methods, so scripts call them like the rest. Names
    // registered twice, such as GetCachePath with and without a name, are told apart by their
    // arguments.
    ClassBuilder<F>(s, "BX.FileManager")
        .LongLived()
        .Constructor<>()
        .StaticProperty("Instance", [] { return F::Instance(); })
        .Method("IsFileExist", &F::IsFileExist)
        .Method("IsDirectoryExist", &F::IsDirectoryExist)
        .Method("ReadFile", [](F& f, const std::string& path) { return f.ReadFile(path); })
        .Method("WriteFile",
                [](F& f, const std::string& path, const BX::ScriptValue& data) {
                    // A null pointer says "no data" and a pointer to an empty list says "zero
                    // bytes": WriteFile(path, nil) passes the first, WriteFile(path, "") the
                    // second. The optional owns the bytes, so it has to stay in scope until the
                    // call is done.
                    std::optional<Bytes> b = BytesOf(data);
                    return f.WriteFile(path, b ? &*b : nullptr);
                })
        .Method("WriteFile",
                [](F& f, const std::string& path, const BX::ScriptValue& data, int offset, int length) {
                    // The whole argument is converted even when the range covers a small part of
                    // it; offset and length count bytes of the converted data.
                    std::optional<Bytes> b = BytesOf(data);
                    return f.WriteFile(path, b ? &*b : nullptr, offset, length);
                })
        .Method("WriteFileByte",
                [](F& f, const std::string& path, const BX::ScriptValue& data) {
                    // Follows the same rule as WriteFile: null for unreadable data, a list that
                    // may be empty otherwise.
                    std::optional<Bytes> b = BytesOf(data);
                    return f.WriteFileByte(path, b ? &*b : nullptr);
                })
        .Method("DeleteFile", &F::DeleteFile)
        .Method("MoveFile", &F::MoveFile)
        .Method("CreateDirectory", &F::CreateDirectory)
        .Method("DeleteDirectory", &F::DeleteDirectory)
        .Method("ClearDirectory", [](F& f, const std::string& dir, bool sub) { return f.ClearDirectory(dir, sub); })
        .Method("ClearDirectory",
                [](F& f, const std::string& dir, const std::optional<std::vector<std::string>>& exts,
                   const std::optional<std::vector<std::string>>& folders) {
                    // An absent list becomes a null pointer, which differs from an empty list.
                    // Both pointers lead into the lambda's arguments and hold for this call.
                    return f.ClearDirectory(dir, exts ? &*exts : nullptr, folders ? &*folders : nullptr);
                })
        .Method("GetFileMD5", &F::GetFileMD5)
        .Method("GetFileSize", &F::GetFileSize)
        .Method("EraseExtension",
                [](F&, const std::optional<std::string>& name) { return F::EraseExtension(name); })
        .Method("GetExtension", [](F&, const std::string& name) { return F::GetExtension(name); })
        .Method("GetNameWithoutExtension", [](F&, const std::string& path) { return F::GetNameWithoutExtension(path); })
        .Method("GetStreamingPath", &F::GetStreamingPath)
        .Method("GetABStreamingPath", [](F& f) { return f.GetABStreamingPath(); })
        .Method("GetABStreamingPath", [](F& f, const std::string& n) { return f.GetABStreamingPath(n); })
        .Method("GetABPersistentPath", &F::GetABPersistentPath)
        .Method("GetCachePath", [](F& f) { return f.GetCachePath(); })
        .Method("GetCachePath", [](F& f, const std::string& n) { return f.GetCachePath(n); })
        .Method("GetDownloadPath", [](F& f) { return f.GetDownloadPath(); })
        .Method("GetDownloadPath", [](F& f, const std::string& n) { return f.GetDownloadPath(n); })
        .Method("GetLogPath", [](F& f) { return f.GetLogPath(); })
        .Method("GetLogPath", [](F& f, const std::string& n) { return f.GetLogPath(n); })
        .Method("ClearPersistentData", &F::ClearPersistentData)
        .Method("ClearTemporaryCache", &F::ClearTemporaryCache)
        .Method("ForeachFile",
                [](F& f, const std::string& dir, const lua::LuaFunction& action, const std::string& pattern, bool top) {
                    // The script function is called with one text argument, and whatever it
                    // returns is dropped, so it cannot end the walk by returning a value.
                    f.ForeachFile(dir, TextAction(action), pattern, top);
                });
}

// Enumerations cross as integers; InitPool and InitPoolWithTemplate answer whether the
// pool is there (the pool itself is not a script class).
void RegisterPoolManager(LuaState& s) {
    using P = PoolManager;
    // Turns a script's integer into the enumeration without checking it, so scripts should pass
    // the values registered at the end of this function. The lambdas below capture both helpers by
    // value, because they run after this function and its locals are gone.
    auto inflate = [](int v) { return static_cast<Pool::PoolInflateType>(v); };
    auto recycle = [](int v) { return static_cast<Pool::PoolRecycleType>(v); };
    ClassBuilder<P>(s, "BX.PoolManager")
        .LongLived()
        .StaticProperty("Instance", [] { return P::Instance(); })
        .Property("AutoShrinkPool", [](P& p) { return p.AutoShrinkPool(); }, [](P& p, bool on) { p.SetAutoShrinkPool(on); })
        .Method("OnUpdate", &P::OnUpdate)
        .Method("InitPool",
                [=](P& p, const std::string& path, int size, bool sync, int inf, int rec) {
                    // Reduces the pool pointer to true or false, since scripts have no class to
                    // hold a pool with.
                    return p.InitPool(path, size, sync, inflate(inf), recycle(rec)) != nullptr;
                })
        .Method("InitPoolWithTemplate",
                [=](P& p, const std::string& key, engine::SceneObject* tmpl, int size, bool sync, int inf, int rec) {
                    // The pool is named by a key the script chooses, with an object of the
                    // script's as template, where InitPool goes by a path.
                    return p.InitPoolWithTemplate(key, tmpl, size, sync, inflate(inf), recycle(rec)) != nullptr;
                })
        .Method("GetObjectFromPool", [](P& p, const std::string& path) { return p.Get(path); })
        .Method("GetObjectFromPool",
                [=](P& p, const std::string& path, int size, int inf, int rec) {
                    // Reached when a script also gives a size and the two modes; with a path
                    // alone, GetObjectFromPool is the same as Get.
                    return p.GetObjectFromPool(path, size, inflate(inf), recycle(rec));
                })
        .Method("Get", &P::Get)
        .Method("Recycle", &P::Recycle)
        .Method("ReturnObjectToPool", &P::ReturnObjectToPool)
        .Method("ReturnTransformToPool", &P::ReturnTransformToPool)
        .Method("ResizePool", &P::ResizePool)
        .Method("RemovePool", &P::RemovePool)
        .Method("ContainsPool", &P::ContainsPool)
        .Method("ShrinkPool", &P::ShrinkPool)
        .Method("ClearData", &P::ClearData)
        .Static("DestroyInstance", [] { P::DestroyInstance(); });
    // These give scripts names for the integers the pool calls take: BX.PoolInflateType.DOUBLE is
    // 2, which the inflate helper above turns back into the enumeration. The numbers have to agree
    // with the C++ enumerations.
    lua::EnumBuilder(s, "BX.PoolInflateType").Value("INCREMENT", 1).Value("DOUBLE", 2);
    // Scripts look a value up by its exact spelling, VISIABLE included, so changing a name here
    // breaks those that use it.
    lua::EnumBuilder(s, "BX.PoolRecycleType").Value("ACTIVE", 1).Value("VISIABLE", 2);
}

// Load takes two arguments (any asset); LoadAllInFolder four (no key list) or five
// (appends the keys too); the lists are the script's own, appended to.
void RegisterResourceManager(LuaState& s) {
    using R = ResourceManager;
    using Assets = std::vector<std::shared_ptr<engine::Asset>>;
    // Many entries are lambdas that fix one argument list for scripts, so a change to a C++
    // signature shows up here when compiling and need not reach the scripts. IsReady has a getter
    // alone, so scripts can read but not assign it, while EnableLoad is bound as the member
    // itself.
    ClassBuilder<R>(s, "BX.ResourceManager")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return R::Instance(); })
        .Property("IsReady", [](R& r) { return r.IsReady(); })
        .Property("EnableLoad", &R::EnableLoad)
        .Method("Load", [](R& r, const std::string& path, bool cache) { return r.Load(path, cache); })
        .Method("Exists", [](R& r, const std::string& path) { return r.Exists(path); })
        .Method("Unload", [](R& r, const std::string& path) { r.Unload(path); })
        .Method("LoadAllInFolder",
                [](R& r, const std::string& folder, const std::string& ext, bool cache, const lua::LuaTable& objects) {
                    // Results are gathered in a C++ list first and copied to the script's table
                    // after the load has returned, so the table is not touched while loading runs.
                    // IsAssetOf<engine::Asset> serves as the filter for the general asset type.
                    Assets found;
                    r.LoadAllInFolder(folder, ext, cache, &Resource::IsAssetOf<engine::Asset>, found);
                    AppendTo(objects, found);
                })
        .Method("LoadAllInFolder",
                [](R& r, const std::string& folder, const std::string& ext, bool cache, const lua::LuaTable& objects,
                   const lua::LuaTable& paths) {
                    Assets found;
                    std::vector<std::string> keys;
                    // The extra pointer asks for the keys as well. Objects and keys are then
                    // appended to two separate tables, each after its own last entry, so the two
                    // match by index just when the script passes tables of equal length.
                    r.LoadAllInFolder(folder, ext, cache, &Resource::IsAssetOf<engine::Asset>, found, &keys);
                    AppendTo(objects, found);
                    AppendTo(paths, keys);
                })
        .Method("ForeachAllInFolder",
                [](R& r, const std::string& folder, const std::string& ext, const lua::LuaFunction& action) {
                    // TextAction gives the loader an empty action when the script passes no
                    // function.
                    r.ForeachAllInFolder(folder, ext, TextAction(action));
                })
        .Method("LoadEncryptBytes", [](R& r, const std::string& path) { return r.LoadEncryptBytes(path); })
        .Method("LoadEncryptText", [](R& r, const std::string& path) { return r.LoadEncryptText(path); })
        .Method("GetNoPackPath",
                [](R& r, const std::string& name) {
                    std::shared_ptr<const std::string> p = r.GetNoPackPath(name);
                    // Copies the text out of the shared string, so the script's value does not
                    // depend on the manager's; a missing path becomes an empty optional instead of
                    // an empty text.
                    return p ? std::optional<std::string>(*p) : std::nullopt;
                })
        .Method("LoadSprite", [](R& r, const std::string& sheet, const std::string& sprite, bool cache) {
            return r.LoadSprite(sheet, sprite, cache);
        })
        .Method("LoadSpriteFromSpriteAtlas", [](R& r, const std::string& atlas, const std::string& sprite, bool cache) {
            return r.LoadSpriteFromSpriteAtlas(atlas, sprite, cache);
        })
        .Method("ShrinkCache", &R::ShrinkCache)
        .Method("ClearData", &R::ClearData)
        .Static("DestroyInstance", [] { R::DestroyInstance(); });
}

void RegisterResourcePath(LuaState& s) {
    // A script can work with the shared Instance or construct its own object and fill it through
    // LoadAssetPath.
    ClassBuilder<BXResourcePath>(s, "BX.BXResourcePath")
        .LongLived()
        .Constructor<>()
        .StaticProperty("Instance", [] { return BXResourcePath::Instance(); })
        .Method("LoadAssetPath", [](BXResourcePath& p, const std::string& dir) { p.LoadAssetPath(dir); })
        .Method("GetAssetPath", [](BXResourcePath& p, const std::string& name) { return p.GetAssetPath(name); });
}

// Get takes a text or bytes (a byte array), told apart by the argument's kind.
void RegisterHashUtil(LuaState& s) {
    using H = Util::HashUtil;
    ClassBuilder<H>(s, "BX.Util.HashUtil")
        .Static("Get",
                [](const BX::ScriptValue& v) {
                    // This test has to come first: BytesOf accepts strings as well, so without it
                    // the text form of Get would not be reached.
                    if (const std::string* text = v.AsString()) return H::Get(std::string_view(*text));
                    std::optional<Bytes> b = BytesOf(v);
                    // Nil, a number or an array with an element outside 0..255 ends here. A hash
                    // of nothing would look like a real result, so the call fails instead.
                    if (!b) throw std::invalid_argument("a text or a byte array is required");
                    return H::Get(std::span<const uint8_t>(*b));
                })
        .Static("ToHexString",
                [](const BX::ScriptValue& v) {
                    std::optional<Bytes> b = BytesOf(v);
                    // Unreadable data gives an empty text here, where Get above throws; a script
                    // that has to notice bad input must test for it.
                    return b ? H::ToHexString(*b) : std::string();
                })
        .Static("GetFileHash", &H::GetFileHash)
        .Static("GetFileHashFast", [](const std::string& path, int64_t offset) { return H::GetFileHashFast(path, offset); });
}

// Forms are tables of text fields; sections are tables {sectionName=, sectionData=,
// fileName=, contentType=} (data as text or byte array).
void RegisterNetworkUtil(LuaState& s) {
    using U = Util::NetworkUtil;
    // Both form functions pass through FieldsOf, so two tables with the same fields give their
    // text in the same key order, however the tables were filled.
    ClassBuilder<U>(s, "BX.Util.NetworkUtil")
        .Static("EscapeDataString", [](const std::string& d) { return U::EscapeDataString(d); })
        .Static("ConcatFormFields", [](const lua::LuaTable& fields) { return U::ConcatFormFields(FieldsOf(fields)); })
        .Static("SerializeSimpleForm", [](const lua::LuaTable& fields) { return U::SerializeSimpleForm(FieldsOf(fields)); })
        .Static("SerializeFormSections",
                [](const std::vector<lua::LuaTable>& sections) {
                    std::vector<engine::MultipartFormSection> list;
                    for (const lua::LuaTable& t : sections) {
                        // The section is made in place and filled through the reference, which
                        // holds because nothing else is added to the list before the next round.
                        // Sections keep the order of the script's array.
                        engine::MultipartFormSection& m = list.emplace_back();
                        // A missing key becomes an empty text, so a script may leave out what it
                        // does not need, for instance fileName for a plain field.
                        m.sectionName = t.GetAs<std::string>("sectionName").value_or("");
                        // Read as a raw script value and not as text, because the data may be a
                        // string or a byte array; anything else counts as empty.
                        m.sectionData = BytesOf(t.Get("sectionData")).value_or(Bytes{});
                        m.fileName = t.GetAs<std::string>("fileName").value_or("");
                        m.contentType = t.GetAs<std::string>("contentType").value_or("");
                    }
                    return U::SerializeFormSections(list);
                })
        .StaticProperty("boundary", [] { return std::string(U::boundary); });
}

// Load gives an object the script owns (nil when the file does not open).
void RegisterVFS(LuaState& s) {
    using V = Util::VFS;
    // Besides Load, a script can construct an empty object itself.
    ClassBuilder<V>(s, "BX.Util.VFS")
        .Constructor<>()
        .Static("Load",
                [](const std::string& path) {
                    std::unique_ptr<V> v = V::Load(path);
                    // Load hands over a unique_ptr, while the script owns the object by value, so
                    // the contents are moved out and the emptied original is deleted on return.
                    // VFS therefore has to stay movable.
                    return v ? std::optional<V>(std::move(*v)) : std::nullopt;
                })
        .Method("Get", [](V& v, const std::string& name) { return v.Get(name); })
        .Method("GetNames", &V::GetNames)
        .Method("GetIndex", [](V& v, const std::string& name) { return v.GetIndex(name); })
        .Property("Path", &V::Path);
}

void RegisterTemplateBatchLoader(LuaState& s) {
    using L = Template::TemplateBatchLoader;
    // The settings are bound as plain members, so assigning one from a script runs no code; they
    // matter when the loader next reads them.
    ClassBuilder<L>(s, "BX.Template.TemplateBatchLoader")
        .Base<engine::Component>()
        .Property("folder", &L::folder)
        .Property("templateName", &L::templateName)
        .Property("range", &L::range)
        .Property("count", &L::count)
        .Property("generateInterval", &L::generateInterval)
        .Property("lifeTime", &L::lifeTime)
        .Method("GenerateAll", &L::GenerateAll)
        .Method("RecycleGo", &L::RecycleGo)
        .Method("CleanChild", &L::CleanChild);
}

void RegisterTemplateLoader(LuaState& s) {
    using L = Template::TemplateLoader;
    // As with the batch loader, assigning templatePath or autoLoad does not itself load anything;
    // a script calls LoadTemplate for that.
    ClassBuilder<L>(s, "BX.Template.TemplateLoader")
        .Base<engine::Component>()
        .Property("templatePath", &L::templatePath)
        .Property("editorOnly", &L::editorOnly)
        .Property("autoLoad", &L::autoLoad)
        .Property("autoLoadDelayFrames", &L::autoLoadDelayFrames)
        .Method("LoadTemplate", &L::LoadTemplate)
        .Property("TemplateAssetPath", &L::TemplateAssetPath);
}

}  // namespace

std::vector<BindEntry> ContentScriptClasses() {
    // Each function runs when its entry is used, not when the list is made. The two pool
    // enumerations have no entry of their own: they are registered with BX.PoolManager, so a host
    // that leaves that entry out loses them too. An entry's name repeats the one passed to
    // ClassBuilder, and both have to change together.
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
