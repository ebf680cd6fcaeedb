#pragma once
// The binding layer's own lists of classes: the engine's, its UI's and the tweening
// library's, as the scripts use them (README.md names every class and member). The
// application registers them first, before the program's own list, which builds on
// them: the program's components name Engine.Component as their base.
#include <vector>

#include "platform/lua/LuaSetup.h"

namespace lua {

// Engine.Object, Engine.SceneObject, Engine.Transform, Engine.Component, the value types
// (Engine.Color, Engine.Quaternion, Engine.Rect), Engine.Time, assets (Engine.Asset,
// Engine.TextAsset, Engine.Texture, Engine.Texture2D, Engine.Sprite, Engine.Material,
// Engine.Shader), Engine.Camera, Engine.Animator with Engine.AnimatorStateInfo, the
// contact and animation-event records and colliders, and the wait objects.
std::vector<Registration> EngineBindList();
// Engine.UI.Text, Engine.UI.Image, Engine.UI.RawImage, Engine.UI.Graphic,
// Engine.UI.Selectable, Engine.UI.Button, Engine.UI.Toggle, Engine.UI.Slider,
// Engine.UI.InputField, Engine.UI.ScrollRect, Engine.RectTransform, Engine.CanvasGroup,
// Engine.ClickEvent, Engine.LineRenderer and the event system's data and trigger.
std::vector<Registration> EngineUIBindList();
// Tween.Tween, Tween.Sequence, Tween.Ease and the shortcuts of Tween.Tweens.
std::vector<Registration> TweenBindList();

// All three, in that order.
std::vector<Registration> BindingLayerLists();

// The stand-ins of the packages and of the class library that the program's list names
// (its first entries): the rich-text package (RichText.*), the localisation package
// (Localization.*), the binding layer's debugger support (Lua.Debugger, Lua.DebugInfo),
// the crash-report service's agent (CrashReport.CrashReportAgent), the UI particle
// graphic (UIParticles.UIParticle) and the class library (Lib.String, Lib.IntList,
// Lib.OptionDataList).
std::vector<BindEntry> PackageClasses();

}  // namespace lua
