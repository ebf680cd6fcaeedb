#pragma once
// A hint cell of the tutorial panel: a frame around the hinted target and an arrow that
// sits at one of its anchors. ShowHintParam.HintType chooses what shows:
//   JUST_CELL 0: the frame;  WITH_ARROW 1: frame and arrow;  JUST_ARROW 2: the arrow;
//   NOTHING 3 (and any value out of range): neither;
//   HIDE_IMAGE 4: frame (its image disabled) and arrow.
// No type enables the frame's image again once HIDE_IMAGE disabled it. Main thread only.
#include <cstdint>
#include <vector>

#include "platform/engine/RectTransform.h"
#include "platform/engine/SceneObject.h"
#include "tutorial/data/FtueTypes.h"

namespace BX::FTUE {

enum class HintCellType : int32_t { JUST_CELL = 0, WITH_ARROW = 1, JUST_ARROW = 2, NOTHING = 3, HIDE_IMAGE = 4 };

class HintCellView final : public engine::Component {
public:
    engine::Handle<engine::RectTransform> CurrentTransform;  // handed to the mask as the hint
    engine::Handle<engine::SceneObject> ArrowPosObj;         // its children are the arrow anchors
    std::vector<engine::Handle<engine::SceneObject>> ArrowPosList;
    engine::Handle<engine::RectTransform> HintCell;  // the frame (with an image)
    engine::Handle<engine::RectTransform> HintArrow;
    engine::Handle<engine::RectTransform> ArrowParent;

    void Show() { sceneObject()->SetActive(true); }
    void Hide() { sceneObject()->SetActive(false); }
    void BindData(const ShowHintParam& param);
    // Moves the arrow to anchor `index` (0 <= index < anchors; else it stays).
    void SetArrowPos(int32_t index);
    // ArrowParent takes the target's placement; the frame is stretched over it.
    void SetArrowParentAligh(engine::RectTransform* targetRect);
    void SetPos(float x, float y, float width, float height);  // does nothing

protected:
    void Awake() override { FillAnchors(); }

private:
    void FillAnchors();
};

// Fills an empty anchor list with the children of the anchor object, in order (the
// panels' lists are set in the scene or taken from their anchor objects).
void FillAnchorList(std::vector<engine::Handle<engine::SceneObject>>& list, engine::SceneObject* anchorObject);
// The anchor at `index`, or nullptr when the index is negative, past the list or the
// anchor is gone.
engine::SceneObject* AnchorAt(const std::vector<engine::Handle<engine::SceneObject>>& list, int32_t index);
// Puts `child` under `anchor`, keeping its local placement values, at local position zero.
void PlaceAtAnchor(engine::SceneObject& child, engine::SceneObject& anchor);

}  // namespace BX::FTUE
