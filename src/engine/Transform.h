// Position, rotation about the screen normal and scale of an object, relative to its parent.
// World values are derived through the parents on demand; the hierarchy itself lives in
// GameObject, which owns its children.
#pragma once

#include <string>

#include "engine/Math.h"

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale = Vector3::one();

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const;
    // Keeps the world position, rotation and scale when `worldPositionStays`, as a re-parented
    // tile must stay where it is on screen.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    Transform* Find(const std::string& childName) const;  // direct children only
    int GetSiblingIndex() const;

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 lossyScale() const;

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

private:
    GameObject* owner_;
};

}  // namespace engine
