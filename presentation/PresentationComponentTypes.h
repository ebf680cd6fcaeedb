#pragma once
// What the application runs once at start-up, before the first scene loads, so that
// scenes and templates can hold the presentation components and bundles can carry
// curve-animator data: the object-tree factories below, the "BXAnimatorData" settings
// decoder, the curve animator's two processor factories, the UI layer's types
// (ui::RegisterUITypes) and the UI widgets' (ui/UIWidgetTypes.h). Running it again
// changes nothing.
//
// Component records use the components' own field names ("Name" is a type):
//   tweens: "AlphaTween", "ColorTween", "PositionTween", "PopUpPositionTween",
//     "RotationTween", "ScaleTween", "TransformTween": their own settings ("from", "to",
//     "mStyle", "mAlphaDelay", "mPosDuration", "mAnimationCurve", "isLocal", ...) and the
//     base's "method", "ignoreTimeScale", "steeperCurves", "tweenGroup"; vectors as
//     [x, y, z], colours as [r, g, b, a], curves as engine::ReadAnimationCurve reads
//     them (null: none), enumerations as integers. The callback lists "onFinished",
//     "onBegining" and "onPlaying" hold authored callbacks [{"target": path, "message":
//     name}]: each sends the named message to the object at that path from the tween's
//     object ("" itself, ".." its parent, a leading "/" the tree's root). A
//     TransformTween's "from" and "to" are such paths.
//   "BXAnimator": "animatorData" (an asset path, loaded through the resource manager,
//     or an inline data record), "randomOffset".
//   "Sheet4Image", "Sheet4SpriteRenderer", "Sheet4Renderer": "animType", "interval",
//     "animData": {"sprites": [asset path | {"sheet", "sprite"}], "flipX", "flipY"},
//     and for the image "needSetActive".
//   "RotateAnimation": "rotateSpeed", "isLocal", "ignoreTimeScale".
//   "SimpleBillboard": "cameraToFace" (a scene path), "inverseDirection",
//     "updateInterval", "billboardType" (its `type`: the record's "type" names the
//     component), "axis". "OrbitBillboard": "cameraToFace",
//     "anchorObject" (a scene path), "anchorPosition", "distToAnchor",
//     "updateInterval", "inverseDirection". Scene paths are found at the first frame.
//   "TextureSpriteRenderer", "WaterSurface", "WaterRipple": graphics/GraphicsComponentTypes.h.
namespace BX::Presentation {

void RegisterPresentationTypes();

}  // namespace BX::Presentation
