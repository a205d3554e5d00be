/*
 * Swaps a timeline-driven object for a live duplicate held under this component's object.
 * CopyObject runs the whole sequence: make the copy, place it from the source, optionally move the
 * holder, optionally put the copy in the timeline's pose, then hide the source. The order matters
 * because the copy is the holder's child, so a move of the holder carries it along.
 */
#include "game/police/ObjectStateCopy.h"

#include "core/UI/UIAnimator.h"
#include "game/police/LevelRoot.h"
#include "game/police/TimelineExtensions.h"
#include "game/police/TimelinesController.h"
#include "platform/anim/Timeline.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"

#include <optional>

namespace {
constexpr const char* LOG = "police";
}

void ObjectStateCopy::RegisterType() {
    Engine::ComponentRegistry::Register<ObjectStateCopy>(TYPE_NAME)
        .Field("m_objectToCopy", &ObjectStateCopy::m_objectToCopy)
        .Field("m_copyAnimation", &ObjectStateCopy::m_copyAnimation)
        .Field("m_copyParentTransform", &ObjectStateCopy::m_copyParentTransform)
        .Field("m_useLocalPositionAndRotation", &ObjectStateCopy::m_useLocalPositionAndRotation)
        .Field("m_copyParentRotation", &ObjectStateCopy::m_copyParentRotation)
        .Field("m_copyParentScale", &ObjectStateCopy::m_copyParentScale)
        .Field("m_useChildTransform", &ObjectStateCopy::m_useChildTransform);
}

void ObjectStateCopy::CopyObject() {
    Engine::GameObject* source = m_objectToCopy.Get();
    if (!source) {
        Platform::Log::Warning(LOG, "ObjectStateCopy on '{}' has no object to copy", name());
        return;
    }
    Engine::GameObject* copy = Engine::GameObject::Instantiate(*source, &gameObject(), true);
    if (!copy) return;
    m_copiedObject = copy;
    copy->SetActive(true);

    Engine::Transform& from = source->transform();
    Engine::Transform& to = copy->transform();
    // Local mode reuses the source's offset under a new parent: a source at local (0,1,0) under a
    // plain parent at (5,0,0) gives a copy at (2,1,0) when the unrotated, unscaled holder is at
    // (2,0,0). World mode puts the copy at (5,1,0).
    if (m_useLocalPositionAndRotation) {
        to.SetLocalPositionAndRotation(from.localPosition(), from.localRotation());
    } else {
        to.SetPositionAndRotation(from.position(), from.rotation());
    }
    to.SetLocalScale(from.localScale());

    // A source with no parent skips all three flags, and the holder keeps its own placement.
    if (const Engine::Transform* q = from.parent()) {
        if (m_copyParentTransform) transform().SetPosition(q->position());
        if (m_copyParentRotation) transform().SetRotation(q->rotation());
        if (m_copyParentScale) transform().SetLocalScale(q->localScale());
    }
    if (m_useChildTransform) {
        // The holder sits where the copy was; the copy at the holder's origin.
        MatchChildTransform(transform(), to);
        // The holder's move has just carried the copy away with it; clearing the local placement
        // brings the copy back to where it stood.
        MatchParentTransform(to);
    }
    if (m_copyAnimation) TryCopyAnimationFromTimeline();
    // Reached only once a copy exists; the early returns above leave the source showing as it was.
    source->SetActive(false);
}

void ObjectStateCopy::MatchChildTransform(Engine::Transform& parent,
                                          const Engine::Transform& child) {
    // All three values are read before the first write, because `child` may hang under `parent`,
    // as it does in CopyObject, and would move with it.
    const Engine::Vector3 position = child.position();
    const Engine::Quaternion rotation = child.rotation();
    const Engine::Vector3 scale = child.localScale();
    parent.SetPositionAndRotation(position, rotation);
    parent.SetLocalScale(scale);
}

void ObjectStateCopy::MatchParentTransform(Engine::Transform& transform) {
    transform.SetLocalPositionAndRotation(Engine::Vector3::zero(), Engine::Quaternion::identity());
    transform.SetLocalScale(Engine::Vector3::one());
}

void ObjectStateCopy::TryCopyAnimationFromTimeline() {
    LevelRoot* root = LevelRoot::Instance();
    TimelinesController* timelines = root ? root->timelineController() : nullptr;
    Engine::GameObject* copy = m_copiedObject.Get();
    if (!timelines || !copy) return;
    // The lookup goes by the source, since that is the object the timeline drives; without a clip
    // the copy keeps its present pose and nothing is logged.
    const std::optional<Engine::AnimationClip> clip =
        TimelineExtensions::TryGetAnimClip(timelines->currentTimeline(), m_objectToCopy.Get());
    if (!clip) return;
    auto* animator = copy->GetComponent<ZBCore::UI::UIAnimator>();
    if (!animator) {
        Platform::Log::Warning(LOG, "the copy of '{}' has no UIAnimator to hold '{}'",
                               m_objectToCopy->name(), clip->name);
        return;
    }
    // Normalised time 1: the clip's last frame, the pose the timeline left.
    animator->PlayAnimation(clip->name, {}, 1.0f, false, 0.0f, 0);
}
