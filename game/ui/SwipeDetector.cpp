/*
 * Measures one drag per press of button 0. The press stores the start point and time; the release
 * turns the offset and elapsed time into a distance and a speed, and both must exceed their
 * minimum. The direction then picks at most one action, whose registered calls run before its code
 * listeners.
 */
#include "game/ui/SwipeDetector.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"

void SwipeDetector::RegisterType() {
    Engine::ComponentRegistry::Register<SwipeDetector>(TYPE_NAME)
        .Field("m_maxAngleDiff", &SwipeDetector::m_maxAngleDiff)
        .Field("m_minDist", &SwipeDetector::m_minDist)
        .Field("m_minSpeed", &SwipeDetector::m_minSpeed)
        .Field("m_onSwipeUp", &SwipeDetector::m_onSwipeUp)
        .Field("m_onSwipeDown", &SwipeDetector::m_onSwipeDown)
        .Field("m_onSwipeLeft", &SwipeDetector::m_onSwipeLeft)
        .Field("m_onSwipeRight", &SwipeDetector::m_onSwipeRight);
}

namespace {

void Run(const Engine::PersistentCallList& calls, Engine::Event<>& listeners) {
    calls.Invoke();
    listeners.Invoke();
}

}  // namespace

void SwipeDetector::OnUpdate() {
    using Engine::Input;
    using Engine::Vector2;
    const Engine::Vector3 pointer = Input::mousePosition();
    if (Input::GetMouseButtonDown(0)) {
        m_startPos = Vector2(pointer.x, pointer.y);
        m_mouseDownTime = Engine::Time::time();
    }
    if (!Input::GetMouseButtonUp(0)) return;
    Vector2 d = Vector2(pointer.x, pointer.y) - m_startPos;
    const float t = Engine::Time::time() - m_mouseDownTime;
    const float distance = d.magnitude();
    if (t <= 0.0f) return;  // no time between press and release: no speed to judge
    // With the defaults, 90 units in 0.05 s is a speed of 1800 and passes; the same drag in 0.1 s
    // is 900 and is dropped.
    if (!(distance / t > m_minSpeed && distance > m_minDist)) return;
    d = d / distance;
    const float a = Vector2::Angle(d, Vector2::left());
    if (a < m_maxAngleDiff) {
        Run(m_onSwipeRight, onSwipeRight);
        return;
    }
    // One angle serves both horizontal directions, as opposite drags add up to 180. Horizontal is
    // tried first, so it wins if a wider limit makes the ranges overlap.
    if (180.0f - a < m_maxAngleDiff) {
        Run(m_onSwipeLeft, onSwipeLeft);
        return;
    }
    const float b = Vector2::Angle(d, Vector2::up());
    if (b < m_maxAngleDiff)
        Run(m_onSwipeUp, onSwipeUp);
    else if (180.0f - b < m_maxAngleDiff)
        Run(m_onSwipeDown, onSwipeDown);
}
