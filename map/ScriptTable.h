#pragma once
// A script table as native code reads it: its pairs in the order the script side
// visits them. A value is either a plain script value or a nested table. The Lua host
// fills it from a Lua table; tests build it directly.
#include <memory>
#include <utility>
#include <vector>

#include "platform/script/ScriptFunction.h"

namespace BX::Map {

struct ScriptTable {
    struct Pair {
        Pair(ScriptValue k, ScriptValue v, std::shared_ptr<const ScriptTable> t)
            : key(std::move(k)), value(std::move(v)), table(std::move(t)) {}
        ScriptValue key;
        ScriptValue value;                         // meaningful when table is null
        std::shared_ptr<const ScriptTable> table;  // set when the value is a table
    };
    std::vector<Pair> pairs;

    ScriptTable& Add(ScriptValue key, ScriptValue value);
    ScriptTable& Add(ScriptValue key, ScriptTable table);
};

}  // namespace BX::Map
