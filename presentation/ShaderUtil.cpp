/*
 * Answers every shader property id from one shared table, so the lookups by name run once and
 * later calls only read an int.
 */
#include "presentation/ShaderUtil.h"

#include "platform/engine/Material.h"

namespace BX::Util {

namespace {

// All seven ids are taken together, on the first use of any of them.
struct Ids {
    int color = engine::Shader::PropertyToID("_Color");
    int mainTex = engine::Shader::PropertyToID("_MainTex");
    int mainTexST = engine::Shader::PropertyToID("_MainTex_ST");
    int mainTexST2 = engine::Shader::PropertyToID("_MainTex_ST2");
    int mainTexTexelSize = engine::Shader::PropertyToID("_MainTex_TexelSize");
    int maskTex = engine::Shader::PropertyToID("_MaskTex");
    int bloomTex = engine::Shader::PropertyToID("_BloomTex");
};

const Ids& ids() {
    // A function-local static is built on the first call, not at program load, so no id is
    // requested from the engine before some caller needs one.
    static const Ids table;
    return table;
}

}  // namespace

int ShaderUtil::ID_Color() { return ids().color; }
int ShaderUtil::ID_MainTex() { return ids().mainTex; }
int ShaderUtil::ID_MainTex_ST() { return ids().mainTexST; }
int ShaderUtil::ID_MainTex_ST2() { return ids().mainTexST2; }
int ShaderUtil::ID_MainTex_TexelSize() { return ids().mainTexTexelSize; }
int ShaderUtil::ID_MaskTex() { return ids().maskTex; }
int ShaderUtil::ID_BloomTex() { return ids().bloomTex; }

}  // namespace BX::Util
