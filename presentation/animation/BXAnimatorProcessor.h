#pragma once
// Processors of the curve animator: small writers that know one kind of target. Slots
// that animate the same node through the same kind share one processor, which reads
// the node's current values once before a frame's values arrive (Prepare) and writes
// them back once after (Finish). Processors are made by factories registered under a
// target-kind key (the engine's full type name of the target type), once, when the
// application starts. Main thread only.
//
// Property keys:
//   "m_LocalPosition.x|y|z", "m_LocalRotation.x|y|z|w" (the quaternion as it is),
//   "localEulerAnglesRaw.x|y|z" (degrees; written after the quaternion, so they win),
//   "m_LocalScale.x|y|z", "m_IsActive" (active exactly when the value is not 0, at once)
//       -> the transform processor ("engine.SceneObject" and "engine.Transform")
//   "InitialModule.startRotationX|Y|Z.scalar" (the start-rotation multipliers)
//       -> the particle-system processor ("engine.ParticleSystem")
// Other keys are ignored.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/ParticleSystem.h"
#include "platform/engine/SceneObject.h"

namespace BX::Animation {

class BXAnimatorProcessor {
public:
    class IBXAnimatorProcessorFactory {
    public:
        virtual ~IBXAnimatorProcessorFactory() = default;
        virtual std::shared_ptr<BXAnimatorProcessor> Create() = 0;
    };

    virtual ~BXAnimatorProcessor() = default;

    // Finds the target below `object` ("" is the object itself); false when there is none.
    virtual bool InitSceneObject(engine::SceneObject* /*object*/, std::string_view /*path*/) { return false; }
    // Told every key of the slots that share this processor.
    virtual void InitProperty(std::string_view /*property*/) {}
    virtual void Prepare() {}
    virtual void Process(std::string_view property, float value) = 0;
    virtual void Finish() {}

    // Prepare once per frame however many slots share the processor; likewise Finish.
    void PreProcess();
    void PostProcess();

    // A new processor from the factory registered under typeName; nullptr when none is.
    static std::shared_ptr<BXAnimatorProcessor> GetProcessor(std::string_view typeName);
    // Registers a factory; a key that has one keeps the first (the second is ignored).
    static bool AddFactory(std::string typeName, std::shared_ptr<IBXAnimatorProcessorFactory> factory);

    bool preprocessed = false;
    bool postprocessed = false;

private:
    using Registry = std::map<std::string, std::shared_ptr<IBXAnimatorProcessorFactory>, std::less<>>;
    static Registry& ctors();
};

class BXAnimatorTransformProcessor final : public BXAnimatorProcessor {
public:
    class BXAnimatorTransformProcessorFactory final : public IBXAnimatorProcessorFactory {
    public:
        std::shared_ptr<BXAnimatorProcessor> Create() override;
    };
    // Under the engine's full type names of the scene-object and the transform types.
    static void AddToFactory();

    bool InitSceneObject(engine::SceneObject* object, std::string_view path) override;
    void InitProperty(std::string_view property) override;
    void Prepare() override;
    void Process(std::string_view property, float value) override;
    void Finish() override;

    bool needPosition = false;
    bool needRotation1 = false;
    bool needRotation2 = false;
    bool needScale = false;
    engine::Handle<engine::Transform> transform;
    engine::Vector3 pos;
    engine::Vector3 rot2;
    engine::Vector3 scale{1, 1, 1};
    engine::Quaternion rot1;
};

class BXAnimatorParticleSystemProcessor final : public BXAnimatorProcessor {
public:
    class BXAnimatorParticleSystemProcessorFactory final : public IBXAnimatorProcessorFactory {
    public:
        std::shared_ptr<BXAnimatorProcessor> Create() override;
    };
    // Under the engine's full type name of the particle-system type.
    static void AddToFactory();

    bool InitSceneObject(engine::SceneObject* object, std::string_view path) override;
    void InitProperty(std::string_view) override {}
    void Process(std::string_view property, float value) override;

    engine::ParticleSystem::MainModule mainModule;
};

// Registers both processors' factories: what the application runs once at start-up,
// before the first scene loads. Running it again changes nothing.
void RegisterProcessorFactories();

}  // namespace BX::Animation
