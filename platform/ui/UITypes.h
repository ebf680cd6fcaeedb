#pragma once
// What the UI layer adds to the engine's object trees and copies, run once at start-up
// (the presentation layer's start-up runs it; running it again changes nothing):
//
// Object-tree factories, records with the components' own field names (vectors as
// arrays, enumerations as integers, colours as [r, g, b(, a)]):
//   "Canvas"        renderMode, planeDistance, scaleFactor, overrideSorting, sortingOrder,
//                   sortingLayerName
//   "GraphicRaycaster" ignoreReversedGraphics; "Physics2DRaycaster" eventMask
//   "EventSystem"   pixelDragThreshold
//   "Button"        interactable (a ui::Button, which replaces the engine's plain one)
//   "Toggle"        isOn, interactable; "EventTrigger"
//   "Image"         color, raycastTarget, imageType (its type), fillMethod, fillAmount, fillOrigin,
//                   fillClockwise; "RawImage" color, raycastTarget, uvRect [x, y, w, h]
//   "HorizontalLayoutGroup", "VerticalLayoutGroup" padding [left, right, top, bottom],
//                   childAlignment, spacing, childControlWidth/Height,
//                   childForceExpandWidth/Height
//   "GridLayoutGroup" padding, childAlignment, cellSize, spacing, startCorner, startAxis,
//                   constraint, constraintCount
//   "LayoutElement" ignoreLayout, min/preferred/flexible Width/Height, layoutPriority
//   "ContentSizeFitter" horizontalFit, verticalFit
//   "ScrollRect"    content, viewport (paths below the object), horizontal, vertical,
//                   movementType, elasticity, inertia, decelerationRate, scrollSensitivity
//   "LineRenderer"  positions, loop, useWorldSpace, startWidth, endWidth,
//                   sortingLayerName, sortingOrder
//   "PolygonCollider2D" offset, points or paths
//   "PostProcessVolume" vignette {center, intensity, smoothness, roundness, color}
//
// Copy rules (engine::Instantiate) for the engine's Image, RawImage, Text, RichText,
// CanvasGroup and CanvasRenderer and for this layer's components (their settings; not
// their runtime listeners or state).
#include <nlohmann/json_fwd.hpp>

namespace ui {

class ScrollRect;

void RegisterUITypes();
// Reads a "ScrollRect" record into a scroll view (lists built on it take the same fields).
void ReadScrollRect(const nlohmann::json& record, ScrollRect& scroll);

}  // namespace ui
