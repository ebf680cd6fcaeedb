/*
 * Passes the engine's frame callbacks on to the Lua host, with a coroutine setting the pace of the
 * slower LiteUpdate through a flag that Update consumes.
 */
#include "shell/lua/BxGlobal.h"

#include "shell/lua/BxLuaScriptMng.h"

engine::Handle<BxGlobal> BxGlobal::m_cInstance;

namespace {

std::function<bool()>& EscapeKeySource() {
    static std::function<bool()> source;
    return source;
}

}  // namespace

BxGlobal::~BxGlobal() = default;

BxGlobal* BxGlobal::Instance() {
    if (BxGlobal* existing = m_cInstance.Get()) return existing;
    // Relies on Awake to set m_cInstance, which is read right after.
    engine::SceneObject::Create("BxGlobal")->AddComponent<BxGlobal>();
    return m_cInstance.Get();
}

void BxGlobal::SetEscapeKeySource(std::function<bool()> source) { EscapeKeySource() = std::move(source); }

void BxGlobal::Awake() {
    if (m_cInstance && m_cInstance.Get() != this) {
        // Keeps Driving false for any callback that still reaches this duplicate.
        m_bDuplicate = true;
        engine::Destroy(this);
        return;
    }
    m_cInstance = engine::Handle<BxGlobal>(this);
    sceneObject()->MarkDontDestroyOnLoad();
    // A rate of zero or less becomes 10, so the division below is safe: 10 gives a wait of 0.1
    // seconds.
    float fps = m_liteUpdateFps > 0 ? static_cast<float>(m_liteUpdateFps) : 10.0f;
    m_cLiteUpdateTimer = std::make_shared<engine::WaitForSeconds>(engine::WaitForSeconds{1.0f / fps});
    StartCoroutine(LiteUpdateTicks());
}

engine::Routine BxGlobal::LiteUpdateTicks() {
    for (;;) {
        m_bLiteUpdate = true;
        co_yield m_cLiteUpdateTimer;
    }
}

bool BxGlobal::Driving() const { return !m_bDuplicate && BxLuaScriptMng::Instance()->Initialized(); }

void BxGlobal::Update() {
    if (!Driving()) return;
    BxLuaScriptMng* host = BxLuaScriptMng::Instance();
    host->Update();
    // Ticks that pass between two driven updates merge into one LiteUpdate. The flag also stays
    // set while the host is not initialized, so the first driven Update runs LiteUpdate.
    if (m_bLiteUpdate) {
        m_bLiteUpdate = false;
        host->LiteUpdate();
    }
    if (auto& escape = EscapeKeySource(); escape && escape()) host->AndroidEscape();
}

void BxGlobal::LateUpdate() {
    if (Driving()) BxLuaScriptMng::Instance()->LateUpdate();
}

void BxGlobal::FixedUpdate() {
    if (Driving()) BxLuaScriptMng::Instance()->FixedUpdate();
}

void BxGlobal::OnApplicationFocus(bool focus) {
    if (Driving()) BxLuaScriptMng::Instance()->OnApplicationFocus(focus);
}

void BxGlobal::OnApplicationPause(bool pause) {
    if (Driving()) BxLuaScriptMng::Instance()->OnApplicationPause(pause);
}

void BxGlobal::OnDestroy() {
    // A duplicate being destroyed must not clear the handle of the instance that drives.
    if (m_cInstance.Get() == this) m_cInstance = engine::Handle<BxGlobal>();
}
