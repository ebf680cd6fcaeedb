/*
 * Opens a dropdown's row list from pooled copies of its item, shows the value on the header, and
 * fades the list in and out. The first successful Show sets up the template; each Show that opens
 * the list then binds rows to indexes, lays them out and measures them before the fade starts.
 * Taps on rows come back through SetValue and Hide. Fades and the delayed deactivation are
 * coroutines of this one component, and a new fade stops them all, so the order in which they are
 * started matters.
 */
#include "presentation/ui/BXDropdown.h"

#include <algorithm>
#include <cmath>

#include "content/pools/PoolManager.h"
#include "foundation/debug/Debug.h"
#include "foundation/extensions/BXSceneObjectExtension.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Raycasters.h"
#include "platform/ui/RectTransformUtility.h"
#include "presentation/ui/detail/ChildLookup.h"
#include "presentation/ui/detail/PoolReturn.h"

namespace BX::UI {
namespace {

using Pool::PoolInflateType;
using Pool::PoolRecycleType;

// False also when there is no engine. SetValue then skips both early returns, so it stores the
// value and raises the event even if nothing changed.
bool Playing() {
    engine::Engine* e = engine::Engine::TryCurrent();
    return e && e->application().isPlaying;
}

}  // namespace

void BXDropdown::SetValue(int value) {
    if (Playing() && totalCount < 1) return;
    // std::clamp needs its upper bound at or above the lower one, hence the max with 0. With 5
    // rows a 7 becomes 4; with no rows outside play the result is 0.
    const int clamped = std::clamp(value, 0, std::max(totalCount - 1, 0));
    if (Playing() && clamped == m_Value) return;
    m_Value = clamped;
    RefreshShownValue();
    // Raised last, so handlers find the new value stored and shown. While playing, a handler that
    // sets the same value again returns early instead of recursing.
    m_OnValueChanged.Invoke(m_Value);
}

void BXDropdown::RefreshShownValue() {
    if (BXDropdownItem* item = dropdownItem.Get()) item->SetData(m_Value, true, this);
}

void BXDropdown::Awake() {
    if (!content.Get()) content = detail::FindBelow<engine::RectTransform>(transform(), contentPath);
    if (!dropdownItem.Get()) dropdownItem = detail::FindBelow<BXDropdownItem>(transform(), dropdownItemPath);
}

void BXDropdown::Start() { RefreshShownValue(); }

void BXDropdown::OnDestroy() {
    // The blocker is a child of the canvas, not of this object, so it would outlive the dropdown
    // if it were not destroyed here.
    if (engine::SceneObject* b = m_Blocker.Get()) engine::Destroy(b);
    m_Blocker = nullptr;
}

// May be null: SetupTemplate is what makes sure the content has a group, so callers check the
// result.
engine::CanvasGroup* BXDropdown::ListGroup() const {
    engine::RectTransform* c = content.Get();
    return c ? c->sceneObject()->GetComponent<engine::CanvasGroup>() : nullptr;
}

bool BXDropdown::SetupTemplate() {
    // Cleared first, so a failed setup leaves it false and the next Show tries again.
    validTemplate_ = false;
    engine::RectTransform* list = content.Get();
    if (!list) {
        Debug::LogError("The dropdown content is not assigned. The content needs to be assigned.");
        return false;
    }
    BXDropdownItem* item = dropdownItem.Get();
    if (!item || item->transform().parent() != &transform()) {
        Debug::LogError("The dropdown item is not valid. The item must be dropdown's child.");
        return false;
    }
    // The item goes to the pool as a blank template with no dropdown, a state in which a click
    // does nothing. Its header role is restored below.
    item->SetData(-1, false, nullptr);
    // The instance id keeps the pools of different dropdowns apart.
    poolName = "BXDropdown_" + std::to_string(item->sceneObject()->GetInstanceID());
    PoolManager::Instance()->InitPoolWithTemplate(poolName, item->sceneObject(), kPoolSize, false,
                                                  PoolInflateType::INCREMENT, PoolRecycleType::ACTIVE);
    item->SetData(m_Value, true, this);
    engine::SceneObject& o = *list->sceneObject();
    o.SetActive(true);
    auto* canvas = BXSceneObjectExtension::GetOrAddComponent<ui::Canvas>(&o);
    canvas->overrideSorting = true;
    canvas->sortingOrder = kListSortingOrder;
    if (const ui::Canvas* root = ui::Canvas::Nearest(*sceneObject())) canvas->sortingLayerName = root->sortingLayerName;
    BXSceneObjectExtension::GetOrAddComponent<ui::GraphicRaycaster>(&o);
    BXSceneObjectExtension::GetOrAddComponent<engine::CanvasGroup>(&o);
    o.SetActive(false);
    validTemplate_ = true;
    return true;
}

// Makes child i stand for index i. With 5 children and totalCount 3, rows 0 to 2 are rebound and
// children 4 and 3 go back; with totalCount 7, two rows come from the pool.
void BXDropdown::BindRows(engine::RectTransform& list) {
    engine::Transform& rows = list.transform();
    for (int i = 0; i < totalCount; ++i) {
        engine::Transform* row = static_cast<size_t>(i) < rows.childCount() ? rows.GetChild(static_cast<size_t>(i)) : nullptr;
        if (!row) {
            engine::SceneObject* made =
                PoolManager::Instance()->GetObjectFromPool(poolName, 1, PoolInflateType::INCREMENT, PoolRecycleType::ACTIVE);
            if (!made) {
                Debug::LogErrorFormat("[BXDropdown] {0}: the pool \"{1}\" gives no row {2}", name(), poolName, i);
                // Rows bound so far stay usable, and the next Show asks the pool again for the
                // rest.
                break;
            }
            made->transform().SetParent(&rows, false);
            row = &made->transform();
        }
        if (BXDropdownItem* item = row->sceneObject()->GetComponent<BXDropdownItem>())
            item->SetData(i, false, this);
        else
            Debug::LogErrorFormat("[BXDropdown] {0}: row {1} \"{2}\" has no dropdown item", name(), i,
                                  row->sceneObject()->name());
    }
    // The max turns a negative totalCount into 0, which would otherwise become a huge size_t. The
    // loop relies on ReturnToPool taking the row out of this parent; a row left in place would
    // keep it running forever.
    while (rows.childCount() > static_cast<size_t>(std::max(totalCount, 0))) {
        engine::Transform& last = *rows.GetChild(rows.childCount() - 1);
        if (BXDropdownItem* item = last.sceneObject()->GetComponent<BXDropdownItem>()) item->SetData(-1, false, nullptr);
        detail::ReturnToPool(last);
    }
}

void BXDropdown::Show() {
    // Runs before the checks, so it is called even when the list then stays closed. A totalCount
    // set in this callback is used by BindRows below.
    if (callbackShow) callbackShow();
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    if (!validTemplate_ && !SetupTemplate()) return;
    engine::RectTransform* list = content.Get();
    ui::Canvas* root = ui::Canvas::Nearest(*sceneObject());
    if (!list || !root) return;
    list->sceneObject()->SetActive(true);
    BindRows(*list);
    // The corners measured below depend on the rows, so the layout cannot wait for a later frame.
    ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*list);
    if (const auto* rootRect = root->sceneObject()->GetComponent<engine::RectTransform>()) {
        // Only vertical overflow counts. For a canvas from y = -540 with height 1080, a corner at
        // -600 lies outside and causes a flip. Hide does not undo the flip, so the next Show
        // measures the content as it was left.
        const engine::Rect bounds = ui::RectTransformUtility::LocalRect(*rootRect);
        const ui::Corners corners = ui::RectTransformUtility::CornersIn(*list, root->transform());
        const bool outside = std::any_of(corners.begin(), corners.end(), [&](const engine::Vector3& p) {
            return p.y < bounds.y || p.y > bounds.y + bounds.height;
        });
        if (outside) ui::RectTransformUtility::FlipLayoutOnAxis(*list, ui::RectAxis::Vertical, false, false);
    }
    // AlphaFadeList does nothing for a group already at its target, so starting from 0 makes the
    // fade-in run.
    if (engine::CanvasGroup* group = ListGroup()) group->SetAlpha(0);
    // Also stops a deactivation still pending from a recent Hide, which would otherwise switch the
    // reopened list off.
    AlphaFadeList(kFadeTime, 1);
    if (!m_Blocker.Get())
        if (const auto* listCanvas = list->sceneObject()->GetComponent<ui::Canvas>()) CreateBlocker(*root, *listCanvas);
}

