/*
 * Converts between an object's local placement and world space by walking up the parent chain.
 * Only local position, rotation and scale are stored here; world values are worked out on each
 * call, so a moved parent carries its children along without any update step. The hierarchy itself
 * belongs to the owning GameObject, and rotation acts only about z, in degrees.
 */
#include "engine/Transform.h"

#include <cmath>
#include <numbers>

#include "engine/GameObject.h"

namespace engine {
namespace {

Vector3 Rotate(Vector3 v, float degrees) {
    // Most of a scene is not turned, and a world position goes through every parent.
    if (degrees == 0.0f) return v;
    float rad = degrees * std::numbers::pi_v<float> / 180.0f;
    float c = std::cos(rad);
    float s = std::sin(rad);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// A zero scale flattens an axis and cannot be undone, so 0 is returned in place of infinity or
// NaN.
float SafeDivide(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

}  // namespace

Transform* Transform::parent() const {
    GameObject* p = owner_->parentObject();
    return p != nullptr ? &p->transform() : nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    // World values must be read before Reparent, because afterwards they would be computed through
    // the new parent.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    owner_->Reparent(newParent != nullptr ? newParent->gameObject() : nullptr);
    if (worldPositionStays) {
        Transform* p = parent();
        Vector3 parentScale = p != nullptr ? p->lossyScale() : Vector3::one();
        // A world scale of 2 under a parent scaled by 4 becomes a local scale of 0.5.
        localScale = {SafeDivide(worldScale.x, parentScale.x), SafeDivide(worldScale.y, parentScale.y),
                      SafeDivide(worldScale.z, parentScale.z)};
        SetRotation(worldRot);
        SetPosition(worldPos);
    }
}

int Transform::childCount() const { return owner_->childCount(); }

Transform* Transform::GetChild(int index) const {
    GameObject* child = owner_->child(index);
    return child != nullptr ? &child->transform() : nullptr;
}

// Looks at direct children only and returns the first match in child order, or null.
Transform* Transform::Find(const std::string& childName) const {
    for (int i = 0; i < owner_->childCount(); ++i) {
        if (owner_->child(i)->name == childName) return &owner_->child(i)->transform();
    }
    return nullptr;
}

int Transform::GetSiblingIndex() const { return owner_->SiblingIndex(); }

// Applies scale, then rotation, then translation, and passes the result up until there is no
// parent.
Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 scaled{local.x * localScale.x, local.y * localScale.y, local.z * localScale.z};
    Vector3 inParent = Rotate(scaled, localRotation.z) + localPosition;
    Transform* p = parent();
    return p != nullptr ? p->TransformPoint(inParent) : inParent;
}

// Undoes TransformPoint in reverse, outermost parent first. For a root at x 10 with scale 2 and no
// rotation, world x 14 gives 4, then local 2.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Transform* p = parent();
    Vector3 inParent = p != nullptr ? p->InverseTransformPoint(world) : world;
    Vector3 v = Rotate(inParent - localPosition, -localRotation.z);
    return {SafeDivide(v.x, localScale.x), SafeDivide(v.y, localScale.y), SafeDivide(v.z, localScale.z)};
}

Vector3 Transform::position() const {
    Transform* p = parent();
    // An object's own scale and rotation do not move its origin, so only the parent's transform is
    // applied.
    return p != nullptr ? p->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vector3 world) {
    Transform* p = parent();
    localPosition = p != nullptr ? p->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
    Transform* p = parent();
    return p != nullptr ? p->rotation() * localRotation : localRotation;
}

void Transform::SetRotation(Quaternion world) {
    Transform* p = parent();
    // With the parent at 30 degrees, a world angle of 90 is stored as 60.
    localRotation = Quaternion{p != nullptr ? world.z - p->rotation().z : world.z};
}

Vector3 Transform::lossyScale() const {
    Transform* p = parent();
    if (p == nullptr) return localScale;
    Vector3 ps = p->lossyScale();
    // Scales multiply axis by axis and ignore rotation between levels.
    return {ps.x * localScale.x, ps.y * localScale.y, ps.z * localScale.z};
}

}  // namespace engine
