/*
 * Fills two engine registries for the UI components: factories, which set up a component from a
 * JSON record of editor data, and cloners, which copy settings from one component to another of
 * the same type. RegisterUITypes runs both. Small helpers hold the fields that related types
 * share, so the layout groups and the two label types are handled alike. The lists differ: labels,
 * canvas groups and canvas renderers have only a cloner here, while the scroll view, event system,
 * event trigger, physics raycaster and post-process volume have only a factory. A new field on a
 * type in both lists needs a line in each.
 */
#include "platform/ui/UITypes.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Canvas.h"
#include "platform/engine/EditorData.h"
#include "platform/engine/Image.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/ObjectTree.h"
#include "platform/engine/RichText.h"
#include "platform/engine/UI.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LineRenderer.h"
#include "platform/ui/PolygonCollider2D.h"
#include "platform/ui/PostProcessVolume.h"
#include "platform/ui/Raycasters.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Toggle.h"

namespace ui {
namespace {

using json = nlohmann::json;
using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

using engine::editor::Floats;
using engine::editor::Read;
using engine::editor::RegisterComponent;

// [left, right, top, bottom].
void Read(const json& d, const char* key, RectOffset& into) {
    // This overload stands beside the engine's Read from the using declaration, so padding is read
    // with the same call as other fields. The casts cut towards zero (7.9 becomes 7, -1.5 becomes
    // -1). A missing key or a value Floats refuses leaves the old offsets whole.
    float v[4];
    if (auto it = d.find(key); it != d.end() && Floats(*it, v, 4))
        into = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])};
}

std::vector<Vector2> Points(const json& v) {
    std::vector<Vector2> out;
    // Anything but an array gives no points. An entry Floats refuses is skipped, so the points
    // after it move up and the result can be shorter than the input.
    if (!v.is_array()) return out;
    for (const json& p : v) {
        float xy[2];
        if (Floats(p, xy, 2)) out.push_back({xy[0], xy[1]});
    }
    return out;
}

// The fields common to the line and grid layouts; it takes the base class so each of their readers
// can start with it.
void ReadGroup(const json& d, LayoutGroup& g) {
    Read(d, "padding", g.padding);
    Read(d, "childAlignment", g.childAlignment);
}

void ReadLine(const json& d, HorizontalOrVerticalLayoutGroup& g) {
    ReadGroup(d, g);
    Read(d, "spacing", g.spacing);
    Read(d, "childControlWidth", g.childControlWidth);
    Read(d, "childControlHeight", g.childControlHeight);
    Read(d, "childForceExpandWidth", g.childForceExpandWidth);
    Read(d, "childForceExpandHeight", g.childForceExpandHeight);
}

