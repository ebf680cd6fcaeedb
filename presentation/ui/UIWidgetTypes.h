#pragma once
// The object-tree factories of the panel and widget components (run by the presentation
// start-up; running it again changes nothing). Records use the components' own field
// names, enumerations as integers:
//   "UIPanelUtility"          OnEnableEffect, OnDisableEffect, delta, time
//   "CenterOn"                scrollSpeed
//   "UITextTypeWriter"        pause, BgIsVariable, InfoBgSpaceHeight
//   "Empty4RaycastOnly"       raycastTarget
//   "Empty4RaycastWithClick"  raycastTarget, buttonEffect, clickCooldown
//   "BXDropdownItem", "BXDropdownItemBridge"  interactable
// and those of the scroll lists and controls (ControlTypes.h).
namespace BX::Presentation {

void RegisterUIWidgetTypes();

}  // namespace BX::Presentation
