/*
 * Appends pairs to a script table in call order, keeping duplicate keys.
 */
#include "map/ScriptTable.h"

namespace BX::Map {

ScriptTable& ScriptTable::Add(ScriptValue key, ScriptValue value) {
    pairs.emplace_back(std::move(key), std::move(value), nullptr);
    return *this;
}

ScriptTable& ScriptTable::Add(ScriptValue key, ScriptTable table) {
    // Copies of the pair share this one immutable nested table.
    pairs.emplace_back(std::move(key), ScriptValue(), std::make_shared<const ScriptTable>(std::move(table)));
    return *this;
}

}  // namespace BX::Map
