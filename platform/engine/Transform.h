#pragma once

#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <string_view>
#include <vector>

namespace Engine {

class GameObject;

namespace detail {
class World;
}

enum class Space { Self, World };

// Position, rotation and scale of a GameObject, relative to its parent, and
// its place in the hierarchy. World values are composed from the parents on
// demand. Every GameObject has exactly one; it goes with its object.
class Transform {
public:
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *m_gameObject; }

    // Hierarchy.
    Transform* parent() const { return m_parent; }
    // Moves this object under `parent` (null: top level). With
    // worldPositionStays the world position, rotation and scale are kept;
    // otherwise the local values are. Refused (logged) when it would make a
    // cycle or when either object is being destroyed.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const;
    // Child by name, or descendant by '/'-separated path of names; null if none.
    Transform* Find(std::string_view path) const;
    // True when `ancestor` is this transform or one of its parents.
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // Local values.
    const Vector3& localPosition() const { return m_localPosition; }
    void SetLocalPosition(const Vector3& p) { m_localPosition = p; }
    const Quaternion& localRotation() const { return m_localRotation; }
    void SetLocalRotation(const Quaternion& q) { m_localRotation = q.normalized(); }
    const Vector3& localScale() const { return m_localScale; }
    void SetLocalScale(const Vector3& s) { m_localScale = s; }
    Vector3 localEulerAngles() const { return m_localRotation.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& degrees) {
        m_localRotation = Quaternion::Euler(degrees);
    }
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
        SetLocalPosition(p);
        SetLocalRotation(q);
    }

    // World values.
    Vector3 position() const;
    void SetPosition(const Vector3& worldPosition);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& worldRotation);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    // Product of the scales up the hierarchy (exact without rotated non-uniform scale).
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void SetForward(const Vector3& direction) { SetRotation(Quaternion::LookRotation(direction)); }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

    // Points take position, rotation and scale; directions only rotation;
    // vectors rotation and scale.
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const {
        return Quaternion::Inverse(rotation()) * d;
    }
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float angleDegrees, Space relativeTo = Space::Self);
    // Turns forward towards the point, with up as close to worldUp as it can be.
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up());
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up()) {
        LookAt(target.position(), worldUp);
    }

private:
    friend class GameObject;
    friend class detail::World;
    explicit Transform(GameObject& owner) : m_gameObject(&owner) {}

    GameObject* m_gameObject;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    Vector3 m_localPosition;
    Quaternion m_localRotation;
    Vector3 m_localScale = Vector3::one();
};

}  // namespace Engine
