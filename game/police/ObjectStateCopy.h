#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace Engine {
class Transform;
}

// Stands in for one timeline-driven object in taser mode: once the stage
// timelines are switched off, a live copy of the object takes its place
// under this component's object, in the pose the timeline left it, and the
// source is hidden. The flags say which placement the copy and its holder
// take (the source's local or world placement, its parent's).
//
// Life cycle, as Engine::Component; the copy is made only by CopyObject
// (the taser's components call it when taser mode starts).
class ObjectStateCopy : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ObjectStateCopy";
    static void RegisterType();

    // Copies the source under this object, places both, copies the
    // timeline's animation when asked, and hides the source.
    virtual void CopyObject();
    // `parent` takes `child`'s world position, world rotation and local scale.
    void MatchChildTransform(Engine::Transform& parent, const Engine::Transform& child);
    // Back to the parent's origin: local position zero, no rotation, scale one.
    void MatchParentTransform(Engine::Transform& transform);
    // The copy plays the last frame of the clip the police scene's current
    // timeline gave the source, when it gave one.
    void TryCopyAnimationFromTimeline();

    bool copyAnimation() const { return m_copyAnimation; }
    Engine::GameObject* copiedObject() const { return m_copiedObject.Get(); }
    Engine::GameObject* objectToCopy() const { return m_objectToCopy.Get(); }

    // Scenes set these; tests build them in code.
    void SetObjectToCopy(Engine::GameObject* object) { m_objectToCopy = object; }
    void SetCopyAnimation(bool on) { m_copyAnimation = on; }
    void SetUseLocalPositionAndRotation(bool on) { m_useLocalPositionAndRotation = on; }
    void SetCopyParent(bool position, bool rotation, bool scale) {
        m_copyParentTransform = position;
        m_copyParentRotation = rotation;
        m_copyParentScale = scale;
    }
    void SetUseChildTransform(bool on) { m_useChildTransform = on; }

protected:
    Engine::Ref<Engine::GameObject> m_objectToCopy;
    bool m_copyAnimation = true;
    bool m_copyParentTransform = false;
    bool m_useLocalPositionAndRotation = false;
    bool m_copyParentRotation = false;
    bool m_copyParentScale = false;
    bool m_useChildTransform = false;
    Engine::Ref<Engine::GameObject> m_copiedObject;
};
