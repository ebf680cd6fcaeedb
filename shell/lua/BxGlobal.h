#pragma once
// A second driver of the main script's global frame functions. Nothing in the program
// creates it; a scene may hold it, and Instance() makes it on a new object "BxGlobal".
// Only the first instance drives; a later one destroys itself when created.
#include <functional>
#include <memory>

#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

class BxGlobal final : public engine::Component {
public:
    explicit BxGlobal(int liteUpdateFps = 10) : m_liteUpdateFps(liteUpdateFps) {}
    ~BxGlobal() override;

    static BxGlobal* Instance();

    // Whether the escape (back) key went down in this frame. The engine stand-in has no
    // key input, so the host (or a test) supplies it; empty means never.
    static void SetEscapeKeySource(std::function<bool()> source);

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnApplicationFocus(bool focus) override;
    void OnApplicationPause(bool pause) override;
    void OnDestroy() override;

    int liteUpdateFps() const { return m_liteUpdateFps; }

private:
    static engine::Handle<BxGlobal> m_cInstance;

    engine::Routine LiteUpdateTicks();
    bool Driving() const;

    int m_liteUpdateFps = 10;
    bool m_bLiteUpdate = true;
    bool m_bDuplicate = false;
    std::shared_ptr<engine::WaitForSeconds> m_cLiteUpdateTimer;
};
