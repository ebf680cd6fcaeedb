#pragma once
// Object-tree factories of the Lua-bound components and their relays, which read their
// editor data from the component record:
//
//   { "type": "BxLuaComponent",
//     "m_luaParameters": { "m_strLuaClassName": "Game.Shop", "m_cMethods": [0, 5] },
//     "m_componentSlots": [ { "name": "label", "comp": { "path": "Label", "component": "Text" } },
//                           null ],
//     "m_parameterSlots": [ { "name": "speed", "type": 1, "floatValue": 2.5 },
//                           { "name": "at", "type": 5, "vector3Value": [1, 2, 3] } ] }
//   { "type": "BxLuaSeldomComponent", "m_luaParameters": { "m_cMethods": [0, 1, 30] } }
//   { "type": "InfiniteScrollCellLuaBridge" }, { "type": "KeyDown" },
//   { "type": "BxLuaSeldomComponentBase" }, { "type": "RichText", "text": "..." },
//   { "type": "BXImage", "maskTexture": "mask", "maskInUV2": false }
//
// A slot's "comp" names an object of the same tree by a path relative to the component's
// object ("" is the object itself, ".." its parent, a leading "/" starts at the tree's
// root) and, optionally, one of its components by type name ("Transform", "Text", ...)
// or by index; it is resolved when the component is created, after the whole tree
// exists. A null entry is an absent slot. Main thread only.
#include <string>
#include <string_view>

#include "platform/engine/SceneObject.h"

namespace BxLuaComponentTypes {

// Registers the factories above with engine::ComponentTypes (once per run is enough).
void RegisterLuaComponentTypes();

// The object a slot reference names, from `from`: a scene object, a transform or a
// component; nullptr (logged) when there is none.
engine::Object* ResolveReference(engine::SceneObject& from, std::string_view path, std::string_view component,
                                 int componentIndex);

}  // namespace BxLuaComponentTypes