void BXDropdown::CreateBlocker(ui::Canvas& root, const ui::Canvas& listCanvas) {
    engine::SceneObject* b = engine::SceneObject::Create("Blocker");
    b->transform().SetParent(&root.transform(), false);
    auto* rect = b->AddComponent<engine::RectTransform>();
    // Corner anchors with zero size delta and zero offset stretch the blocker over the canvas,
    // whatever its size.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetSizeDelta({0, 0});
    rect->SetAnchoredPosition({0, 0});
    auto* canvas = b->AddComponent<ui::Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingLayerName = listCanvas.sortingLayerName;
    // With the list at 30000 the blocker gets 29999: rows still receive their taps, while what
    // lies lower is covered.
    canvas->sortingOrder = listCanvas.sortingOrder - 1;
    b->AddComponent<ui::GraphicRaycaster>();
    // Invisible, but it gives the ray caster a graphic to hit.
    b->AddComponent<engine::Image>()->color = engine::Color::clear();
    // The listener holds a handle, not a raw pointer, so a tap after the dropdown is gone does
    // nothing.
    const engine::Handle<BXDropdown> self(this);
    b->AddComponent<ui::Button>()->onClick.AddListener([self] {
        if (BXDropdown* d = self.Get()) d->Hide();
    });
    m_Blocker = b;
}

