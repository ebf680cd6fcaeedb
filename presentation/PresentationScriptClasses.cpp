/*
 * Describes the presentation layer's classes to Lua. Each Register function opens a ClassBuilder
 * on the given state and binds one C++ class under a script name, and PresentationScriptClasses
 * pairs these functions with their names in one list for its caller to run. Lambdas adapt what a
 * script cannot pass straight through: integers are cast to enumerations, C++ default arguments
 * become overloads of different lengths, and script functions are wrapped in closures that native
 * events and sources call. AudioManager and InfiniteScroll are bound in two steps, a second
 * builder extending what the first has declared.
 */
#include "presentation/PresentationScriptClasses.h"
#include "presentation/ui/UIScriptClasses.h"

#include <memory>
#include <string>
#include <vector>

#include "foundation/events/Action.h"
#include "platform/lua/ClassBuilder.h"
#include "platform/lua/LuaRef.h"
#include "presentation/ShaderUtil.h"
#include "presentation/audio/AudioManager.h"
#include "presentation/audio/EngineAudioManager.h"
#include "presentation/billboards/SimpleBillboard.h"
#include "presentation/circularlist/CircularList.h"
#include "presentation/graphics/GraphicsUtil.h"
#include "presentation/graphics/MaterialMgr.h"
#include "presentation/skeleton/SkeletonEntry.h"
#include "presentation/skeleton/SkeletonWrap.h"
#include "presentation/postprocess/PostProcessStack.h"
#include "presentation/screenshots/ScreenshotManager.h"
#include "presentation/textures/TextureUtil.h"
#include "presentation/spritesheets/BXRuntimeImage.h"
#include "presentation/spritesheets/SpritePackerManager.h"
#include "presentation/tweens/AlphaTween.h"
#include "presentation/ui/BXButton.h"
#include "presentation/ui/BXDropdown.h"
#include "presentation/ui/BXSlider.h"
#include "presentation/ui/BXToggle.h"
#include "presentation/ui/InfiniteScroll.h"
#include "presentation/ui/InfiniteScrollSources.h"
#include "presentation/ui/RaycastItemDrag.h"
#include "presentation/tweens/ITweener.h"
#include "presentation/tweens/PositionTween.h"
#include "presentation/tweens/RotationTween.h"
#include "presentation/tweens/ScaleTween.h"

