#pragma once
// Object trees in text form: templates and scene files describe scene objects, their
// components and the components' editor data as JSON.
//
//   { "name": "Panel", "active": true, "tag": "Untagged", "layer": 0,
//     "position": [x, y, z], "euler": [x, y, z] | "rotation": [x, y, z, w],
//     "scale": [x, y, z],
//     "components": [ { "type": "Text", "enabled": true, ...editor data... } ],
//     "children": [ ...object trees... ] }
//
// Every key is optional. A component's "type" names a factory registered here; the
// factory adds the component and reads the rest of the record as its editor data.
// A scene file is { "name": "MainScene", "objects": [ ...object trees... ] }.
//
// Instantiation builds the whole tree before any component wakes: Awake and OnEnable run
// once the tree is complete and its root takes its own active flag, so a component's
// Awake finds every object and component of its tree. Main thread only.
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/SceneObject.h"

namespace engine {

class DataAsset;
class Engine;

class ComponentTypes {
public:
    // Adds the component to `owner` and applies `data` (the whole component record);
    // returns it, or null when the data cannot be used (the object is still built).
    using Factory = std::function<Component*(SceneObject& owner, const nlohmann::json& data)>;
    // A later registration under the same name replaces the earlier one.
    static void Register(std::string type, Factory factory);
    static bool Known(std::string_view type);
    // Adds a component by type name with its data; logs and returns null for an unknown
    // type or a factory that throws.
    static Component* Add(SceneObject& owner, std::string_view type, const nlohmann::json& data);
};

// Extra per-object keys (such as a rect) read after the built-in ones and before the
// components. A reader may add components; it must not throw for missing keys.
using ObjectFieldReader = std::function<void(SceneObject& object, const nlohmann::json& tree)>;
void RegisterObjectFieldReader(std::string key, ObjectFieldReader reader);

// Builds the tree under `parent` (a root object when null). Returns the root, or null
// with a logged error when `tree` is not an object; a bad child or component is logged
// and skipped.
SceneObject* InstantiateTree(const nlohmann::json& tree, Transform* parent = nullptr);
// The same from JSON text (a template asset's content); null on a parse error.
SceneObject* InstantiateTree(std::string_view json, Transform* parent = nullptr, std::string_view what = "tree");
SceneObject* InstantiateTemplate(const DataAsset& asset, Transform* parent = nullptr);

// Builds every object of a scene file's text as a root object; false (logged) when the
// text is not a scene.
bool BuildSceneFromText(std::string_view json, std::string_view what);
// Lets `engine` load scenes by name from "<folder>/<name>.scene.json" for names that have
// no registered builder. Names with path separators or ".." are refused.
void UseSceneFolder(Engine& engine, std::string folder);

}  // namespace engine