void BXDropdown::Hide(bool immediately) {
    // Called on every Hide, even if the list is already closed.
    if (callbackHide) callbackHide();
    if (engine::RectTransform* list = content.Get()) {
        // An inactive dropdown cannot run the fade: it hides at once.
        if (immediately || !isActiveAndEnabled()) {
            // Ends a running fade or pending deactivation, so neither acts on the list later.
            StopAllCoroutines();
            if (engine::CanvasGroup* group = ListGroup()) group->SetAlpha(0);
            list->sceneObject()->SetActive(false);
        } else {
            // The fade must be started first: it stops all coroutines and would cancel the
            // deactivation if that were already running.
            AlphaFadeList(kFadeTime, 0);
            StartCoroutine(DeactivateListAfter(kFadeTime));
        }
    }
    // The blocker goes at once, so taps reach the screen below while the list is still fading.
    if (engine::SceneObject* b = m_Blocker.Get()) engine::Destroy(b);
    m_Blocker = nullptr;
}

void BXDropdown::AlphaFadeList(float duration, float alpha) {
    // Stops every coroutine of this component, so one added for another purpose would be cut off
    // here too. This happens even when no new fade follows.
    StopAllCoroutines();
    engine::CanvasGroup* group = ListGroup();
    if (!group || std::fabs(group->alpha() - alpha) < 1e-6f || !isActiveAndEnabled()) return;
    StartCoroutine(FadeList(group, alpha, duration));
}

engine::Routine BXDropdown::FadeList(engine::Handle<engine::CanvasGroup> group, float to, float duration) {
    const float from = group->alpha();
    float elapsed = 0;
    while (elapsed < duration) {
        co_yield nullptr;
        engine::CanvasGroup* g = group.Get();
        if (!g) co_return;
        elapsed += engine::Time::unscaledDeltaTime();
        g->SetAlpha(from + (to - from) * std::min(elapsed / duration, 1.0f));
    }
    if (engine::CanvasGroup* g = group.Get()) g->SetAlpha(to);
}

engine::Routine BXDropdown::DeactivateListAfter(float seconds) {
    // Real time, like the unscaled time of the fade, keeps running when the game's time scale is
    // 0, so a paused game still closes the list.
    const float end = engine::Time::realtimeSinceStartup() + seconds;
    while (engine::Time::realtimeSinceStartup() < end) co_yield nullptr;
    if (engine::RectTransform* list = content.Get()) list->sceneObject()->SetActive(false);
}

}  // namespace BX::UI
