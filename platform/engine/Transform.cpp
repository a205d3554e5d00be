/*
 * Keeps the transform tree: local position, rotation and scale are the stored truth, and world
 * values are a cache worked out on demand. MarkWorldStale flags a subtree, and UpdateWorld
 * refreshes a transform after its parents when a world value is read. World setters convert into
 * the parent's space and store local values, then call Changed. A shared counter stamps changes,
 * which serves both hasChanged and the list that TakeChanged empties. Links between parents and
 * children are edited here, and the World is told of them afterwards.
 */
#include "platform/engine/Transform.h"

#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

#include <algorithm>

namespace Engine {

namespace {

// An axis scaled to zero has no inverse; 0 keeps infinities and NaN out of the stored transforms.
float SafeDivide(float a, float b) {
    return b != 0.0f ? a / b : 0.0f;
}

Vector3 SafeDivide(const Vector3& a, const Vector3& b) {
    return {SafeDivide(a.x, b.x), SafeDivide(a.y, b.y), SafeDivide(a.z, b.z)};
}

// a * b for two affine matrices (last row 0 0 0 1): a third of the work of a full product.
void AffineProduct(const Matrix4x4& a, const Matrix4x4& b, Matrix4x4& out) {
    // The out matrix must be neither a nor b, since both are still read while its rows are
    // written.
    for (int i = 0; i < 3; ++i) {
        const float a0 = a.m[i][0], a1 = a.m[i][1], a2 = a.m[i][2];
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = a0 * b.m[0][j] + a1 * b.m[1][j] + a2 * b.m[2][j];
        // Column 3 of b ends in 1, so a's translation is added there and in no other column.
        out.m[i][3] += a.m[i][3];
    }
    out.m[3][0] = out.m[3][1] = out.m[3][2] = 0.0f;
    out.m[3][3] = 1.0f;
}

}  // namespace

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Nothing happens for the parent it already has, so its place among the siblings is kept too.
    if (parent == m_parent) return;
    GameObject& self = *m_gameObject;
    if (!self.IsAlive() || self.m_destroying) {
        Platform::Log::Warning("engine", "'{}' not moved: it is being destroyed", self.name());
        return;
    }
    if (parent) {
        const GameObject& p = parent->gameObject();
        if (!p.IsAlive() || p.m_destroying) {
            Platform::Log::Warning("engine", "'{}' not moved under '{}', which is being destroyed",
                                   self.name(), p.name());
            return;
        }
        // IsChildOf counts the transform itself, so this also catches parenting to itself. A loop
        // in the tree would leave the walks up m_parent without an end.
        if (parent->IsChildOf(*this)) {
            Platform::Log::Error("engine", "'{}' not moved under '{}': that is itself or below it",
                                 self.name(), p.name());
            return;
        }
    }
    // World values must be read before the links change; afterwards they would be worked out under
    // the new parent.
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();
    Transform* const previous = m_parent;
    if (m_parent) std::erase(m_parent->m_children, this);
    m_parent = parent;
    if (parent) parent->m_children.push_back(this);
    Changed();
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        // A world scale of 2 under a parent of 4 is stored as 0.5; an axis the parent flattens to
        // 0 gets 0.
        SetLocalScale(parent ? SafeDivide(worldScale, parent->lossyScale()) : worldScale);
    }
    // Told last, when links and local values are settled; m_parent is already the new one, so the
    // old parent is passed along.
    detail::World::Get().Reparented(self, previous);
}

void Transform::CopyFrom(const Transform& other) {
    m_localPosition = other.m_localPosition;
    m_localRotation = other.m_localRotation;
    m_localScale = other.m_localScale;
    Changed();
}

bool Transform::hasChanged() const {
    // Both stamps come from one counter, so they compare directly: changed at 7 and cleared at 8
    // reads false, and a parent moved at 9 makes it true again.
    return changeStamp() > m_clearedAt;
}

std::uint64_t Transform::changeStamp() const {
    std::uint64_t latest = 0;
    // A change to an ancestor moves this transform in the world as well, so the newest stamp on
    // the way up counts.
    for (const Transform* t = this; t; t = t->m_parent)
        latest = std::max(latest, t->m_changedAt);
    return latest;
}

Transform::~Transform() {
    // The slot is emptied rather than erased, because the other listed transforms remember their
    // positions; TakeChanged skips the null.
    if (m_listedAt != 0) s_changed[m_listedAt - 1] = nullptr;
}

void Transform::List() {
    if (m_listedAt != 0) return;
    s_changed.push_back(this);
    // Taken after the push, so it is the position plus one, and 0 is left to mean not listed.
    m_listedAt = s_changed.size();
}

void Transform::TakeChanged() {
    for (Transform* t : s_changed)
        if (t) t->m_listedAt = 0;
    s_changed.clear();
    // Stamps up to here belong to the batch just taken; the next change to any transform lists it
    // afresh.
    s_takenAt = s_changeClock;
}

void Transform::SetHasChanged(bool changed) {
    if (changed) {
        // A stamp newer than the last take means it is listed already. Taken at 10, a first change
        // lists it and stamps 11; a second sees 11 > 10 and skips. The test must come before the
        // new stamp is written.
        if (m_changedAt <= s_takenAt) List();
        m_changedAt = ++s_changeClock;
    } else {
        // Clearing moves only this transform's own mark; it stays in the changed list, and its
        // children's hasChanged is unaffected.
        m_clearedAt = ++s_changeClock;
    }
}