// Each entry pairs the component name used in the editor data with a function that fills a
// component from its record. Names and keys are part of that data's format, so changing one here
// means changing the data too.
void RegisterFactories() {
    RegisterComponent<Canvas>("Canvas", [](const json& d, Canvas& c) {
        Read(d, "renderMode", c.renderMode);
        Read(d, "planeDistance", c.planeDistance);
        Read(d, "scaleFactor", c.scaleFactor);
        Read(d, "overrideSorting", c.overrideSorting);
        Read(d, "sortingOrder", c.sortingOrder);
        Read(d, "sortingLayerName", c.sortingLayerName);
    });
    RegisterComponent<GraphicRaycaster>("GraphicRaycaster",
                              [](const json& d, GraphicRaycaster& r) { Read(d, "ignoreReversedGraphics", r.ignoreReversedGraphics); });
    RegisterComponent<Physics2DRaycaster>("Physics2DRaycaster", [](const json& d, Physics2DRaycaster& r) { Read(d, "eventMask", r.eventMask); });
    RegisterComponent<EventSystem>("EventSystem", [](const json& d, EventSystem& e) { Read(d, "pixelDragThreshold", e.pixelDragThreshold); });
    RegisterComponent<Button>("Button", [](const json& d, Button& b) { Read(d, "interactable", b.interactable); });
    RegisterComponent<Toggle>("Toggle", [](const json& d, Toggle& t) {
        // The value sits behind accessors, so it is read into a local that starts as the toggle's
        // own value; a record that does not change it writes the same value back. Setting it
        // without notice keeps loading from invoking onValueChanged.
        bool on = t.isOn();
        Read(d, "isOn", on);
        t.SetIsOnWithoutNotify(on);
        Read(d, "interactable", t.interactable);
    });
    // No fields are read, but the entry is still needed for the name to be known to the registry.
    RegisterComponent<EventTrigger>("EventTrigger", [](const json&, EventTrigger&) {});
    RegisterComponent<engine::Image>("Image", [](const json& d, engine::Image& i) {
        Read(d, "color", i.color);
        Read(d, "raycastTarget", i.raycastTarget);
        Read(d, "imageType", i.type);  // "type" names the component
        Read(d, "fillMethod", i.fillMethod);
        Read(d, "fillOrigin", i.fillOrigin);
        Read(d, "fillClockwise", i.fillClockwise);
        // As with the toggle, a local seeded with the current amount goes through the setter, so a
        // record without this key keeps the amount.
        float amount = i.fillAmount();
        Read(d, "fillAmount", amount);
        i.SetFillAmount(amount);
    });
    RegisterComponent<engine::RawImage>("RawImage", [](const json& d, engine::RawImage& i) {
        Read(d, "color", i.color);
        Read(d, "raycastTarget", i.raycastTarget);
        float r[4];
        // The rectangle is replaced as a whole or not at all, never by some of its four numbers.
        if (auto it = d.find("uvRect"); it != d.end() && Floats(*it, r, 4)) i.uvRect = {r[0], r[1], r[2], r[3]};
    });
    RegisterComponent<HorizontalLayoutGroup>("HorizontalLayoutGroup", [](const json& d, HorizontalLayoutGroup& g) { ReadLine(d, g); });
    RegisterComponent<VerticalLayoutGroup>("VerticalLayoutGroup", [](const json& d, VerticalLayoutGroup& g) { ReadLine(d, g); });
    // The grid shares only padding and alignment with the line layouts; its spacing is its own
    // field, read here and not by ReadLine.
    RegisterComponent<GridLayoutGroup>("GridLayoutGroup", [](const json& d, GridLayoutGroup& g) {
        ReadGroup(d, g);
        Read(d, "cellSize", g.cellSize);
        Read(d, "spacing", g.spacing);
        Read(d, "startCorner", g.startCorner);
        Read(d, "startAxis", g.startAxis);
        Read(d, "constraint", g.constraint);
        Read(d, "constraintCount", g.constraintCount);
    });
    RegisterComponent<LayoutElement>("LayoutElement", [](const json& d, LayoutElement& e) {
        Read(d, "ignoreLayout", e.ignoreLayout);
        Read(d, "minWidth", e.minWidth);
        Read(d, "minHeight", e.minHeight);
        Read(d, "preferredWidth", e.preferredWidth);
        Read(d, "preferredHeight", e.preferredHeight);
        Read(d, "flexibleWidth", e.flexibleWidth);
        Read(d, "flexibleHeight", e.flexibleHeight);
        Read(d, "layoutPriority", e.layoutPriority);
    });
    RegisterComponent<ContentSizeFitter>("ContentSizeFitter", [](const json& d, ContentSizeFitter& f) {
        Read(d, "horizontalFit", f.horizontalFit);
        Read(d, "verticalFit", f.verticalFit);
    });
    // A named function instead of a lambda: it lies outside the anonymous namespace and takes a
    // ScrollRect reference, so it can also fill types derived from the scroll view.
    RegisterComponent<ScrollRect>("ScrollRect", ReadScrollRect);
    RegisterComponent<LineRenderer>("LineRenderer", [](const json& d, LineRenderer& l) {
        // An array replaces the whole line, even an empty one, which leaves no positions; any
        // other value keeps what the renderer had. Entries that do not give three floats are left
        // out, joining their neighbours directly.
        if (auto it = d.find("positions"); it != d.end() && it->is_array()) {
            std::vector<Vector3> ps;
            for (const json& p : *it) {
                float v[3];
                if (Floats(p, v, 3)) ps.push_back({v[0], v[1], v[2]});
            }
            l.SetPositions(std::move(ps));
        }
        Read(d, "loop", l.loop);
        Read(d, "useWorldSpace", l.useWorldSpace);
        Read(d, "startWidth", l.startWidth);
        Read(d, "endWidth", l.endWidth);
        Read(d, "sortingLayerName", l.sortingLayerName);
        Read(d, "sortingOrder", l.sortingOrder);
    });
    RegisterComponent<PolygonCollider2D>("PolygonCollider2D", [](const json& d, PolygonCollider2D& c) {
        Read(d, "offset", c.offset);
        // "points" comes first and "paths" second, so with both present the paths are applied over
        // the points. A "points" value that is no array sets an empty list, while such a "paths"
        // value is ignored.
        if (auto it = d.find("points"); it != d.end()) c.SetPoints(Points(*it));
        if (auto it = d.find("paths"); it != d.end() && it->is_array()) {
            // The count is set first so that every index written below exists. A path that is no
            // array becomes an empty path and keeps its place, so later paths keep their indices.
            c.SetPathCount(static_cast<int>(it->size()));
            for (size_t i = 0; i < it->size(); ++i) c.SetPath(static_cast<int>(i), Points((*it)[i]));
        }
    });
    RegisterComponent<PostProcessVolume>("PostProcessVolume", [](const json& d, PostProcessVolume& v) {
        auto it = d.find("vignette");
        // Without a vignette object the profile is left as it is and gains no settings. The fields
        // below are read from this nested object, not from the component's record.
        if (it == d.end() || !it->is_object()) return;
        Vignette* vg = v.profile->AddSettings<Vignette>();
        Read(*it, "enabled", vg->enabled);
        Read(*it, "center", vg->center);
        Read(*it, "intensity", vg->intensity);
        Read(*it, "smoothness", vg->smoothness);
        Read(*it, "roundness", vg->roundness);
        Read(*it, "color", vg->color);
    });
}

