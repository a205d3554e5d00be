#pragma once

#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

class GameObject;

namespace detail {
class World;
}

enum class Space { Self, World };

// Position, rotation and scale of a GameObject, relative to its parent, and
// its place in the hierarchy. Every GameObject has exactly one, made with it
// and gone with it.
//
// World values come from a cached local-to-world matrix: a change of the
// local values or of the parent marks it stale for the transform and all
// below it, and the next read recomputes it from the parents' (cached) ones,
// so reading world values of a still hierarchy costs no walk up the parents.
//
// An object may be made with a subclass as its transform in place of this
// one (GameObject::CreateWithTransform<T>): the UI's rect transform is one.
// A subclass takes the engine's Key in its constructor, so only the engine
// makes transforms, overrides CopyFrom when it has values of its own, and may
// override the two notices below, which it hears before the object's
// components do.
class Transform {
public:
    // Only the engine can make one; a subclass passes it on to this class.
    class Key {
        friend class GameObject;
        friend class detail::World;
        Key() = default;
    };
    // Makes the transform an object is created with.
    using Maker = std::unique_ptr<Transform> (*)(Key, GameObject&);
    template <class T>
    static std::unique_ptr<Transform> Make(Key key, GameObject& owner) {
        static_assert(std::is_base_of_v<Transform, T>, "Make<T>: T must derive from Transform");
        return std::make_unique<T>(key, owner);
    }

    Transform(Key, GameObject& owner) : m_gameObject(&owner) {}
    virtual ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *m_gameObject; }
    // How this transform was made (its type), so a copy of the object gets the same kind.
    Maker maker() const { return m_maker; }
    // Takes the local position, rotation and scale of `other` (not its
    // parent); a subclass adds its own values.
    virtual void CopyFrom(const Transform& other);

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
    void SetLocalPosition(const Vector3& p) {
        m_localPosition = p;
        Changed();
    }
    const Quaternion& localRotation() const { return m_localRotation; }
    void SetLocalRotation(const Quaternion& q) {
        m_localRotation = q.normalized();
        Changed();
    }
    const Vector3& localScale() const { return m_localScale; }
    void SetLocalScale(const Vector3& s) {
        m_localScale = s;
        Changed();
    }
    Vector3 localEulerAngles() const { return m_localRotation.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& degrees) {
        m_localRotation = Quaternion::Euler(degrees);
        Changed();
    }
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
        SetLocalPosition(p);
        SetLocalRotation(q);
    }

    // True once the local values or the parent of this transform, or of one
    // above it, changed (set by every setter, even to the same value) since
    // it was last set false. Starts true; the engine never clears it.
    bool hasChanged() const;
    void SetHasChanged(bool changed);
    // When this transform, or one above it, last changed, on a process-wide
    // clock: equal stamps mean equal world values, so a cache of them (the
    // physics world's poses) can skip the unchanged ones.
    std::uint64_t changeStamp() const;

    // The transforms changed since the last TakeChanged, each once, for a
    // cache of world values (the physics world) that brings only those, and
    // what is below them, up to date. One made since the take is not listed:
    // nothing cached can stand on it from before. Destroyed ones are null.
    static const std::vector<Transform*>& changedSinceTake() { return s_changed; }
    // Empties the list; changes from now on are listed again.
    static void TakeChanged();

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

    Matrix4x4 localToWorldMatrix() const {
        UpdateWorld();
        return m_localToWorld;
    }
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

    // Notices for subclasses, run before the object's components hear them:
    // the parent of this transform or of one above it changed; the list of
    // its children changed (added, removed, reordered).
    virtual void OnTransformParentChanged() {}
    virtual void OnTransformChildrenChanged() {}

    // A local value or the parent changed: world values of this transform
    // and all below it are stale.
    void Changed() {
        if (m_changedAt <= s_takenAt) List();
        m_changedAt = ++s_changeClock;
        if (!m_worldStale) MarkWorldStale();
    }
    void MarkWorldStale();
    void List();
    void UpdateWorld() const;

    // Counts changes process-wide, so hasChanged compares against the parents'.
    static inline std::uint64_t s_changeClock = 0;
    // The clock at the last TakeChanged, and what changed since.
    static inline std::uint64_t s_takenAt = 0;
    static inline std::vector<Transform*> s_changed;

    // What a per-frame move touches comes first: with the object's link to it,
    // on the object's first cache line (see GameObject).
    std::uint64_t m_changedAt = ++s_changeClock;
    Vector3 m_localPosition;
    // A stale transform has only stale ones below it.
    mutable bool m_worldStale = true;
    bool m_pruneQueued = false;  // destroyed children wait in m_children until the pass ends
    GameObject* m_gameObject;
    Quaternion m_localRotation;
    Vector3 m_localScale = Vector3::one();
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    Maker m_maker = &Make<Transform>;
    std::uint64_t m_clearedAt = 0;
    std::size_t m_listedAt = 0;  // its place in s_changed, plus one; 0: not listed
    mutable Quaternion m_worldRotation;
    mutable Matrix4x4 m_localToWorld;
};

}  // namespace Engine
