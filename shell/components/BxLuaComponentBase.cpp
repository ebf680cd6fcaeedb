/*
 * Creates the instance through the behaviour holder, writes its engine references and only then
 * marks the component ready, so GetLuaTable gives an empty handle until all three keys have been
 * written.
 */
#include "shell/components/BxLuaComponentBase.h"

#include "shell/components/LuaEngineObject.h"

bool BxLuaComponentBase::CreateClassInstance(std::string_view className) {
    if (!m_cBehavior || !m_cBehavior->CreateClassInstance(className)) return false;
    BxLuaTable* table = m_cBehavior->GetChunkHolder();
    table->SetData(kThisKey, LuaEngineObject{this});
    table->SetData(kTransformKey, LuaEngineObject{&transform()});
    table->SetData(kSceneObjectKey, LuaEngineObject{sceneObject()});
    m_bReady = true;
    return true;
}

lua::LuaTable BxLuaComponentBase::GetLuaTable() const {
    if (!m_bReady || !m_cBehavior) return {};
    return m_cBehavior->GetChunk();
}
