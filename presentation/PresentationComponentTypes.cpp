/*
 * Teaches the object-tree loader to build the tween, flip-book, animator and billboard components
 * from JSON records. Each factory adds the component to the object first and then copies the
 * record's fields into it, with shared readers for what related types have in common. References
 * to other objects are not looked up while a record is read: their paths are captured in closures
 * that run later, when the rest of the tree exists. RegisterPresentationTypes runs the two local
 * registration steps and then those of the neighbouring modules.
 */
#include "presentation/PresentationComponentTypes.h"

#include <nlohmann/json.hpp>

#include "content/resources/ResourceManager.h"
#include "content/resources/SpriteRecord.h"
#include "foundation/debug/Debug.h"
#include "platform/engine/EditorData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ObjectTree.h"
#include "platform/ui/UITypes.h"
#include "presentation/animation/BXAnimator.h"
#include "presentation/animation/RotateAnimation.h"
#include "presentation/animation/Sheet4Anim.h"
#include "presentation/billboards/OrbitBillboard.h"
#include "presentation/billboards/SimpleBillboard.h"
#include "presentation/graphics/GraphicsComponentTypes.h"
#include "presentation/tweens/AlphaTween.h"
#include "presentation/tweens/ColorTween.h"
#include "presentation/tweens/PositionTween.h"
#include "presentation/tweens/RotationTween.h"
#include "presentation/tweens/ScaleTween.h"
#include "presentation/tweens/TransformTween.h"
#include "presentation/ui/UIWidgetTypes.h"
#include "shell/components/LuaComponentTypes.h"

