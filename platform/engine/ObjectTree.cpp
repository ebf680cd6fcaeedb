/*
 * Builds scene objects from JSON, using two registries that other code can extend: component
 * factories by type name and field readers by key. Text goes through Parse to Build, which
 * recursively creates each object, sets its fields, adds its components and then descends into its
 * children. Build leaves the root inactive; InstantiateTree and BuildSceneFromText activate it
 * afterwards as the JSON asks. Bad parts are logged and skipped or left at their defaults, so one
 * faulty record does not stop the rest.
 */
#include "platform/engine/ObjectTree.h"

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace engine {
namespace detail {
void RegisterBuiltinComponentTypes();
}
namespace {

using json = nlohmann::json;

using FactoryMap = std::map<std::string, ComponentTypes::Factory, std::less<>>;

// The registry, with the engine's own types in it from the first use on.
FactoryMap& Factories() {
    // A function-local static exists from the first call, so types can be registered during static
    // initialization, whatever the order of the source files.
    static FactoryMap factories;
    static bool builtinsDone = false;
    if (!builtinsDone) {
        builtinsDone = true;  // first: their registration comes back through here
        detail::RegisterBuiltinComponentTypes();
    }
    return factories;
}

// Kept as a list rather than a map so that readers run in the order they were registered.
std::vector<std::pair<std::string, ObjectFieldReader>>& FieldReaders() {
    static std::vector<std::pair<std::string, ObjectFieldReader>> readers;
    return readers;
}

// Reads [x, y, z] (or [x, y, z, w]) into floats; false when the value is not a numeric
// array of that length.
template <size_t N>
bool ReadFloats(const json& v, float (&out)[N]) {
    if (!v.is_array() || v.size() != N) return false;
    for (size_t i = 0; i < N; ++i) {
        // On failure out may be partly filled: [1, 2, "a"] writes two floats before returning
        // false. Callers use it only after true.
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

void WarnField(const SceneObject& o, const char* key) {
    Log::Warning("Object tree: '" + o.name() + "' has an unusable \"" + key + "\"; default kept");
}

void ReadTransform(SceneObject& o, const json& tree) {
    Transform& t = o.transform();
    float v3[3];
    float v4[4];
    if (auto it = tree.find("position"); it != tree.end()) {
        if (ReadFloats(*it, v3)) t.SetLocalPosition({v3[0], v3[1], v3[2]});
        else WarnField(o, "position");
    }
    // "euler" is looked at only when "rotation" is absent; an unusable "rotation" does not fall
    // back to it.
    if (auto it = tree.find("rotation"); it != tree.end()) {
        if (ReadFloats(*it, v4)) t.SetLocalRotation(Quaternion{v4[0], v4[1], v4[2], v4[3]});
        else WarnField(o, "rotation");
    } else if (auto e = tree.find("euler"); e != tree.end()) {
        if (ReadFloats(*e, v3)) t.SetLocalRotation(Quaternion::Euler(v3[0], v3[1], v3[2]));
        else WarnField(o, "euler");
    }
    if (auto it = tree.find("scale"); it != tree.end()) {
        if (ReadFloats(*it, v3)) t.SetLocalScale({v3[0], v3[1], v3[2]});
        else WarnField(o, "scale");
    }
}

void ReadComponents(SceneObject& o, const json& tree) {
    auto it = tree.find("components");
    if (it == tree.end()) return;
    if (!it->is_array()) {
        WarnField(o, "components");
        return;
    }
    for (const json& record : *it) {
        auto type = record.is_object() ? record.find("type") : record.end();
        if (!record.is_object() || type == record.end() || !type->is_string()) {
            Log::Error("Object tree: a component of '" + o.name() + "' has no \"type\"; skipped");
            continue;
        }
        Component* c = ComponentTypes::Add(o, type->get_ref<const std::string&>(), record);
        // Null covers an unknown type, a factory that threw and one that returned nothing; the
        // next record is still tried.
        if (!c) continue;
        // The flag can only switch a component off. A missing, true or non-boolean value leaves
        // the state the factory gave it.
        if (auto en = record.find("enabled"); en != record.end() && en->is_boolean() && !en->get<bool>())
            c->SetEnabled(false);
    }
}

// Builds `tree` and its children under `parent`; the caller keeps the root inactive
// until everything exists.
SceneObject* Build(const json& tree, Transform* parent, int depth) {
    if (!tree.is_object()) {
        Log::Error("Object tree: an object is not a JSON object; skipped");
        return nullptr;
    }
    // The root has depth 0, so depths 0 to 64 are built and an object at 65 is dropped with its
    // whole subtree, while its shallower relatives stay.
    if (depth > 64) {
        Log::Error("Object tree: nesting deeper than 64 levels; the rest is skipped");
        return nullptr;
    }
    std::string name = "New Object";
    if (auto n = tree.find("name"); n != tree.end() && n->is_string()) name = n->get<std::string>();
    SceneObject* o = SceneObject::Create(name, parent ? parent->sceneObject() : nullptr);
    // The root's own "active" value is not applied here; callers read it through RootActive once
    // the tree is complete. Descendants get theirs at once, but remain inactive in the hierarchy
    // under the inactive root.
    if (depth == 0) o->SetActive(false);
    else if (auto a = tree.find("active"); a != tree.end() && a->is_boolean()) o->SetActive(a->get<bool>());

    if (auto t = tree.find("tag"); t != tree.end() && t->is_string()) o->SetTag(t->get<std::string>());
    if (auto l = tree.find("layer"); l != tree.end()) {
        // Accepts the integers 0 to 31. A value written as 3.0 is a float in JSON and is refused.
        if (l->is_number_integer() && l->get<int64_t>() >= 0 && l->get<int64_t>() < 32) o->SetLayer(l->get<int>());
        else WarnField(*o, "layer");
    }
    ReadTransform(*o, tree);
    // Transform, tag and layer are set before the field readers, and those run before the
    // components, so a factory finds its object configured. Its children do not exist yet at that
    // point.
    for (auto& [key, reader] : FieldReaders())
        if (tree.contains(key)) reader(*o, tree);
    ReadComponents(*o, tree);

    if (auto kids = tree.find("children"); kids != tree.end()) {
        if (kids->is_array()) {
            for (const json& child : *kids) Build(child, &o->transform(), depth + 1);
        } else {
            WarnField(*o, "children");
        }
    }
    return o;
}

// Only an explicit false keeps a root inactive; a missing or non-boolean value means active.
bool RootActive(const json& tree) {
    auto a = tree.find("active");
    return a == tree.end() || !a->is_boolean() || a->get<bool>();
}

std::optional<json> Parse(std::string_view text, std::string_view what) {
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    // A discarded value marks a syntax error and is distinct from the valid document null, which
    // passes here and is refused later for not being an object.
    if (doc.is_discarded()) {
        Log::Error("Object tree: " + std::string(what) + " is not valid JSON");
        return std::nullopt;
    }
    return doc;
}

// The name becomes part of a file path, so separators and any ".." are refused: "level.2" passes,
// "level..2" does not.
bool SafeSceneName(std::string_view name) {
    return !name.empty() && name.find_first_of("/\\") == std::string_view::npos && name.find("..") == std::string_view::npos;
}

}  // namespace

void ComponentTypes::Register(std::string type, Factory factory) {
    // An empty factory is ignored. Registering a name again replaces its factory, built-in types
    // included, because Factories() has filled those in before the assignment.
    if (factory) Factories()[std::move(type)] = std::move(factory);
}

bool ComponentTypes::Known(std::string_view type) { return Factories().find(type) != Factories().end(); }

Component* ComponentTypes::Add(SceneObject& owner, std::string_view type, const nlohmann::json& data) {
    auto it = Factories().find(type);
    if (it == Factories().end()) {
        Log::Error("Object tree: unknown component type '" + std::string(type) + "' on '" + owner.name() + "'");
        return nullptr;
    }
    // An exception from a factory ends here as a logged null, so it cannot abort a half-built
    // tree.
    try {
        return it->second(owner, data);
    } catch (const std::exception& e) {
        Log::Error("Object tree: component '" + std::string(type) + "' on '" + owner.name() + "' failed: " + e.what());
        return nullptr;
    }
}

void RegisterObjectFieldReader(std::string key, ObjectFieldReader reader) {
    if (!reader) return;
    for (auto& [k, r] : FieldReaders())
        if (k == key) {
            // Replacing in place keeps the reader's position in the running order.
            r = std::move(reader);
            return;
        }
    FieldReaders().emplace_back(std::move(key), std::move(reader));
}

SceneObject* InstantiateTree(const nlohmann::json& tree, Transform* parent) {
    SceneObject* root = Build(tree, parent, 0);
    if (!root) return nullptr;
    // Activation can run component code that destroys the root; the handle then yields null
    // instead of a dangling pointer.
    Handle<SceneObject> h(root);
    root->SetActive(RootActive(tree));
    return h.Get();
}

SceneObject* InstantiateTree(std::string_view text, Transform* parent, std::string_view what) {
    auto doc = Parse(text, what);
    return doc ? InstantiateTree(*doc, parent) : nullptr;
}

SceneObject* InstantiateTemplate(const DataAsset& asset, Transform* parent) {
    return InstantiateTree(asset.json(), parent, "template '" + asset.name() + "'");
}

bool BuildSceneFromText(std::string_view text, std::string_view what) {
    auto doc = Parse(text, what);
    if (!doc) return false;
    auto objects = doc->is_object() ? doc->find("objects") : doc->end();
    if (!doc->is_object() || objects == doc->end() || !objects->is_array()) {
        Log::Error("Object tree: " + std::string(what) + " has no \"objects\" list");
        return false;
    }
    // Build every root first so that Awake of one root can find the others.
    std::vector<std::pair<Handle<SceneObject>, bool>> roots;
    for (const json& tree : *objects)
        if (SceneObject* r = Build(tree, nullptr, 0)) roots.emplace_back(Handle<SceneObject>(r), RootActive(tree));
    // Activating one root may destroy a later one, so each is looked up again through its handle.
    for (auto& [h, active] : roots)
        if (SceneObject* r = h.Get()) r->SetActive(active);
    // True means that the list was found and processed, even if it was empty or some roots were
    // skipped.
    return true;
}

void UseSceneFolder(Engine& engine, std::string folder) {
    // The folder is moved into the lambda because the resolver is called after this function has
    // returned.
    engine.SetSceneResolver([folder = std::move(folder)](Engine&, const std::string& name) {
        if (!SafeSceneName(name)) {
            Log::Error("Scene '" + name + "' refused: not a plain scene name");
            return false;
        }
        std::string path = folder + "/" + name + ".scene.json";
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            Log::Error("Scene '" + name + "' couldn't be loaded: no file " + path);
            return false;
        }
        std::ostringstream text;
        // An empty file leaves the text empty, which Parse then reports as invalid JSON.
        text << in.rdbuf();
        return BuildSceneFromText(text.str(), "scene '" + name + "'");
    });
}

}  // namespace engine