void Transform::MarkWorldStale() {
    // Below a stale transform every one is stale already: the walk stops there.
    m_worldStale = true;
    for (Transform* child : m_children) {
        if (!child->m_worldStale) child->MarkWorldStale();
    }
}

void Transform::UpdateWorld() const {
    if (!m_worldStale) return;
    const Matrix4x4 local = Matrix4x4::TRS(m_localPosition, m_localRotation, m_localScale);
    if (m_parent) {
        // Parents are refreshed first, which also keeps the rule MarkWorldStale relies on: a fresh
        // transform never sits below a stale one.
        m_parent->UpdateWorld();
        AffineProduct(m_parent->m_localToWorld, local, m_localToWorld);
        // Carried beside the matrix so that rotation() need not be extracted from one with scale
        // mixed in.
        m_worldRotation = m_parent->m_worldRotation * m_localRotation;
    } else {
        m_localToWorld = local;
        m_worldRotation = m_localRotation;
    }
    m_worldStale = false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->m_parent)
        t = t->m_parent;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return m_children[static_cast<std::size_t>(index)];
}

// Follows names one level at a time and takes the first living child that matches, without going
// back: if two children are called "Panel", only the first is searched for "Panel/Label".
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty parts are skipped, so "Panel//Label" and "Panel/Label/" both find the label.
        if (name.empty()) continue;
        const Transform* next = nullptr;
        for (const Transform* child : current->m_children) {
            // Destroyed children wait in the list until the end of the destroy pass.
            if (child->gameObject().IsAlive() && child->gameObject().name() == name) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    // Still at the start means the path held no names, as with "" or "/", and that gives null
    // rather than this transform.
    return current == this ? nullptr : const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent) {
        if (t == &ancestor) return true;
    }
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!m_parent) return 0;
    const auto& siblings = m_parent->m_children;
    // Counts places in the raw list, where destroyed children may still be waiting. A transform
    // without a parent reports 0.
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!m_parent) return;
    auto& siblings = m_parent->m_children;
    std::erase(siblings, this);
    // Clamped after the removal, when the list is one shorter: with four children, an index of 4
    // or 10 becomes 3, the last place. SetAsLastSibling relies on this.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
    detail::World::Get().ChildrenChanged(*m_parent);
}

void Transform::SetAsLastSibling() {
    if (m_parent) SetSiblingIndex(static_cast<int>(m_parent->m_children.size()));
}

Vector3 Transform::position() const {
    UpdateWorld();
    return {m_localToWorld.m[0][3], m_localToWorld.m[1][3], m_localToWorld.m[2][3]};
}

void Transform::SetPosition(const Vector3& worldPosition) {
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(worldPosition) : worldPosition;
    Changed();
}

Quaternion Transform::rotation() const {
    UpdateWorld();
    return m_worldRotation;
}

void Transform::SetRotation(const Quaternion& worldRotation) {
    const Quaternion q = worldRotation.normalized();
    // The inverse cancels the parent's rotation that UpdateWorld multiplies back in; normalizing
    // keeps rounding errors from building up over repeated calls.
    m_localRotation = m_parent ? (Quaternion::Inverse(m_parent->rotation()) * q).normalized() : q;
    Changed();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::lossyScale() const {
    Vector3 s = m_localScale;
    // Scales are multiplied axis by axis up the chain; rotations between the levels play no part.
    for (const Transform* t = m_parent; t; t = t->m_parent)
        s = Vector3::Scale(t->m_localScale, s);
    return s;
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    UpdateWorld();
    return m_localToWorld.MultiplyPoint3x4(p);
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    // World to the parent's space first, then undo this level.
    const Vector3 inParent = m_parent ? m_parent->InverseTransformPoint(p) : p;
    // Undoes the local transform in reverse: position, then rotation, then scale. Unrotated at x =
    // 10 with scale 2, a parent-space x of 14 becomes (14 - 10) / 2 = 2. An axis scaled to zero
    // gives 0.
    return SafeDivide(Quaternion::Inverse(m_localRotation) * (inParent - m_localPosition),
                      m_localScale);
}

Vector3 Transform::TransformVector(const Vector3& v) const {
    UpdateWorld();
    return m_localToWorld.MultiplyVector(v);
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    // The same walk as for points but without subtracting positions, since a vector has a length
    // and direction but no place.
    const Vector3 inParent = m_parent ? m_parent->InverseTransformVector(v) : v;
    return SafeDivide(Quaternion::Inverse(m_localRotation) * inParent, m_localScale);
}

void Transform::Translate(const Vector3& translation, Space relativeTo) {
    if (relativeTo == Space::World) {
        SetPosition(position() + translation);
    } else {
        SetPosition(position() + TransformDirection(translation));
    }
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    const Quaternion r = Quaternion::Euler(eulerDegrees);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the world branch multiplies
        // on the left to turn about the world's.
        SetLocalRotation(m_localRotation * r);
    } else {
        SetRotation(r * rotation());
    }
}

void Transform::Rotate(const Vector3& axis, float angleDegrees, Space relativeTo) {
    if (relativeTo == Space::Self) {
        SetLocalRotation(m_localRotation * Quaternion::AngleAxis(angleDegrees, axis));
    } else {
        SetRotation(Quaternion::AngleAxis(angleDegrees, axis) * rotation());
    }
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    const Vector3 direction = worldPosition - position();
    // The limit is on the squared length, so a target within about 0.000001 units gives no usable
    // direction and the rotation stays as it is.
    if (direction.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(direction, worldUp));
}

}  // namespace Engine