// The counterpart of ReadGroup: a field added to one belongs in the other, or clones would lose
// it.
void CopyGroup(const LayoutGroup& from, LayoutGroup& to) {
    to.padding = from.padding;
    to.childAlignment = from.childAlignment;
}

// Takes the shared base, so the horizontal and vertical cloners both use it.
void CopyLine(const HorizontalOrVerticalLayoutGroup& from, HorizontalOrVerticalLayoutGroup& to) {
    CopyGroup(from, to);
    to.spacing = from.spacing;
    to.childControlWidth = from.childControlWidth;
    to.childControlHeight = from.childControlHeight;
    to.childForceExpandWidth = from.childForceExpandWidth;
    to.childForceExpandHeight = from.childForceExpandHeight;
}

// Works for any label type with these members; the text goes through its accessors, the rest are
// plain fields.
template <class Label>
void CopyLabel(const Label& from, Label& to) {
    to.SetText(from.text());
    to.fontSize = from.fontSize;
    to.lineSpacing = from.lineSpacing;
    to.wordWrap = from.wordWrap;
    to.raycastTarget = from.raycastTarget;
}

// In each cloner f is the source and t the copy being filled. Only what is listed is carried over;
// anything else on the copy stays as it was.
void RegisterCloners() {
    using engine::RegisterCloner;
    RegisterCloner<engine::Image>([](const engine::Image& f, engine::Image& t) {
        t.sprite = f.sprite;
        t.color = f.color;
        t.raycastTarget = f.raycastTarget;
        t.SetMaterial(f.material());
        t.type = f.type;
        t.fillMethod = f.fillMethod;
        t.fillOrigin = f.fillOrigin;
        t.fillClockwise = f.fillClockwise;
        // The amount is private to the image, so it is copied through the same setter the factory
        // uses.
        t.SetFillAmount(f.fillAmount());
    });
    RegisterCloner<engine::RawImage>([](const engine::RawImage& f, engine::RawImage& t) {
        t.texture = f.texture;
        t.uvRect = f.uvRect;
        t.color = f.color;
        t.raycastTarget = f.raycastTarget;
        t.material = f.material;
    });
    RegisterCloner<engine::Text>(CopyLabel<engine::Text>);
    RegisterCloner<engine::RichText>(CopyLabel<engine::RichText>);
    RegisterCloner<engine::CanvasGroup>([](const engine::CanvasGroup& f, engine::CanvasGroup& t) {
        t.SetAlpha(f.alpha());
        t.interactable = f.interactable;
        t.blocksRaycasts = f.blocksRaycasts;
        t.ignoreParentGroups = f.ignoreParentGroups;
    });
    RegisterCloner<engine::CanvasRenderer>(
        [](const engine::CanvasRenderer& f, engine::CanvasRenderer& t) { t.SetColor(f.GetColor()); });
    RegisterCloner<Canvas>([](const Canvas& f, Canvas& t) {
        t.renderMode = f.renderMode;
        t.planeDistance = f.planeDistance;
        t.scaleFactor = f.scaleFactor;
        t.overrideSorting = f.overrideSorting;
        t.sortingOrder = f.sortingOrder;
        t.sortingLayerName = f.sortingLayerName;
        // The factory reads no camera, so this line is what gives a cloned canvas its camera.
        t.SetWorldCamera(f.worldCamera());
    });
    RegisterCloner<GraphicRaycaster>(
        [](const GraphicRaycaster& f, GraphicRaycaster& t) { t.ignoreReversedGraphics = f.ignoreReversedGraphics; });
    RegisterCloner<Button>([](const Button& f, Button& t) { t.interactable = f.interactable; });
    RegisterCloner<Toggle>([](const Toggle& f, Toggle& t) {
        t.interactable = f.interactable;
        // Copying the value must not look like a user's change, so no listener is told. The
        // listeners themselves are not copied here.
        t.SetIsOnWithoutNotify(f.isOn());
    });
    RegisterCloner<LayoutElement>([](const LayoutElement& f, LayoutElement& t) {
        t.ignoreLayout = f.ignoreLayout;
        t.minWidth = f.minWidth;
        t.minHeight = f.minHeight;
        t.preferredWidth = f.preferredWidth;
        t.preferredHeight = f.preferredHeight;
        t.flexibleWidth = f.flexibleWidth;
        t.flexibleHeight = f.flexibleHeight;
        t.layoutPriority = f.layoutPriority;
    });
    RegisterCloner<HorizontalLayoutGroup>(
        [](const HorizontalLayoutGroup& f, HorizontalLayoutGroup& t) { CopyLine(f, t); });
    RegisterCloner<VerticalLayoutGroup>([](const VerticalLayoutGroup& f, VerticalLayoutGroup& t) { CopyLine(f, t); });
    RegisterCloner<GridLayoutGroup>([](const GridLayoutGroup& f, GridLayoutGroup& t) {
        // Padding and alignment come from the shared helper, the grid's own fields follow.
        CopyGroup(f, t);
        t.startCorner = f.startCorner;
        t.startAxis = f.startAxis;
        t.cellSize = f.cellSize;
        t.spacing = f.spacing;
        t.constraint = f.constraint;
        t.constraintCount = f.constraintCount;
    });
    RegisterCloner<ContentSizeFitter>([](const ContentSizeFitter& f, ContentSizeFitter& t) {
        t.horizontalFit = f.horizontalFit;
        t.verticalFit = f.verticalFit;
    });
    RegisterCloner<PolygonCollider2D>([](const PolygonCollider2D& f, PolygonCollider2D& t) {
        t.offset = f.offset;
        // Sizes the copy before its paths are written, as in the factory; a source with no paths
        // leaves the copy with none.
        t.SetPathCount(f.pathCount());
        for (int i = 0; i < f.pathCount(); ++i) t.SetPath(i, f.GetPath(i));
    });
    RegisterCloner<LineRenderer>([](const LineRenderer& f, LineRenderer& t) {
        t.SetPositions(f.positions());
        t.loop = f.loop;
        t.useWorldSpace = f.useWorldSpace;
        t.startWidth = f.startWidth;
        t.endWidth = f.endWidth;
        // The gradient and the material below are not among the fields the factory reads, so a
        // clone gets them from here alone.
        t.SetColorGradient(f.colorGradient());
        t.sortingLayerName = f.sortingLayerName;
        t.sortingOrder = f.sortingOrder;
        t.SetSharedMaterial(f.sharedMaterial());
    });
}

}  // namespace

void ReadScrollRect(const nlohmann::json& d, ScrollRect& s) {
    // Content and viewport are stored as paths, not handles; the scroll view looks them up when it
    // wakes, so this has to run before that. A handle already set by then wins over its path.
    Read(d, "content", s.contentPath);
    Read(d, "viewport", s.viewportPath);
    Read(d, "horizontal", s.horizontal);
    Read(d, "vertical", s.vertical);
    Read(d, "movementType", s.movementType);
    Read(d, "elasticity", s.elasticity);
    Read(d, "inertia", s.inertia);
    Read(d, "decelerationRate", s.decelerationRate);
    Read(d, "scrollSensitivity", s.scrollSensitivity);
}

// Has to run before editor data with these components is loaded or objects holding them are
// cloned, since the entries do not exist until then.
void RegisterUITypes() {
    RegisterFactories();
    RegisterCloners();
}

}  // namespace ui
