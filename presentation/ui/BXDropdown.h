#pragma once
// BX::UI::BXDropdown: the game's dropdown list. The closed dropdown shows its
// `dropdownItem` (a direct child, the row header); Show() opens `content`, a list of
// `totalCount` rows that are pooled copies of that item, each told its index.
//   first Show  sets the template up: the item is reset, a pool "BXDropdown_<item's
//               instance id>" of 10 copies is made (filled over the next frames), the
//               item shows the value, and the content gets its own canvas (sorting
//               overridden, order 30000, the sorting layer of the dropdown's canvas), a
//               ray caster and a canvas group. Without content it logs "The dropdown
//               content is not assigned. The content needs to be assigned."; with an item
//               that is missing or not its direct child "The dropdown item is not valid.
//               The item must be dropdown's child.", and opens nothing.
//   Show        callbackShow first; then, on an active and interactable dropdown under a
//               canvas: rows 0 .. totalCount-1 reuse the content's children and take the
//               rest from the pool; children beyond are reset and returned, the last
//               first; the content flips vertically when it would leave its canvas; it
//               fades in over 0.15 s of unscaled time, and a full-screen "Blocker" under
//               the canvas, one order below the list, closes it when tapped.
//   Hide        callbackHide first; the content fades out over 0.15 s and is deactivated
//               0.15 s of real time later (Hide(true): at once); the blocker goes.
//   value       limited to 0 .. totalCount-1; while playing, a list without rows and a
//               value that stays the same change nothing; a new value is shown on the
//               item and told to onValueChanged.
// Mended: a second Show keeps the one blocker (no orphan blocker swallowing taps, and a
// destroyed dropdown takes its blocker along); onValueChanged compares the clamped
// value, so 7 on a list whose value is already 4 of 5 rows raises nothing; a row without
// a dropdown item, or a failed pool take, is skipped with a log; hiding an inactive
// dropdown (whose fade could not run) hides at once. Main thread only.
#include <functional>
#include <string>

#include "platform/engine/Canvas.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/UI.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"
#include "presentation/ui/BXDropdownItem.h"

namespace BX::UI {

class BXDropdown : public ui::Selectable, public IDropdown {
public:
    using BXDropdownEvent = engine::Event<int>;
    static constexpr float kFadeTime = 0.15f;
    static constexpr int kListSortingOrder = 30000;
    static constexpr int kPoolSize = 10;

    engine::Handle<engine::RectTransform> content;
    int totalCount = 0;
    engine::Handle<BXDropdownItem> dropdownItem;
    std::string poolName;
    std::function<void()> callbackShow;
    std::function<void()> callbackHide;
    // Editor data: paths below the dropdown, looked up when it wakes while unset.
    std::string contentPath, dropdownItemPath;

    int value() const { return m_Value; }
    void SetValue(int value) override;
    BXDropdownEvent& onValueChanged() { return m_OnValueChanged; }
    bool validTemplate() const { return validTemplate_; }
    engine::SceneObject* blocker() const { return m_Blocker.Get(); }

    void RefreshShownValue();
    void Show() override;
    void Hide() override { Hide(false); }
    void Hide(bool immediately);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool SetupTemplate();
    void BindRows(engine::RectTransform& list);
    void CreateBlocker(ui::Canvas& root, const ui::Canvas& listCanvas);
    void AlphaFadeList(float duration, float alpha);
    engine::CanvasGroup* ListGroup() const;
    engine::Routine FadeList(engine::Handle<engine::CanvasGroup> group, float to, float duration);
    engine::Routine DeactivateListAfter(float seconds);

    int m_Value = 0;
    BXDropdownEvent m_OnValueChanged;
    engine::Handle<engine::SceneObject> m_Blocker;
    bool validTemplate_ = false;
};

}  // namespace BX::UI
