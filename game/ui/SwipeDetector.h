#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/PersistentCall.h"
#include "platform/engine/Vector2.h"

// Turns fast drags of the primary pointer into four swipe actions. The
// horizontal ones are crossed as the templates expect: a drag toward the
// left runs the right-swipe action and one toward the right the left-swipe
// action. A release in the same instant as the press has no speed and is
// not a swipe.
class SwipeDetector final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "SwipeDetector";
    static void RegisterType();

    void OnUpdate() override;

    float m_maxAngleDiff = 45.0f;
    float m_minDist = 60.0f;
    float m_minSpeed = 1500.0f;
    Engine::PersistentCallList m_onSwipeUp;
    Engine::PersistentCallList m_onSwipeDown;
    Engine::PersistentCallList m_onSwipeLeft;
    Engine::PersistentCallList m_onSwipeRight;
    // Code listeners, after each action's file calls.
    Engine::Event<> onSwipeUp, onSwipeDown, onSwipeLeft, onSwipeRight;

private:
    Engine::Vector2 m_startPos;
    float m_mouseDownTime = 0.0f;
};
