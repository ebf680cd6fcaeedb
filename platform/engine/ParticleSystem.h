#pragma once
// A particle system as the scene knows it: headless, it keeps the settings code sets.
// Of the main settings block only the start rotation's per-axis multipliers (radians,
// 0 by default) are kept. `main()` gives the block as a small value that reaches its
// system through a handle: kept across frames, it does nothing once the system is gone.
// The object tree type is "ParticleSystem".
#include "platform/engine/Handle.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"

namespace engine {

class ParticleSystem : public Component {
public:
    class MainModule {
    public:
        MainModule() = default;
        explicit MainModule(ParticleSystem* system) : system_(system) {}
        bool valid() const { return system_ != nullptr; }

        float startRotationXMultiplier() const { return Read(&ParticleSystem::startRotationX_); }
        float startRotationYMultiplier() const { return Read(&ParticleSystem::startRotationY_); }
        float startRotationZMultiplier() const { return Read(&ParticleSystem::startRotationZ_); }
        void SetStartRotationXMultiplier(float v) const { Write(&ParticleSystem::startRotationX_, v); }
        void SetStartRotationYMultiplier(float v) const { Write(&ParticleSystem::startRotationY_, v); }
        void SetStartRotationZMultiplier(float v) const { Write(&ParticleSystem::startRotationZ_, v); }

    private:
        float Read(float ParticleSystem::*field) const {
            ParticleSystem* s = system_.Get();
            return s ? s->*field : 0.0f;
        }
        void Write(float ParticleSystem::*field, float v) const {
            if (ParticleSystem* s = system_.Get()) s->*field = v;
        }
        Handle<ParticleSystem> system_;
    };

    MainModule main() { return MainModule(this); }

private:
    float startRotationX_ = 0, startRotationY_ = 0, startRotationZ_ = 0;
};

// The renderer of a particle system's particles (headless: it draws nothing); code that
// restyles an object's renderers tells it apart from mesh and sprite renderers.
class ParticleSystemRenderer : public Renderer {};

}  // namespace engine
