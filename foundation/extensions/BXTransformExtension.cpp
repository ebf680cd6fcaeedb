/*
 * Changes single components of a transform's position, rotation or scale, and reads or alters the
 * hierarchy around it. The component setters hand a small lambda to one of four Edit helpers,
 * which check the pointer, read the vector, let the lambda change it and write the whole vector
 * back. The remaining functions that take a transform call Present directly, which logs the
 * operation's name when the pointer is null. GetPath keeps its scratch list at file level, so two
 * calls must not overlap on different threads.
 */
#include "foundation/extensions/BXTransformExtension.h"

#include "foundation/debug/Debug.h"
#include "foundation/extensions/BXSceneObjectExtension.h"
#include "foundation/pools/StringBuilderPool.h"
#include "foundation/text/Utf16.h"
#include "platform/engine/EulerAngles.h"

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// The scratch list of GetPath, reused so that a call allocates only its result.
std::vector<const std::string*> pathParts;

// The guard in front of every transform access here, called directly or through an Edit helper.
// False means the failure is already logged under op, so the caller only has to return its empty
// result.
bool Present(const Transform* t, const char* op) {
    if (t) return true;
    BX::Debug::LogErrorFormat("[BXTransformExtension] {0}: the transform is missing", op);
    return false;
}

// Read, replace the named components, write back.
template <class F>
void EditPosition(Transform* t, const char* op, F edit) {
    // The lambda gets a local copy, so the transform sees a single write that also carries the
    // components left alone: SetX with 5 on (1, 2, 3) writes (5, 2, 3).
    if (!Present(t, op)) return;
    Vector3 v = t->position();
    edit(v);
    t->SetPosition(v);
}

// The same steps on the position relative to the parent. Under an unrotated, unscaled parent at
// (10, 0, 0), a local x of 2 is a world x of 12.
template <class F>
void EditLocalPosition(Transform* t, const char* op, F edit) {
    if (!Present(t, op)) return;
    Vector3 v = t->localPosition();
    edit(v);
    t->SetLocalPosition(v);
}

// The angles are read and written as a triple through the engine's free functions. Sums are not
// wrapped here, so adding 20 to an angle read as 350 hands 370 to the engine.
template <class F>
void EditLocalEuler(Transform* t, const char* op, F edit) {
    if (!Present(t, op)) return;
    Vector3 v = engine::localEulerAngles(*t);
    edit(v);
    engine::SetLocalEulerAngles(*t, v);
}

// Factors are replaced, not multiplied: SetLocalScaleX with 2 on (3, 1, 1) writes (2, 1, 1).
template <class F>
void EditLocalScale(Transform* t, const char* op, F edit) {
    if (!Present(t, op)) return;
    Vector3 v = t->localScale();
    edit(v);
    t->SetLocalScale(v);
}

}  // namespace

// Lets the template in the header log without including the debug code there; the null argument
// forces the logging branch of Present.
void BXTransformExtension::LogMissing(const char* operation) { Present(nullptr, operation); }

// Defined here so that the header's template can compare names without including Utf16.h.
bool BXTransformExtension::NameEquals(std::string_view a, std::string_view b) {
    return BX::Text::Utf16::OrdinalEquals(a, b);
}

// ---- world position ----

void BXTransformExtension::SetX(Transform* t, float x) { EditPosition(t, "SetX", [=](Vector3& v) { v.x = x; }); }
void BXTransformExtension::SetY(Transform* t, float y) { EditPosition(t, "SetY", [=](Vector3& v) { v.y = y; }); }
void BXTransformExtension::SetZ(Transform* t, float z) { EditPosition(t, "SetZ", [=](Vector3& v) { v.z = z; }); }
void BXTransformExtension::SetXY(Transform* t, float x, float y) {
    EditPosition(t, "SetXY", [=](Vector3& v) { v.x = x; v.y = y; });
}
void BXTransformExtension::SetXZ(Transform* t, float x, float z) {
    EditPosition(t, "SetXZ", [=](Vector3& v) { v.x = x; v.z = z; });
}
void BXTransformExtension::SetXYZ(Transform* t, float x, float y, float z) {
    // The lambda overwrites the whole vector, so the value read first has no effect; going through
    // the helper still gives the null check and the log.
    EditPosition(t, "SetXYZ", [=](Vector3& v) { v = Vector3(x, y, z); });
}
void BXTransformExtension::SetAnotherXYZ(Transform* t, Transform* another) {
    // The checks run left to right and stop at the first failure, so with both missing only one
    // message is logged. With either missing, t does not move.
    if (!Present(t, "SetAnotherXYZ") || !Present(another, "SetAnotherXYZ")) return;
    t->SetPosition(another->position());
}
// The Add functions build on the value read at the call, so repeated calls accumulate: AddX with
// 2, called twice, takes x from 1 to 5.
void BXTransformExtension::AddX(Transform* t, float dx) { EditPosition(t, "AddX", [=](Vector3& v) { v.x += dx; }); }
void BXTransformExtension::AddY(Transform* t, float dy) { EditPosition(t, "AddY", [=](Vector3& v) { v.y += dy; }); }
void BXTransformExtension::AddZ(Transform* t, float dz) { EditPosition(t, "AddZ", [=](Vector3& v) { v.z += dz; }); }