namespace BX::Presentation {
namespace {

using engine::Component;
using lua::ClassBuilder;
using lua::LuaState;

// The tweens' base: timing, play direction and the finished callback (a script function).
void RegisterTweener(LuaState& s) {
    // The properties style and method are integers on the script side. The casts take the number
    // as it is, so a script must pass the value of an existing enumerator. isPlaying is given a
    // getter and no setter, so scripts start and stop a tween through the methods and not by
    // assigning it.
    ClassBuilder<ITweener>(s, "ITweener")
        .Base<Component>()
        .Property("duration", &ITweener::Duration, &ITweener::SetDuration)
        .Property("delay", &ITweener::Delay, &ITweener::SetDelay)
        .Property("style", [](ITweener& t) { return static_cast<int>(t.PlayStyle()); },
                  [](ITweener& t, int v) { t.SetPlayStyle(static_cast<ITweener::Style>(v)); })
        .Property("isPlaying", [](ITweener& t) { return t.isPlaying; })
        .Property("tweenFactor", &ITweener::tweenFactor)
        .Method("PlayForward", &ITweener::PlayForward)
        .Method("PlayReverse", &ITweener::PlayReverse)
        .Method("Play", &ITweener::Play)
        .Method("ResetToBeginning", &ITweener::ResetToBeginning)
        .Method("Toggle", &ITweener::Toggle)
        .Method("SetOnFinished", [](ITweener& t, lua::LuaFunction f) {
            // The closure holds its own copy of the LuaFunction, so it does not depend on the
            // argument of this call. SetOnFinished is given an explicitly built Callback, while
            // the three AddOn methods below take the lambda directly. The script function is
            // called with no arguments in each case, so it must capture the tween itself if it
            // needs it.
            t.SetOnFinished(ITweener::Callback([f] { f.Invoke(); }));
        })
        .Method("ClearOnFinished", &ITweener::ClearOnFinished)
        .Property("method", [](ITweener& t) { return static_cast<int>(t.method); },
                  [](ITweener& t, int v) { t.method = static_cast<ITweener::Method>(v); })
        .Property("amountPerDelta", &ITweener::amountPerDelta)
        .Method("SetTweenFactor", &ITweener::SetTweenFactor)
        .Method("Sample", &ITweener::Sample)
        .Method("AddOnBegining", [](ITweener& t, lua::LuaFunction f) { t.AddOnBegining([f] { f.Invoke(); }); })
        .Method("AddOnFinished", [](ITweener& t, lua::LuaFunction f) { t.AddOnFinished([f] { f.Invoke(); }); })
        .Method("AddOnPlaying", [](ITweener& t, lua::LuaFunction f) { t.AddOnPlaying([f] { f.Invoke(); }); })
        .Method("SetStartToCurrentValue", &ITweener::SetStartToCurrentValue)
        .Method("SetEndToCurrentValue", &ITweener::SetEndToCurrentValue);
}

// Timing, direction and callbacks come from ITweener through Base; only the two ends and the
// current value are added here. Assigning value runs SetValue, and does not touch from or to in
// this binding.
void RegisterAlphaTween(LuaState& s) {
    ClassBuilder<AlphaTween>(s, "AlphaTween")
        .Base<ITweener>()
        .Property("from", &AlphaTween::from)
        .Property("to", &AlphaTween::to)
        .Property("value", &AlphaTween::value, &AlphaTween::SetValue);
}
// The object-tree names mPosDelay and mPosDuration are not bound. Scripts set the timing through
// the base's delay and duration, which call SetDelay and SetDuration.
void RegisterPositionTween(LuaState& s) {
    ClassBuilder<PositionTween>(s, "PositionTween")
        .Base<ITweener>()
        .Property("isLocal", &PositionTween::isLocal)
        .Property("from", &PositionTween::from)
        .Property("to", &PositionTween::to)
        .Property("value", &PositionTween::value, &PositionTween::SetValue);
}
// Adds no member of its own: scripts get those of PositionTween and, through it, those of
// ITweener.
void RegisterPopUpPositionTween(LuaState& s) {
    ClassBuilder<PopUpPositionTween>(s, "PopUpPositionTween").Base<PositionTween>();
}
// The one tween here that neither has nor inherits a value property. Scripts use
// SetCurrentValueToStart and SetCurrentValueToEnd instead, next to the base's
// SetStartToCurrentValue and SetEndToCurrentValue, whose names are easily mixed up with them.
void RegisterRotationTween(LuaState& s) {
    ClassBuilder<RotationTween>(s, "RotationTween")
        .Base<ITweener>()
        .Property("from", &RotationTween::from)
        .Property("to", &RotationTween::to)
        .Property("quaternionLerp", &RotationTween::quaternionLerp)
        .Method("SetCurrentValueToStart", &RotationTween::SetCurrentValueToStart)
        .Method("SetCurrentValueToEnd", &RotationTween::SetCurrentValueToEnd);
}
// Has the same shape as AlphaTween's binding: the ends are bound as members, and the current value
// through a getter and SetValue.
void RegisterScaleTween(LuaState& s) {
    ClassBuilder<ScaleTween>(s, "ScaleTween")
        .Base<ITweener>()
        .Property("from", &ScaleTween::from)
        .Property("to", &ScaleTween::to)
        .Property("value", &ScaleTween::value, &ScaleTween::SetValue);
}

// The rest of the manager's operations; omitted trailing arguments take the C++ defaults. The
// playing source and the voice clip stay native (neither is a script class).
void AddAudioMembers(LuaState& s) {
    using A = AudioManager;
    using Str = const std::string&;
    // Extends the class that RegisterAudioManager has declared, so it must run after it. The
    // overloads carry on from the short ones there: PlayMusic takes one or two arguments there and
    // three or four here, StopMusic none there and one or two here, and PlayEffect one there and
    // two to five here.
    ClassBuilder<A>(s, lua::kExtend)
        .Property("IsEffectEnabled", &A::IsEffectEnabled)
        .Property("IsMusicEnabled", &A::IsMusicEnabled)
        .Method("GetEffectVolume", &A::GetEffectVolume)
        .Method("GetMusicVolume", &A::GetMusicVolume)
        .Method("SetSpeakVolume", &A::SetSpeakVolume)
        .Method("PlayMusic", [](A& a, Str name, bool loop, float delay) { a.PlayMusic(name, loop, delay); })
        .Method("PlayMusic",
                [](A& a, Str name, bool loop, float delay, Str folder) { a.PlayMusic(name, loop, delay, folder); })
        .Method("StopMusic", [](A& a, bool fade) { a.StopMusic(fade); })
        .Method("StopMusic", [](A& a, bool fade, float time) { a.StopMusic(fade, time); })
        .Method("PlayEffectIM", [](A& a, Str path) { a.PlayEffectIM(path); })
        .Method("PlayEffectIM", [](A& a, Str path, float rate) { a.PlayEffectIM(path, rate); })
        .Method("PlayEffectIM",
                [](A& a, Str path, float rate, int type) { a.PlayEffectIM(path, rate, static_cast<audio::AudioType>(type)); })
        .Method("StopEffectIM", &A::StopEffectIM)
        .Method("PlayEffect", [](A& a, Str name, float rate) { a.PlayEffect(name, rate); })
        .Method("PlayEffect", [](A& a, Str name, float rate, bool loop) { a.PlayEffect(name, rate, loop); })
        .Method("PlayEffect",
                [](A& a, Str name, float rate, bool loop, Str folder) { a.PlayEffect(name, rate, loop, folder); })
        .Method("PlayEffect", [](A& a, Str name, float rate, bool loop, Str folder, bool fadeIn) {
            // Arguments can be left out only from the end. To set fadeIn a script must therefore
            // give all the others too, as in PlayEffect("hit", 1.0, false, "ui", true), while
            // PlayEffect("hit", 1.0) leaves loop, folder and fadeIn to the C++ defaults.
            a.PlayEffect(name, rate, loop, folder, fadeIn);
        })
        .Method("PauseEffect", &A::PauseEffect)
        .Method("UnPauseEffect", &A::UnPauseEffect)
        .Method("StopOneEffect", [](A& a, Str name) { a.StopOneEffect(name); })
        .Method("StopOneEffect", [](A& a, Str name, engine::SceneObject* go) { a.StopOneEffect(name, go); })
        .Method("StopOneEffect",
                [](A& a, Str name, engine::SceneObject* go, bool fade) { a.StopOneEffect(name, go, fade); })
        .Method("StopOneEffect", [](A& a, Str name, engine::SceneObject* go, bool fade, float time) {
            // The time comes last, so it can be given only together with an object and the fade
            // flag. StopMusic has no object argument, and its time is the second one.
            a.StopOneEffect(name, go, fade, time);
        })
        .Method("Play3DEffect", [](A& a, Str name, engine::SceneObject* go) { a.Play3DEffect(name, go); })
        .Method("Play3DEffect", [](A& a, Str name, engine::SceneObject* go, float minD, float maxD) {
            // The two distances come as a pair. There is no form with three arguments, so a script
            // calls Play3DEffect with two, four, five or six.
            a.Play3DEffect(name, go, minD, maxD);
        })
        .Method("Play3DEffect", [](A& a, Str name, engine::SceneObject* go, float minD, float maxD, bool loop) {
            a.Play3DEffect(name, go, minD, maxD, loop);
        })
        .Method("Play3DEffect", [](A& a, Str name, engine::SceneObject* go, float minD, float maxD, bool loop, Str folder) {
            // A folder can be chosen only along with both distances and the loop flag, whereas
            // PlaySpeak takes its folder as the second argument.
            a.Play3DEffect(name, go, minD, maxD, loop, folder);
        })
        .Method("PlaySpeak", [](A& a, Str name) { a.PlaySpeak(name); })
        .Method("PlaySpeak", [](A& a, Str name, Str folder) { a.PlaySpeak(name, folder); })
        .Method("PauseSpeak", &A::PauseSpeak)
        .Method("UnPauseSpeak", &A::UnPauseSpeak)
        .Method("StopSpeak", &A::StopSpeak)
        .Method("Pause", &A::Pause)
        .Method("UnPause", &A::UnPause)
        .Method("SetMusicDisable", [](A& a, bool off) { a.SetMusicDisable(off); })
        .Method("SetMusicDisable", [](A& a, bool off, Str replay) { a.SetMusicDisable(off, replay); })
        .Method("SetSpeakDisable", &A::SetSpeakDisable)
        .Method("SetEffectDisable", &A::SetEffectDisable)
        .Method("PreloadEffect", [](A& a, Str path) { a.PreloadEffect(path); })
        .Method("RemoveCacheEffect", &A::RemoveCacheEffect)
        .Method("GetAudioLength", [](A& a, Str path) { return a.GetAudioLength(path); });
}
void RegisterAudioManager(LuaState& s) {
    // Instance is bound as a function and not as a stored pointer, so no manager has to exist when
    // the classes are registered. The short overloads here call the C++ methods with their
    // defaults.
    ClassBuilder<AudioManager>(s, "BX.AudioManager")
        .Base<Component>()
        .StaticProperty("Instance", [] { return AudioManager::Instance(); })
        .Method("PlayMusic", [](AudioManager& a, const std::string& name) { a.PlayMusic(name); })
        .Method("PlayMusic", [](AudioManager& a, const std::string& name, bool loop) { a.PlayMusic(name, loop); })
        .Method("StopMusic", [](AudioManager& a) { a.StopMusic(); })
        .Method("PlayEffect", [](AudioManager& a, const std::string& name) { a.PlayEffect(name); })
        .Method("StopEffect", &AudioManager::StopEffect)
        .Method("SetMusicVolume", &AudioManager::SetMusicVolume)
        .Method("SetEffectVolume", &AudioManager::SetEffectVolume)
        .Property("CurrentMusicLength", &AudioManager::CurrentMusicLength);
    // The builder above is a temporary that ends with its statement, and only then does the second
    // builder reopen the class. Moving this call up would extend a class that is not yet declared.
    AddAudioMembers(s);
}
// Only names the subclass and links it to AudioManager, so that an object of this type answers to
// the operations bound for the base, the extended ones included.
void RegisterEngineAudioManager(LuaState& s) {
    ClassBuilder<EngineAudioManager>(s, "BX.EngineAudioManager").Base<AudioManager>();
}

// The direction, interval, type and axis are not bound: they come from the "SimpleBillboard"
// record, and a script can only ask for an update of the rotation.
void RegisterBillboard(LuaState& s) {
    using B = Animation::SimpleBillboard;
    ClassBuilder<B>(s, "BX.Animation.SimpleBillboard")
        .Base<Component>()
        .Method("UpdateRotation", &B::UpdateRotation);
}

void RegisterSpritePacker(LuaState& s) {
    using M = SpritePacker::SpritePackerManager;
    // SetSheetSize has a single form here, so a script must give the tag and all three integers.
    // As with the audio manager, Instance is asked for through a function and not fixed at
    // registration.
    ClassBuilder<M>(s, "BX.SpritePacker.SpritePackerManager")
        .Base<Component>()
        .StaticProperty("Instance", [] { return M::Instance(); })
        .Method("SetSheetSize", [](M& m, const std::string& tag, int w, int h, int f) { m.SetSheetSize(tag, w, h, f); })
        .Method("ReleaseAll", &M::ReleaseAll);
}
// RawImage's script members are inherited through Base. Load is bound in its two-argument form
// alone, so a script gives both the path and the tag.
void RegisterRuntimeImage(LuaState& s) {
    using I = UI::BXRuntimeImage;
    ClassBuilder<I>(s, "Engine.UI.BXRuntimeImage")
        .Base<engine::RawImage>()
        .Method("Load", [](I& i, const std::string& path, const std::string& tag) { i.Load(path, tag); })
        .Method("ForceSetToEmpty", &I::ForceSetToEmpty);
}

void RegisterPostProcess(LuaState& s) {
    using P = Render::PostProcessStack;
    // No Instance is bound, unlike for the manager classes, so a script must get the component
    // from its object before it can change a setting or call StartGrabing.
    ClassBuilder<P>(s, "BX.Render.PostProcessStack")
        .Base<Component>()
        .Property("fastBloom", &P::fastBloom)
        .Property("bloomThreshold", &P::bloomThreshold)
        .Property("fxaa", &P::fxaa)
        .Property("greyScreen", &P::greyScreen)
        .Property("GreyValue", &P::GreyValue)
        .Method("StartGrabing", &P::StartGrabing);
}

void RegisterShaderUtil(LuaState& s) {
    using U = Util::ShaderUtil;
    // Binds static values alone, with no instance member or constructor, so scripts read the ids
    // from the class itself. They are bound by address, and the script names repeat the C++ ones
    // exactly.
    ClassBuilder<U>(s, "BX.Util.ShaderUtil")
        .StaticProperty("ID_Color", &U::ID_Color)
        .StaticProperty("ID_MainTex", &U::ID_MainTex)
        .StaticProperty("ID_MainTex_ST", &U::ID_MainTex_ST)
        .StaticProperty("ID_MainTex_ST2", &U::ID_MainTex_ST2)
        .StaticProperty("ID_MainTex_TexelSize", &U::ID_MainTex_TexelSize)
        .StaticProperty("ID_MaskTex", &U::ID_MaskTex)
        .StaticProperty("ID_BloomTex", &U::ID_BloomTex);
}

// Entries are kept by the wrap's cache, so a script holds them by address.
void RegisterSkeletonEntry(LuaState& s) {
    using E = Skeleton::SkeletonEntry;
    // The two play calls are not extensions of each other: the track is put before sx and sy, so
    // the third argument is sx in PlayAnimation("run", true, 1, 1) and the track in
    // PlayAnimationOnTrack("run", true, 0, 1, 1). Both hand the C++ result back to the script.
    ClassBuilder<E>(s, "Skeleton.SkeletonEntry")
        .Method("AttachSkin", [](E& e, const std::string& slots, const std::string& config, const std::string& path,
                                 const std::string& skin) { e.AttachSkin(slots, config, path, skin); })
        .Method("ClearAllSlot", &E::ClearAllSlot)
        .Method("ClearSlot", [](E& e, const std::string& slots) { e.ClearSlot(slots); })
        .Method("SetEntrySkin", [](E& e, const std::string& name) { e.SetEntrySkin(name); })
        .Method("GetEntrySkinName", &E::GetEntrySkinName)
        .Method("PlayAnimation",
                [](E& e, const std::string& name, bool loop, int sx, int sy) { return e.PlayAnimation(name, loop, sx, sy); })
        .Method("PlayAnimationOnTrack", [](E& e, const std::string& name, bool loop, int track, int sx, int sy) {
            return e.PlayAnimationOnTrack(name, loop, track, sx, sy);
        });
}
void RegisterSkeletonWrap(LuaState& s) {
    using W = Skeleton::SkeletonWrap;
    // GetSkeletonComponent returns a smart pointer, and get() strips it to a bare address, so the
    // script gets no share in the ownership. The address is good only while the wrap keeps the
    // entry, so a script should ask again after DropEntry or ClearAllCache. Of the classes here
    // with an Instance, this one and MaterialMgr are not bound as Components, and these two are
    // marked LongLived.
    ClassBuilder<W>(s, "Skeleton.SkeletonWrap")
        .LongLived()
        .StaticProperty("Instance", [] { return W::Instance(); })
        .Method("GetSkeletonComponent",
                [](W& w, engine::SceneObject* o) { return w.GetSkeletonComponent(o).get(); })
        .Method("GetSkeletonComponent",
                [](W& w, engine::SceneObject* o, bool graphic) { return w.GetSkeletonComponent(o, graphic).get(); })
        .Method("DropEntry", &W::DropEntry)
        .Method("SetAlpha", &W::SetAlpha)
        .Method("ClearAllCache", &W::ClearAllCache);
}
void RegisterGraphicsUtil(LuaState& s) {
    ClassBuilder<GraphicsUtil>(s, "GraphicsUtil")
        .Static("SetPlayerColor", &GraphicsUtil::SetPlayerColor)
        .Static("StartCapture", [](float x, float y, float w, float h, BX::ScriptFunctionRef f) {
            // The callback arrives as a ScriptFunctionRef and not as a LuaFunction, so it is run
            // through CallScript. The closure keeps its own copy of the reference, and so does not
            // depend on when StartCapture calls it.
            GraphicsUtil::StartCapture(x, y, w, h, [f](const std::string& png) { CallScript(f, png); });
        });
}
void RegisterMaterialMgr(LuaState& s) {
    using M = varnelo::MaterialMgr;
    // Follows the pattern of SkeletonWrap: no base class, marked LongLived and reached through
    // Instance.
    ClassBuilder<M>(s, "varnelo.MaterialMgr")
        .LongLived()
        .StaticProperty("Instance", [] { return M::Instance(); })
        .Method("ChangeMaterialToHidden", &M::ChangeMaterialToHidden)
        .Method("ResetMaterial", &M::ResetMaterial)
        .Method("IsHidden", [](M& m, engine::SceneObject* o) { return m.IsHidden(o); });
}

// Script functions as listeners of an engine event.
template <class E, class... Args>
void EventMembers(ClassBuilder<E>& b) {
    // Args is the event's payload and must be named by the caller, because the builder's type does
    // not reveal it: a Vector2, an int or a PointerEventData reference in the uses below. Every
    // AddListener call makes a new closure, so nothing here recognises a function that was added
    // before. Scripts can clear all listeners but have no call to remove a single one.
    b.Method("AddListener", [](E& e, lua::LuaFunction f) { e.AddListener([f](Args... a) { f.Invoke(a...); }); })
        .Method("RemoveAllListeners", &E::RemoveAllListeners);
}

void RegisterInfiniteScroll(LuaState& s) {
    using I = UI::InfiniteScroll;
    // onValueChanged hands out the address of the event inside the list, so a script adds
    // listeners to the live event and not to a copy. The event's own methods are bound by
    // RegisterScrollRectEvent, and SetDelegate, SetDelegateEx and SetTemplate are added to this
    // class later by AddSourceMembers.
    ClassBuilder<I>(s, "Engine.UI.InfiniteScroll")
        .Base<Component>()
        .Property("totalCount", &I::totalCount)
        .Property("threshold", &I::threshold)
        .Property("reverseDirection", &I::reverseDirection)
        .Property("onValueChanged", [](I& i) { return &i.onValueChanged; })
        .Method("RefillCells", [](I& i) { i.RefillCells(); })
        .Method("RefillCells", [](I& i, int offset) { i.RefillCells(offset); })
        .Method("RefillCellsFromEnd", [](I& i) { i.RefillCellsFromEnd(); })
        .Method("RefillCellsFromEnd", [](I& i, int offset) { i.RefillCellsFromEnd(offset); })
        .Method("RefreshCells", &I::RefreshCells)
        .Method("ClearCells", &I::ClearCells)
        .Method("SrollToCell", [](I& i, int index, float speed) { i.SrollToCell(index, speed); })
        .Method("SrollToCell", [](I& i, int index, float speed, int pos) {
            // The stopping position is a MovePosType passed by number, with no range check in the
            // cast. The form with two arguments leaves it to the C++ default.
            i.SrollToCell(index, speed, static_cast<I::MovePosType>(pos));
        });
}
// The scroll view's value-changed event (the normalised position).
void RegisterScrollRectEvent(LuaState& s) {
    // The builder needs a name because EventMembers takes it by non-const reference, to which a
    // temporary cannot bind. The payload type is repeated in the call so that script listeners
    // receive the Vector2.
    ClassBuilder<engine::Event<engine::Vector2>> b(s, "Engine.UI.InfiniteScroll.ScrollRectEvent");
    EventMembers<engine::Event<engine::Vector2>, engine::Vector2>(b);
}
// Adds no members. RefillCells, SrollToCell and the rest come from InfiniteScroll, including those
// that AddSourceMembers adds to it.
void RegisterHorizontalScroll(LuaState& s) {
    ClassBuilder<UI::InfiniteHorizontalScroll>(s, "Engine.UI.InfiniteHorizontalScroll").Base<UI::InfiniteScroll>();
}
void RegisterVerticalScroll(LuaState& s) {
    ClassBuilder<UI::InfiniteVerticalScroll>(s, "Engine.UI.InfiniteVerticalScroll").Base<UI::InfiniteScroll>();
}
// The sources: made from scripts, handed to a list's dataSource or templateSource.
void RegisterArraySource(LuaState& s) {
    ClassBuilder<UI::InfiniteScrollArraySource>(s, "Engine.UI.InfiniteScrollArraySource");
}
// Only the type name is bound. A source of this kind that calls a script function is built by
// SetDelegate in AddSourceMembers.
void RegisterDelegateSource(LuaState& s) {
    ClassBuilder<UI::InfiniteScrollDelegateSource>(s, "Engine.UI.InfiniteScrollDelegateSource");
}
// Also bound by name alone; SetDelegateEx builds one from a pair of script functions.
void RegisterDelegateExSource(LuaState& s) {
    ClassBuilder<UI::InfiniteScrollDelegateExSource>(s, "Engine.UI.InfiniteScrollDelegateExSource");
}
void RegisterTemplateSource(LuaState& s) {
    using T = UI::InfiniteScrollTemplateSource;
    // A script constructs it from the folder, the template name and the pool size, in that order,
    // which are the same three values that SetTemplate passes. SetTemplate saves the script from
    // making the source itself.
    ClassBuilder<T>(s, "Engine.UI.InfiniteScrollTemplateSource")
        .Constructor<std::string, std::string, int>()
        .Property("folderPath", &T::folderPath)
        .Property("templateName", &T::templateName)
        .Property("poolSize", &T::poolSize)
        .Property("inited", &T::inited)
        .Method("GetObject", &T::GetObject)
        .Method("ReturnObject", &T::ReturnObject);
}
void RegisterTemplateDelegateSource(LuaState& s) {
    using T = UI::InfiniteScrollTemplateDelegateSource;
    // The lists folderPaths and templateNames stand beside the single folderPath and templateName
    // inherited from the base, so a script sees both sets on one object.
    ClassBuilder<T>(s, "Engine.UI.InfiniteScrollTemplateDelegateSource")
        .Base<UI::InfiniteScrollTemplateSource>()
        .Property("folderPaths", &T::folderPaths)
        .Property("templateNames", &T::templateNames);
}
// Delegates from script functions: the cell and its index.
void AddSourceMembers(LuaState& s) {
    using I = UI::InfiniteScroll;
    // Extends InfiniteScroll, which RegisterInfiniteScroll must have declared by then. The order
    // of the list in PresentationScriptClasses sees to that.
    ClassBuilder<I>(s, lua::kExtend)
        .Method("SetDelegate", [](I& i, lua::LuaFunction f) {
            // Native code hands over the cell by reference, and the script gets its address along
            // with the index. The new source replaces the former one, which is freed if nothing
            // else shares it. Nothing more happens here: RefillCells and RefreshCells are separate
            // calls for the script to make.
            i.dataSource = std::make_shared<UI::InfiniteScrollDelegateSource>(
                [f](engine::Transform& cell, int index) { f.Invoke(&cell, index); });
        })
        .Method("SetDelegateEx", [](I& i, lua::LuaFunction make, lua::LuaFunction back) {
            // Both functions are needed, since there is no form with one. The first gets the cell
            // and its index, the second the cell alone, so a script that wants the index there
            // must remember it itself.
            i.dataSource = std::make_shared<UI::InfiniteScrollDelegateExSource>(
                [make](engine::Transform& cell, int index) { make.Invoke(&cell, index); },
                [back](engine::Transform& cell) { back.Invoke(&cell); });
        })
        .Method("SetTemplate", [](I& i, std::string folder, std::string name, int pool) {
            // The two strings are parameters by value, so they can be moved into the source. Only
            // templateSource is replaced; dataSource stays as it was, and a script sets the two
            // independently.
            i.templateSource = std::make_shared<UI::InfiniteScrollTemplateSource>(std::move(folder), std::move(name), pool);
        });
}

void RegisterButton(LuaState& s) {
    using B = UI::BXButton;
    // onLongPress(), onPointerUp() and onPointerDown() are accessors, and the lambdas take the
    // address of what they return, so a script adds its listeners to the button's own events and
    // not to copies.
    ClassBuilder<B>(s, "Engine.UI.BXButton")
        .Base<Component>()
        .Property("onLongPress", [](B& b) { return &b.onLongPress(); })
        .Property("onPointerUp", [](B& b) { return &b.onPointerUp(); })
        .Property("onPointerDown", [](B& b) { return &b.onPointerDown(); })
        .Method("SetBtnScale", &B::SetBtnScale)
        .Method("SetClicking", &B::SetClicking)
        .Method("RefreshRaycastArea", &B::RefreshRaycastArea);
}
void RegisterToggle(LuaState& s) {
    // isOn is given a getter and no setter, so this class lets a script read the state but not
    // assign it.
    ClassBuilder<UI::BXToggle>(s, "Engine.UI.BXToggle")
        .Base<Component>()
        .Property("isOn", [](UI::BXToggle& t) { return t.isOn(); })
        .Method("SetUI", &UI::BXToggle::SetUI);
}
void RegisterSlider(LuaState& s) {
    using S = UI::BXSlider;
    // Assignments to the limits, the value, the normalised value and the fill rectangle run the
    // slider's setters, so its own code sees each change. The direction goes through SetDirection
    // as well, after a cast from the enumerator's number.
    ClassBuilder<S>(s, "Engine.UI.BXSlider")
        .Base<Component>()
        .Property("minValue", &S::minValue, &S::SetMinValue)
        .Property("maxValue", &S::maxValue, &S::SetMaxValue)
        .Property("value", &S::value, &S::SetValue)
        .Property("normalizedValue", &S::normalizedValue, &S::SetNormalizedValue)
        .Property("direction", [](S& sl) { return static_cast<int>(sl.direction()); },
                  [](S& sl, int d) { sl.SetDirection(static_cast<S::Direction>(d)); })
        .Property("fillRect", &S::fillRect, &S::SetFillRect);
}
void RegisterDropdown(LuaState& s) {
    using D = UI::BXDropdown;
    // Hide without an argument passes false explicitly, so it means the same as Hide(false)
    // whatever default the C++ method may have. The event is handed out by address, as the
    // button's are.
    ClassBuilder<D>(s, "Engine.UI.BXDropdown")
        .Base<Component>()
        .Property("value", &D::value)
        .Property("onValueChanged", [](D& d) { return &d.onValueChanged(); })
        .Method("RefreshShownValue", &D::RefreshShownValue)
        .Method("Hide", [](D& d) { d.Hide(false); })
        .Method("Hide", [](D& d, bool immediately) { d.Hide(immediately); });
}
void RegisterDropdownEvent(LuaState& s) {
    // The payload is one int, so a script listener is called with a single number.
    ClassBuilder<UI::BXDropdown::BXDropdownEvent> b(s, "Engine.UI.BXDropdown.BXDropdownEvent");
    EventMembers<UI::BXDropdown::BXDropdownEvent, int>(b);
}
void RegisterItemDrag(LuaState& s) {
    using R = UI::RaycastItemDrag;
    // Get is static and is called on the class, not on a component. The three events are handed
    // out by address, so listeners land on the component's own events.
    ClassBuilder<R>(s, "Engine.UI.RaycastItemDrag")
        .Base<UI::Empty4RaycastOnly>()
        .Static("Get", &R::Get)
        .Property("onBeginDrag", [](R& r) { return &r.onBeginDrag(); })
        .Property("onDrag", [](R& r) { return &r.onDrag(); })
        .Property("onEndDrag", [](R& r) { return &r.onEndDrag(); });
}
void RegisterDragEvent(LuaState& s) {
    // DragEvent is nested in RaycastItemDrag in C++, but its script name leaves the owner out,
    // unlike those of ScrollRectEvent and BXDropdownEvent. The payload is a reference, so the
    // listener closure receives the caller's PointerEventData without copying it.
    ClassBuilder<UI::RaycastItemDrag::DragEvent> b(s, "Engine.UI.DragEvent");
    EventMembers<UI::RaycastItemDrag::DragEvent, ui::PointerEventData&>(b);
}

void RegisterTextureUtil(LuaState& s) {
    using U = Util::TextureUtil;
    ClassBuilder<U>(s, "BX.Util.TextureUtil")
        .Static("Crop", &U::Crop)
        .Static("Scale", &U::Scale)
        .Static("RotateClockwise90", &U::RotateClockwise90);
}

void RegisterScreenshotManager(LuaState& s) {
    using M = ScreenshotManager;
    // ScreenshotHandler takes the texture as a shared_ptr, so the call holds a share in it while
    // it runs. ScreenTexture is given a getter alone. SetOrientation expects the number of an
    // engine::ScreenOrientation value, and ScanFile takes a list of paths, not a single string.
    ClassBuilder<M>(s, "BX.ScreenshotManager")
        .Base<Component>()
        .StaticProperty("Instance", [] { return M::Instance(); })
        .Method("Screenshot", &M::Screenshot)
        .Method("SaveScreenshot", &M::SaveScreenshot)
        .Method("ShareScreenshot", &M::ShareScreenshot)
        .Method("SavePhoto", &M::SavePhoto)
        .Method("SetOrientationPortrait", &M::SetOrientationPortrait)
        .Method("SetAutoOrientation", &M::SetAutoOrientation)
        .Method("GetCurTime", &M::GetCurTime)
        .Property("ScreenTexture", [](M& m) { return m.screenTexture(); })
        .Method("ScreenshotHandler", [](M& m, std::shared_ptr<engine::Texture2D> tex) { m.ScreenshotHandler(tex); })
        .Method("ScreenShotFile", &M::ScreenShotFile)
        .Method("SetOrientation",
                [](M& m, int type) { m.SetOrientation(static_cast<engine::ScreenOrientation>(type)); })
        .Method("ScanFile", [](M& m, std::vector<std::string> paths) { m.ScanFile(paths); });
}

void RegisterBaseListBank(LuaState& s) {
    using B = UI::BaseListBank;
    // The two reading methods are bound on the base, so a script can ask a bank for its contents
    // without knowing its concrete class; ListBank below adds only the contents themselves.
    ClassBuilder<B>(s, "Engine.UI.BaseListBank")
        .Base<Component>()
        .Method("GetListContent", &B::GetListContent)
        .Method("GetListLength", &B::GetListLength);
}
void RegisterListBank(LuaState& s) {
    using B = UI::ListBank;
    ClassBuilder<B>(s, "Engine.UI.ListBank").Base<UI::BaseListBank>().Property("contents", &B::contents);
}
void RegisterListBox(LuaState& s) {
    using B = UI::ListBox;
    // contentID and content have getters alone, so a script can read which entry the box shows but
    // not change it here. The address of onBoxClick leads to the event class bound below.
    ClassBuilder<B>(s, "Engine.UI.ListBox")
        .Base<Component>()
        .Property("contentID", [](B& b) { return b.contentID; })
        .Property("content", [](B& b) { return b.content; })
        .Property("onBoxClick", [](B& b) { return &b.onBoxClick; })
        .Method("Click", &B::Click);
}
void RegisterListBoxClickEvent(LuaState& s) {
    using E = UI::ListBoxClickEvent;
    // Written out by hand, but with the same behaviour as EventMembers with an int payload. A
    // change to how script listeners are wrapped has to be made in both places.
    ClassBuilder<E>(s, "Engine.UI.ListBoxClickEvent")
        .Method("AddListener", [](E& e, lua::LuaFunction f) { e.AddListener([f](int id) { f.Invoke(id); }); })
        .Method("RemoveAllListeners", &E::RemoveAllListeners);
}
void RegisterListPositionCtrl(LuaState& s) {
    using C = UI::ListPositionCtrl;
    // listType and controlMode are integers for scripts, like the tweens' style, and are written
    // straight to the fields with no setter in between.
    ClassBuilder<C>(s, "Engine.UI.ListPositionCtrl")
        .Base<Component>()
        .Property("listType", [](C& c) { return static_cast<int>(c.listType); },
                  [](C& c, int v) { c.listType = static_cast<C::ListType>(v); })
        .Property("controlMode", [](C& c) { return static_cast<int>(c.controlMode); },
                  [](C& c, int v) { c.controlMode = static_cast<C::ControlMode>(v); })
        .Property("curvature", &C::curvature)
        .Property("boxSpacing", &C::boxSpacing)
        .Property("sliding", &C::sliding)
        .Method("MoveOneUnit", &C::MoveOneUnit)
        .Method("GetCenteredContentID", &C::GetCenteredContentID);
}

}  // namespace

std::vector<lua::BindEntry> PresentationScriptClasses() {
    // Each name here repeats the one given to the ClassBuilder inside the function, so renaming a
    // class means changing both. Where a class and its base are both in this table, the base
    // stands first, as ITweener does before the tweens and InfiniteScroll before its two
    // directions; a new entry should keep to that.
    std::vector<lua::BindEntry> out = {
        {"ITweener", RegisterTweener},
        {"AlphaTween", RegisterAlphaTween},
        {"PositionTween", RegisterPositionTween},
        {"PopUpPositionTween", RegisterPopUpPositionTween},
        {"RotationTween", RegisterRotationTween},
        {"ScaleTween", RegisterScaleTween},
        {"BX.AudioManager", RegisterAudioManager},
        {"BX.EngineAudioManager", RegisterEngineAudioManager},
        {"BX.Animation.SimpleBillboard", RegisterBillboard},
        {"BX.SpritePacker.SpritePackerManager", RegisterSpritePacker},
        {"Engine.UI.BXRuntimeImage", RegisterRuntimeImage},
        {"BX.Render.PostProcessStack", RegisterPostProcess},
        {"Skeleton.SkeletonEntry", RegisterSkeletonEntry},
        {"Skeleton.SkeletonWrap", RegisterSkeletonWrap},
        {"GraphicsUtil", RegisterGraphicsUtil},
        {"BX.Util.TextureUtil", RegisterTextureUtil},
        {"BX.ScreenshotManager", RegisterScreenshotManager},
        {"varnelo.MaterialMgr", RegisterMaterialMgr},
        {"BX.Util.ShaderUtil", RegisterShaderUtil},
        {"Engine.UI.InfiniteScroll", RegisterInfiniteScroll},
        {"Engine.UI.InfiniteScroll.ScrollRectEvent", RegisterScrollRectEvent},
        {"Engine.UI.InfiniteHorizontalScroll", RegisterHorizontalScroll},
        {"Engine.UI.InfiniteVerticalScroll", RegisterVerticalScroll},
        {"Engine.UI.InfiniteScrollArraySource", RegisterArraySource},
        {"Engine.UI.InfiniteScrollDelegateSource", RegisterDelegateSource},
        {"Engine.UI.InfiniteScrollDelegateExSource", RegisterDelegateExSource},
        {"Engine.UI.InfiniteScrollTemplateSource", RegisterTemplateSource},
        {"Engine.UI.InfiniteScrollTemplateDelegateSource",
         [](LuaState& s) {
             // This entry does two jobs. After binding the class it is named for, it extends
             // InfiniteScroll with the methods that build sources from script functions. It can do
             // so here because InfiniteScroll and the source classes are listed further up.
             RegisterTemplateDelegateSource(s);
             AddSourceMembers(s);
         }},
        {"Engine.UI.BXButton", RegisterButton},
        {"Engine.UI.BXToggle", RegisterToggle},
        {"Engine.UI.BXSlider", RegisterSlider},
        {"Engine.UI.BXDropdown", RegisterDropdown},
        {"Engine.UI.BXDropdown.BXDropdownEvent", RegisterDropdownEvent},
        {"Engine.UI.RaycastItemDrag", RegisterItemDrag},
        {"Engine.UI.DragEvent", RegisterDragEvent},
        {"Engine.UI.BaseListBank", RegisterBaseListBank},
        {"Engine.UI.ListBank", RegisterListBank},
        {"Engine.UI.ListBox", RegisterListBox},
        {"Engine.UI.ListBoxClickEvent", RegisterListBoxClickEvent},
        {"Engine.UI.ListPositionCtrl", RegisterListPositionCtrl},
    };
    // The widget classes go at the end, after everything above. Their entries are moved out of the
    // returned list, which is not used again, so they are not copied.
    for (lua::BindEntry& e : UIScriptClasses()) out.push_back(std::move(e));
    return out;
}

}  // namespace BX::Presentation