namespace BX::Presentation {
namespace {

using json = nlohmann::json;
using namespace BX::Animation;

using engine::editor::Floats;
using engine::editor::Read;

// Overload of Read for a curve that may be missing, with three outcomes. An absent key leaves the
// field as the component set it, an explicit null empties it, and any other value replaces it only
// if ReadAnimationCurve accepts it.
void Read(const json& d, const char* key, std::optional<engine::AnimationCurve>& into) {
    auto it = d.find(key);
    if (it == d.end()) return;
    if (it->is_null()) {
        into.reset();
        return;
    }
    // The curve is read into a local first, so a value that fails to read leaves the former curve
    // whole.
    engine::AnimationCurve curve;
    if (engine::ReadAnimationCurve(*it, curve)) into = std::move(curve);
}

// An authored callback: sends a message to the object at a path from the tween's object,
// found when it runs (the tree is complete by then).
void ReadCallbacks(const json& d, const char* key, engine::SceneObject& owner, TweenFinishedEvent& into) {
    auto it = d.find(key);
    if (it == d.end() || !it->is_array()) return;
    // The entries are taken in array order. One that cannot be used is skipped and the rest still
    // count.
    for (const json& entry : *it) {
        if (!entry.is_object()) continue;
        // value() falls back to the empty string for an absent key alone; a key holding something
        // other than a string makes it throw. An entry without a message has nothing to send and
        // is skipped, while one without a target is kept with an empty path, which means the
        // tween's own object.
        const std::string message = entry.value("message", std::string());
        if (message.empty()) continue;
        const std::string path = entry.value("target", std::string());
        // The closure can outlive the object, so it holds a handle, which reads null once the
        // object is destroyed, in place of the reference. The path and message are copied into it
        // for the same reason.
        const engine::Handle<engine::SceneObject> from(&owner);
        into.AddPersistentListener(TweenFinishedEvent::Callback([from, path, message] {
            engine::SceneObject* o = from.Get();
            if (!o) return;
            // The path is looked up again at each run, so the target may change between runs.
            // dynamic_cast gives null both for a null result and for something that is not a
            // SceneObject, and then no message is sent.
            auto* target =
                dynamic_cast<engine::SceneObject*>(BxLuaComponentTypes::ResolveReference(*o, path, "SceneObject", -1));
            if (target) target->SendMessage(message);
        }));
    }
}

// Reads what the tweens share and adds the three authored callback lists. The tween must already
// be attached, since sceneObject() is dereferenced to give the callbacks their starting object.
void ReadBase(const json& d, ITweener& t) {
    Read(d, "method", t.method);
    Read(d, "ignoreTimeScale", t.ignoreTimeScale);
    Read(d, "steeperCurves", t.steeperCurves);
    Read(d, "tweenGroup", t.tweenGroup);
    ReadCallbacks(d, "onFinished", *t.sceneObject(), t.onFinished);
    ReadCallbacks(d, "onBegining", *t.sceneObject(), t.onBegining);
    ReadCallbacks(d, "onPlaying", *t.sceneObject(), t.onPlaying);
}

// A template, so that PositionTween and PopUpPositionTween share one field list while each Read
// call sees the fields of the concrete type.
template <class T>
void ReadPosition(const json& d, T& t) {
    ReadBase(d, t);
    Read(d, "from", t.from);
    Read(d, "to", t.to);
    Read(d, "mStyle", t.mStyle);
    Read(d, "mAnimationCurve", t.mAnimationCurve);
    Read(d, "mPosDelay", t.mPosDelay);
    Read(d, "mPosDuration", t.mPosDuration);
    Read(d, "isLocal", t.isLocal);
}

// A record key that neither ReadBase nor the tween's own lambda reads has no effect, so a new
// setting must be added here before records can carry it.
void RegisterTweens() {
    engine::ComponentTypes::Register("AlphaTween", [](engine::SceneObject& o, const json& d) {
        auto* t = o.AddComponent<AlphaTween>();
        ReadBase(d, *t);
        Read(d, "from", t->from);
        Read(d, "to", t->to);
        Read(d, "mStyle", t->mStyle);
        Read(d, "mAlphaDelay", t->mAlphaDelay);
        Read(d, "mAlphaDuration", t->mAlphaDuration);
        Read(d, "withChild", t->withChild);
        Read(d, "isTwoD", t->isTwoD);
        Read(d, "mAnimationCurve", t->mAnimationCurve);
        return t;
    });
    engine::ComponentTypes::Register("ColorTween", [](engine::SceneObject& o, const json& d) {
        auto* t = o.AddComponent<ColorTween>();
        ReadBase(d, *t);
        Read(d, "from", t->from);
        Read(d, "to", t->to);
        Read(d, "mStyle", t->mStyle);
        Read(d, "mColDelay", t->mColDelay);
        Read(d, "mColDuration", t->mColDuration);
        return t;
    });
    engine::ComponentTypes::Register("PositionTween", [](engine::SceneObject& o, const json& d) {
        auto* t = o.AddComponent<PositionTween>();
        ReadPosition(d, *t);
        return t;
    });
    engine::ComponentTypes::Register("PopUpPositionTween", [](engine::SceneObject& o, const json& d) {
        auto* t = o.AddComponent<PopUpPositionTween>();
        ReadPosition(d, *t);
        return t;
    });
    engine::ComponentTypes::Register("RotationTween", [](engine::SceneObject& o, const json& d) {
        auto* t = o.AddComponent<RotationTween>();
        ReadBase(d, *t);
        Read(d, "from", t->from);
        Read(d, "to", t->to);
        Read(d, "quaternionLerp", t->quaternionLerp);
        Read(d, "mStyle", t->mStyle);
        Read(d, "mAnimationCurve", t->mAnimationCurve);
        Read(d, "mRosDelay", t->mRosDelay);
        Read(d, "mRosDuration", t->mRosDuration);
        return t;
    });
    engine::ComponentTypes::Register("ScaleTween", [](engine::SceneObject& o, const json& d) {
        auto* t = o.AddComponent<ScaleTween>();
        ReadBase(d, *t);
        Read(d, "from", t->from);
        Read(d, "to", t->to);
        Read(d, "mAnimationCurve", t->mAnimationCurve);
        Read(d, "mScaDelay", t->mScaDelay);
        Read(d, "mScaDuration", t->mScaDuration);
        Read(d, "mScaStyle", t->mScaStyle);
        return t;
    });
    engine::ComponentTypes::Register("TransformTween", [](engine::SceneObject& o, const json& d) {
        auto* t = o.AddComponent<TransformTween>();
        ReadBase(d, *t);
        Read(d, "parentWhenFinished", t->parentWhenFinished);
        Read(d, "mStyle", t->mStyle);
        Read(d, "mTranDelay", t->mTranDelay);
        Read(d, "mTranDuration", t->mTranDuration);
        const std::string from = d.value("from", std::string());
        const std::string to = d.value("to", std::string());
        // Installed only when at least one path is given; otherwise both ends stay as the
        // component set them. Once it runs it writes both, so a record with a "from" path and no
        // "to" leaves "to" null, whatever it held before.
        if (!from.empty() || !to.empty())
            t->resolveReferences = [from, to](TransformTween& self) {
                // Paths start at the tween's own object. The result is null for an empty path and
                // for anything that is not a Transform.
                auto find = [&self](const std::string& path) -> engine::Transform* {
                    if (path.empty()) return nullptr;
                    return dynamic_cast<engine::Transform*>(
                        BxLuaComponentTypes::ResolveReference(*self.sceneObject(), path, "Transform", -1));
                };
                self.from = find(from);
                self.to = find(to);
            };
        return t;
    });
}

// Shared by the three Sheet4 factories: adds a component of type T and fills its timing and
// frames. If animData is absent or not an object, the component keeps the data it was made with.
template <class T>
T* AddFlipBook(engine::SceneObject& o, const json& d) {
    auto* book = o.AddComponent<T>();
    Read(d, "animType", book->animType);
    Read(d, "interval", book->interval);
    if (auto data = d.find("animData"); data != d.end() && data->is_object()) {
        Read(*data, "flipX", book->animData.flipX);
        Read(*data, "flipY", book->animData.flipY);
        if (auto sprites = data->find("sprites"); sprites != data->end() && sprites->is_array())
            for (const json& s : *sprites) {
                // A sprite that cannot be loaded is logged and left out, not kept as a gap, so
                // later frames move up: from three records with a bad second one, an empty list
                // ends with two sprites, and the third record's sprite is at index 1.
                auto sprite = LoadSpriteRecord(s);
                if (!sprite) BX::Debug::LogError("[Sheet4Anim] a sprite of '" + o.name() + "' was not found: " + s.dump());
                else book->animData.sprites.push_back(std::move(sprite));
            }
    }
    return book;
}

// Looks a path up in the whole scene, not from the component's object as the tweens' references
// are. An empty path gives null silently, since nothing was asked for; a path that finds nothing
// also gives null but is logged.
engine::Transform* FindInScene(const std::string& path) {
    engine::SceneObject* o = path.empty() ? nullptr : engine::Engine::Current().Find(path);
    if (!o && !path.empty()) BX::Debug::LogError("[Billboard] no object at '" + path + "'");
    return o ? &o->transform() : nullptr;
}

void RegisterAnimation() {
    engine::ComponentTypes::Register("BXAnimator", [](engine::SceneObject& o, const json& d) -> engine::Component* {
        auto* a = o.AddComponent<BXAnimator>();
        Read(d, "randomOffset", a->randomOffset);
        // A string is an asset path and an object is inline data. Any other kind of value, or a
        // string while there is no ResourceManager instance, leaves the data unset and is reported
        // below. A record without the key is accepted with no error.
        if (auto it = d.find("animatorData"); it != d.end()) {
            if (it->is_string()) {
                if (ResourceManager* rm = ResourceManager::Instance())
                    a->animatorData = rm->Load<BXAnimatorData>(it->get<std::string>());
            } else if (it->is_object()) {
                // FromJson takes text, so the parsed record is written out again with dump(), and
                // the object's name goes with it.
                a->animatorData = BXAnimatorData::FromJson(o.name(), it->dump());
            }
            // The error is only logged: the component stays on the object and is returned without
            // data.
            if (!a->animatorData) BX::Debug::LogError("[BXAnimator] no animator data for '" + o.name() + "': " + it->dump());
        }
        return a;
    });
    engine::ComponentTypes::Register("Sheet4Image", [](engine::SceneObject& o, const json& d) {
        auto* book = AddFlipBook<Sheet4Image>(o, d);
        Read(d, "needSetActive", book->needSetActive);
        return book;
    });
    engine::ComponentTypes::Register("Sheet4SpriteRenderer", [](engine::SceneObject& o, const json& d) {
        return AddFlipBook<Sheet4SpriteRenderer>(o, d);
    });
    engine::ComponentTypes::Register("Sheet4Renderer", [](engine::SceneObject& o, const json& d) {
        return AddFlipBook<Sheet4Renderer>(o, d);
    });
    engine::ComponentTypes::Register("RotateAnimation", [](engine::SceneObject& o, const json& d) {
        auto* r = o.AddComponent<RotateAnimation>();
        Read(d, "rotateSpeed", r->rotateSpeed);
        Read(d, "isLocal", r->isLocal);
        Read(d, "ignoreTimeScale", r->ignoreTimeScale);
        return r;
    });
    engine::ComponentTypes::Register("SimpleBillboard", [](engine::SceneObject& o, const json& d) {
        auto* b = o.AddComponent<SimpleBillboard>();
        Read(d, "inverseDirection", b->inverseDirection);
        Read(d, "updateInterval", b->updateInterval);
        Read(d, "billboardType", b->type);  // "type" names the component
        Read(d, "axis", b->axis);
        // The camera may not exist yet while this record is read, so only its path is kept.
        // Without a path no hook is set and cameraToFace is left alone.
        if (std::string camera = d.value("cameraToFace", std::string()); !camera.empty())
            b->resolveReferences = [camera](BillboardBase& self) { self.cameraToFace = FindInScene(camera); };
        return b;
    });
    engine::ComponentTypes::Register("OrbitBillboard", [](engine::SceneObject& o, const json& d) {
        auto* b = o.AddComponent<OrbitBillboard>();
        Read(d, "anchorPosition", b->anchorPosition);
        Read(d, "distToAnchor", b->distToAnchor);
        Read(d, "updateInterval", b->updateInterval);
        Read(d, "inverseDirection", b->inverseDirection);
        const std::string camera = d.value("cameraToFace", std::string());
        const std::string anchor = d.value("anchorObject", std::string());
        // One hook serves both paths, so it is needed if either is given. Each is tested again
        // inside, so an empty one leaves its field untouched, unlike TransformTween's hook, which
        // writes both ends.
        if (!camera.empty() || !anchor.empty())
            b->resolveReferences = [camera, anchor](BillboardBase& self) {
                if (!camera.empty()) self.cameraToFace = FindInScene(camera);
                // The hook's signature knows only BillboardBase. The downcast is valid because
                // this closure is installed on an OrbitBillboard and on nothing else.
                if (!anchor.empty()) static_cast<OrbitBillboard&>(self).anchorObject = FindInScene(anchor);
            };
        return b;
    });
}

}  // namespace

// The first two calls only store factories; no component is made until a record of its type is
// read. A new tween belongs in RegisterTweens, and a new flip-book or billboard in
// RegisterAnimation.
void RegisterPresentationTypes() {
    RegisterTweens();
    RegisterAnimation();
    BXAnimatorData::RegisterDecoder();
    RegisterProcessorFactories();
    ui::RegisterUITypes();
    RegisterUIWidgetTypes();
    RegisterGraphicsTypes();
}

}  // namespace BX::Presentation