// ---- local position ----

void BXTransformExtension::SetLocalX(Transform* t, float x) {
    EditLocalPosition(t, "SetLocalX", [=](Vector3& v) { v.x = x; });
}
void BXTransformExtension::SetLocalY(Transform* t, float y) {
    EditLocalPosition(t, "SetLocalY", [=](Vector3& v) { v.y = y; });
}
void BXTransformExtension::SetLocalZ(Transform* t, float z) {
    EditLocalPosition(t, "SetLocalZ", [=](Vector3& v) { v.z = z; });
}
void BXTransformExtension::SetLocalXY(Transform* t, float x, float y) {
    EditLocalPosition(t, "SetLocalXY", [=](Vector3& v) { v.x = x; v.y = y; });
}
void BXTransformExtension::SetLocalXZ(Transform* t, float x, float z) {
    EditLocalPosition(t, "SetLocalXZ", [=](Vector3& v) { v.x = x; v.z = z; });
}
void BXTransformExtension::SetLocalXYZ(Transform* t, float x, float y, float z) {
    EditLocalPosition(t, "SetLocalXYZ", [=](Vector3& v) { v = Vector3(x, y, z); });
}
void BXTransformExtension::SetLocalXYZZero(Transform* t) {
    EditLocalPosition(t, "SetLocalXYZZero", [](Vector3& v) { v = Vector3::zero(); });
}
void BXTransformExtension::AddLocalX(Transform* t, float dx) {
    EditLocalPosition(t, "AddLocalX", [=](Vector3& v) { v.x += dx; });
}
void BXTransformExtension::AddLocalY(Transform* t, float dy) {
    EditLocalPosition(t, "AddLocalY", [=](Vector3& v) { v.y += dy; });
}
void BXTransformExtension::AddLocalZ(Transform* t, float dz) {
    EditLocalPosition(t, "AddLocalZ", [=](Vector3& v) { v.z += dz; });
}
void BXTransformExtension::AddLocalXZ(Transform* t, float dx, float dz) {
    EditLocalPosition(t, "AddLocalXZ", [=](Vector3& v) { v.x += dx; v.z += dz; });
}

// ---- local Euler angles ----

void BXTransformExtension::SetLocalEulerAngleX(Transform* t, float x) {
    EditLocalEuler(t, "SetLocalEulerAngleX", [=](Vector3& v) { v.x = x; });
}
void BXTransformExtension::SetLocalEulerAngleY(Transform* t, float y) {
    EditLocalEuler(t, "SetLocalEulerAngleY", [=](Vector3& v) { v.y = y; });
}
void BXTransformExtension::SetLocalEulerAngleZ(Transform* t, float z) {
    EditLocalEuler(t, "SetLocalEulerAngleZ", [=](Vector3& v) { v.z = z; });
}
void BXTransformExtension::SetLocalEulerAngleXYZ(Transform* t, float x, float y, float z) {
    EditLocalEuler(t, "SetLocalEulerAngleXYZ", [=](Vector3& v) { v = Vector3(x, y, z); });
}
void BXTransformExtension::AddLocalEulerAngleX(Transform* t, float dx) {
    EditLocalEuler(t, "AddLocalEulerAngleX", [=](Vector3& v) { v.x += dx; });
}
void BXTransformExtension::AddLocalEulerAngleY(Transform* t, float dy) {
    EditLocalEuler(t, "AddLocalEulerAngleY", [=](Vector3& v) { v.y += dy; });
}
void BXTransformExtension::AddLocalEulerAngleZ(Transform* t, float dz) {
    EditLocalEuler(t, "AddLocalEulerAngleZ", [=](Vector3& v) { v.z += dz; });
}

// ---- rotations ----

void BXTransformExtension::SetRotation(Transform* t, float x, float y, float z, float w) {
    // The four numbers are passed on as given, without normalising them here, so the caller should
    // supply a unit quaternion.
    if (Present(t, "SetRotation")) t->SetRotation(Quaternion(x, y, z, w));
}
void BXTransformExtension::SetLocalRotation(Transform* t, float x, float y, float z, float w) {
    if (Present(t, "SetLocalRotation")) t->SetLocalRotation(Quaternion(x, y, z, w));
}
void BXTransformExtension::SetLocalRotationIdentity(Transform* t) {
    if (Present(t, "SetLocalRotationIdentity")) t->SetLocalRotation(Quaternion::identity());
}

// ---- local scale ----

