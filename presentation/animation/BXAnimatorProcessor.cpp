/*
 * Turns sampled curve values, each a property key with a float, into changes on a transform or a
 * particle system. Factories are looked up by type name in one shared map, and GetProcessor makes
 * a fresh processor from the match. A processor is first bound with InitSceneObject and told its
 * keys with InitProperty; after that a frame runs PreProcess, Process for its values, then
 * PostProcess. The transform processor gathers values in its members and writes them in Finish,
 * while the active state and the particle start rotation take effect inside Process.
 */
#include "presentation/animation/BXAnimatorProcessor.h"


#include "platform/engine/EulerAngles.h"
#include "platform/engine/TypeNames.h"

namespace BX::Animation {
namespace {

// None marks a key that Classify does not know. Rotation (quaternion parts) and Euler (degrees)
// stay separate because they are gathered in different members and written by different calls.
enum class Group : uint8_t { None, Position, Rotation, Euler, Scale, Active, StartRotation };

struct Key {
    Group group = Group::None;
    int component = 0;  // x, y, z, w
};

// Gives -1 for any other character, which the callers must test for before using the result as an
// index.
int Component(char c) {
    switch (c) {
        case 'x': case 'X': return 0;
        case 'y': case 'Y': return 1;
        case 'z': case 'Z': return 2;
        case 'w': return 3;
        default: return -1;
    }
}

// substr clamps its length, so a key shorter than the prefix simply compares unequal instead of
// reading past its end.
bool HasPrefix(std::string_view key, std::string_view prefix) { return key.substr(0, prefix.size()) == prefix; }

// Keys are told apart by their length and confirmed by comparing the whole text, so a
// frame costs no hashing of strings.
Key Classify(std::string_view key) {
    int c = -1;
    switch (key.size()) {
        case 10:
            if (key == "m_IsActive") return {Group::Active, 0};
            break;
        case 14:
            // The 13 characters of the prefix plus one axis letter make 14. The c < 3 test turns
            // away 'w', which only the quaternion keys may use.
            c = Component(key.back());
            if (c >= 0 && c < 3 && HasPrefix(key, "m_LocalScale.")) return {Group::Scale, c};
            break;
        case 17:
            c = Component(key.back());
            if (c >= 0 && c < 3 && HasPrefix(key, "m_LocalPosition.")) return {Group::Position, c};
            if (c >= 0 && HasPrefix(key, "m_LocalRotation.")) return {Group::Rotation, c};
            break;
        case 21:
            c = Component(key.back());
            if (c >= 0 && c < 3 && HasPrefix(key, "localEulerAnglesRaw.")) return {Group::Euler, c};
            break;
        case 35:
            // The axis letter sits in the middle here: 27 characters of prefix, the letter at
            // index 27, then the 7 of ".scalar". Component also accepts lower-case letters, so the
            // range test below insists on capitals.
            c = Component(key[27]);
            if (c >= 0 && c < 3 && key[27] >= 'X' && key[27] <= 'Z' && HasPrefix(key, "InitialModule.startRotation") &&
                key.substr(28) == ".scalar")
                return {Group::StartRotation, c};
            break;
        default:
            break;
    }
    return {};
}

// Any index other than 0 or 1 lands in z, so this relies on Classify having limited the component
// to 0..2.
void Set(engine::Vector3& v, int c, float value) { (c == 0 ? v.x : c == 1 ? v.y : v.z) = value; }

engine::Transform* FindTarget(engine::SceneObject* object, std::string_view path) {
    if (!object) return nullptr;
    return path.empty() ? &object->transform() : object->transform().Find(path);
}

}  // namespace

// ---- base and registry ----

BXAnimatorProcessor::Registry& BXAnimatorProcessor::ctors() {
    // Built on the first call, so a factory can be registered at any point of start-up without
    // depending on the order in which globals are constructed.
    static Registry registry;
    return registry;
}

// The two flags work as a latch. With three slots sharing a processor, the first call runs Prepare
// and the other two return; PostProcess then clears the flag for the next frame.
void BXAnimatorProcessor::PreProcess() {
    if (preprocessed) return;
    preprocessed = true;
    postprocessed = false;
    Prepare();
}

// Must follow PreProcess: on a new processor both flags are false, so a call here would run Finish
// on values that Prepare never read.
void BXAnimatorProcessor::PostProcess() {
    if (postprocessed) return;
    postprocessed = true;
    preprocessed = false;
    Finish();
}

std::shared_ptr<BXAnimatorProcessor> BXAnimatorProcessor::GetProcessor(std::string_view typeName) {
    // The map's std::less<> comparator lets a string_view be looked up without building a
    // std::string.
    auto it = ctors().find(typeName);
    return it != ctors().end() && it->second ? it->second->Create() : nullptr;
}

bool BXAnimatorProcessor::AddFactory(std::string typeName, std::shared_ptr<IBXAnimatorProcessorFactory> factory) {
    // False for a null factory as well as for a key already taken, since emplace leaves an
    // existing entry alone.
    return factory && ctors().emplace(std::move(typeName), std::move(factory)).second;
}

void RegisterProcessorFactories() {
    BXAnimatorTransformProcessor::AddToFactory();
    BXAnimatorParticleSystemProcessor::AddToFactory();
}

// ---- transform ----

std::shared_ptr<BXAnimatorProcessor> BXAnimatorTransformProcessor::BXAnimatorTransformProcessorFactory::Create() {
    return std::make_shared<BXAnimatorTransformProcessor>();
}

void BXAnimatorTransformProcessor::AddToFactory() {
    // One factory can serve both keys because it holds no state and Create makes a new processor
    // at each call.
    auto factory = std::make_shared<BXAnimatorTransformProcessorFactory>();
    AddFactory(std::string(engine::TypeNames::SceneObject), factory);
    AddFactory(std::string(engine::TypeNames::Transform), factory);
}

bool BXAnimatorTransformProcessor::InitSceneObject(engine::SceneObject* object, std::string_view path) {
    transform = FindTarget(object, path);
    return transform != nullptr;
}

// The flags set here decide what Prepare reads and Finish writes. A group passed only to Process
// would change a member that never reaches the node. The active state needs no flag because it is
// applied at once.
void BXAnimatorTransformProcessor::InitProperty(std::string_view property) {
    switch (Classify(property).group) {
        case Group::Position: needPosition = true; break;
        case Group::Rotation: needRotation1 = true; break;
        case Group::Euler: needRotation2 = true; break;
        case Group::Scale: needScale = true; break;
        default: break;
    }
}

void BXAnimatorTransformProcessor::Prepare() {
    // Unanimated components of an animated group keep the node's current values.
    const engine::Transform* t = transform.Get();
    // With only "m_LocalPosition.y" animated on a node at (1, 2, 3), pos starts as (1, 2, 3), a
    // value of 5 makes it (1, 5, 3), and Finish writes that whole vector. Groups that are not
    // animated get neutral values that are never written.
    pos = t && needPosition ? t->localPosition() : engine::Vector3{};
    rot1 = t && needRotation1 ? t->localRotation() : engine::Quaternion::identity();
    rot2 = t && needRotation2 ? engine::localEulerAngles(*t) : engine::Vector3{};
    scale = t && needScale ? t->localScale() : engine::Vector3::one();
}

void BXAnimatorTransformProcessor::Process(std::string_view property, float value) {
    const Key k = Classify(property);
    switch (k.group) {
        case Group::Position: Set(pos, k.component, value); break;
        case Group::Euler: Set(rot2, k.component, value); break;
        case Group::Scale: Set(scale, k.component, value); break;
        case Group::Rotation:
            (k.component == 0 ? rot1.x : k.component == 1 ? rot1.y : k.component == 2 ? rot1.z : rot1.w) = value;
            break;
        case Group::Active:
            // Any non-zero value activates, 0.5 included. The handle is read again because the
            // node may have been destroyed since it was bound.
            if (engine::Transform* t = transform.Get()) t->sceneObject()->SetActive(value != 0);
            break;
        default: break;
    }
}

// Only flagged groups are written, so other code stays free to move, turn or scale the node
// through the rest. Within a flagged group, a change made by other code between Prepare and Finish
// is overwritten.
void BXAnimatorTransformProcessor::Finish() {
    engine::Transform* t = transform.Get();
    if (!t) return;
    if (needPosition) t->SetLocalPosition(pos);
    if (needRotation1) t->SetLocalRotation(rot1);
    if (needRotation2) engine::SetLocalEulerAngles(*t, rot2);
    if (needScale) t->SetLocalScale(scale);
}

// ---- particle system ----

std::shared_ptr<BXAnimatorProcessor>
BXAnimatorParticleSystemProcessor::BXAnimatorParticleSystemProcessorFactory::Create() {
    return std::make_shared<BXAnimatorParticleSystemProcessor>();
}

void BXAnimatorParticleSystemProcessor::AddToFactory() {
    AddFactory(std::string(engine::TypeNames::ParticleSystem), std::make_shared<BXAnimatorParticleSystemProcessorFactory>());
}

// Needs both a node at the path and a particle system on it. On false, mainModule is left
// untouched.
bool BXAnimatorParticleSystemProcessor::InitSceneObject(engine::SceneObject* object, std::string_view path) {
    engine::Transform* t = FindTarget(object, path);
    auto* system = t ? t->sceneObject()->GetComponent<engine::ParticleSystem>() : nullptr;
    if (!system) return false;
    mainModule = system->main();
    return true;
}

// There is no Prepare or Finish here: a value goes straight to the main module, so axes without a
// key keep what the system has.
void BXAnimatorParticleSystemProcessor::Process(std::string_view property, float value) {
    const Key k = Classify(property);
    if (k.group != Group::StartRotation) return;
    if (k.component == 0) mainModule.SetStartRotationXMultiplier(value);
    else if (k.component == 1) mainModule.SetStartRotationYMultiplier(value);
    else mainModule.SetStartRotationZMultiplier(value);
}

}  // namespace BX::Animation
