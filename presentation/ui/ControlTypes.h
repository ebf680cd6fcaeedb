#pragma once
// The object-tree factories and copy rules of the scroll lists and controls (run by
// RegisterUIWidgetTypes; running it again changes nothing). Records use the components'
// own field names, enumerations as integers, references as paths below the object:
//   "InfiniteVerticalScroll", "InfiniteHorizontalScroll"  the "ScrollRect" fields, and
//                     totalCount, newObjectsPerFrame, threshold, reverseDirection; with
//                     templateName, a template source of folderPath + "/" + templateName
//                     and poolSize
//   "PassDragToInfiniteScroll"  Threshold [x, y]
//   "BXButton"        interactable, pressScale, buttonEffect, buttonEffectDuration,
//                     timeThreshold, longPressStatus, clickCooldown,
//                     raycastAreaDelta [left, bottom, right, top]
//   "BXToggle"        isOn, interactable, objIsOnFalse, objIsOnTrue
//   "BXSlider"        fillRect, direction, minValue, maxValue, value
//   "BXDropdown"      interactable, content, dropdownItem, totalCount, value
//   "RaycastItemDrag" raycastTarget
// Copies (engine::Instantiate) keep the settings of these components and of the dropdown
// rows (BXDropdownItem, BXDropdownItemBridge) and the invisible touch targets, so a
// pooled row or button is whole; not their listeners or runtime state.
namespace BX::Presentation {

void RegisterControlTypes();

}  // namespace BX::Presentation