void BXTransformExtension::SetLocalScaleX(Transform* t, float x) {
    EditLocalScale(t, "SetLocalScaleX", [=](Vector3& v) { v.x = x; });
}
void BXTransformExtension::SetLocalScaleY(Transform* t, float y) {
    EditLocalScale(t, "SetLocalScaleY", [=](Vector3& v) { v.y = y; });
}
void BXTransformExtension::SetLocalScaleZ(Transform* t, float z) {
    EditLocalScale(t, "SetLocalScaleZ", [=](Vector3& v) { v.z = z; });
}
void BXTransformExtension::SetLocalScaleXYZ(Transform* t, float x, float y, float z) {
    EditLocalScale(t, "SetLocalScaleXYZ", [=](Vector3& v) { v = Vector3(x, y, z); });
}
void BXTransformExtension::SetLocalScaleAll(Transform* t, float scale) {
    EditLocalScale(t, "SetLocalScaleAll", [=](Vector3& v) { v = Vector3(scale, scale, scale); });
}
void BXTransformExtension::SetLocalScaleOne(Transform* t) {
    EditLocalScale(t, "SetLocalScaleOne", [](Vector3& v) { v = Vector3::one(); });
}

// ---- hierarchy ----

std::string BXTransformExtension::GetPath(Transform* t) {
    if (!Present(t, "GetPath")) return {};
    pathParts.clear();
    // Gathers pointers to the names, not copies, from t itself up to the top. They hold only while
    // those objects and names stay unchanged, which is why they are used up within this call.
    for (Transform* cur = t; cur; cur = cur->parent()) pathParts.push_back(&cur->sceneObject()->name());
    auto builder = BX::Pool::StringBuilderPool::Get();
    // Walked backwards to put the top first: B under A under R was gathered as B, A, R and comes
    // out as /R/A/B.
    for (auto it = pathParts.rbegin(); it != pathParts.rend(); ++it) {
        builder->push_back('/');
        builder->append(**it);
    }
    // Drops the pointers so that none outlives its object; the vector keeps its capacity for the
    // next call.
    pathParts.clear();
    // The text must be copied out before Release, because afterwards the builder belongs to the
    // pool again.
    std::string path = *builder;
    BX::Pool::StringBuilderPool::Release(std::move(builder));
    return path;
}

// A missing object is passed over without a log, unlike a missing transform elsewhere in this
// class.
void BXTransformExtension::SetActive(engine::SceneObject* target, bool isActive) {
    if (target) BXSceneObjectExtension::BXSetActive(target, isActive);
}

// The state of t and its ancestors plays no part: under an inactive parent, a child with its own
// flag set still counts.
int BXTransformExtension::GetActiveChildCount(Transform* t) {
    if (!Present(t, "GetActiveChildCount")) return 0;
    int count = 0;
    for (Transform* child : t->children())
        if (child->sceneObject()->activeSelf()) ++count;
    return count;
}

// Searches the siblings from the front by pointer, so equal names do not matter; for children A,
// B, C, the transform B gives 1. A missing transform also gives -1, but only that case is logged.
int BXTransformExtension::IndexInParent(Transform* t) {
    if (!Present(t, "IndexInParent")) return -1;
    Transform* parent = t->parent();
    if (!parent) return -1;
    const auto& siblings = parent->children();
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == t) return static_cast<int>(i);
    return -1;
}

void BXTransformExtension::SetActiveInChildren(Transform* t, bool isActive) {
    if (!Present(t, "SetActiveInChildren")) return;
    // A copy: an activation hook may re-parent children while we walk them.
    const std::vector<Transform*> children = t->children();
    // A child that a hook adds during the loop is not in the copy and keeps its state.
    for (Transform* child : children) BXSceneObjectExtension::BXSetActive(child->sceneObject(), isActive);
}

void BXTransformExtension::DestroyChildren(Transform* t) {
    if (!Present(t, "DestroyChildren")) return;
    // Destruction waits for the end of the frame, so the child list can be walked directly,
    // without a copy.
    for (Transform* child : t->children()) engine::Destroy(child->sceneObject());
}

void BXTransformExtension::SetParentAndAlign(Transform* child, Transform* parent) {
    if (!Present(child, "SetParentAndAlign")) return;
    // Passing false keeps the local values, and the next two lines then overwrite position and
    // rotation, so the child ends at the parent's origin and orientation. Only child is checked;
    // parent goes to the engine as given.
    child->SetParent(parent, false);
    child->SetLocalPosition(Vector3::zero());
    child->SetLocalRotation(Quaternion::identity());
}

// Moves t onto its parent's origin and orientation, or the world's when it has no parent; the
// parent link is left alone.
void BXTransformExtension::ResetTransform(Transform* t) {
    if (!Present(t, "ResetTransform")) return;
    t->SetLocalPosition(Vector3::zero());
    t->SetLocalRotation(Quaternion::identity());
}
