/*
 * Turns touch phases into queued pointer events once a frame; moves queue nothing here.
 */
#include "app/InputBridge.h"

#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"

namespace App {

namespace {

void Forward() {
    for (const Engine::Touch& touch : Engine::Input::touches()) {
        const bool pressed = Engine::Input::GetMouseButtonDown(touch.fingerId);
        if (touch.phase == Engine::TouchPhase::Began) {
            Engine::UI::EventSystem::QueuePointerDown(touch.position, touch.fingerId);
        } else if (touch.phase == Engine::TouchPhase::Ended) {
            // A finger that came and went within the frame shows only as Ended, so its press must
            // be queued before the release.
            if (pressed) Engine::UI::EventSystem::QueuePointerDown(touch.position, touch.fingerId);
            Engine::UI::EventSystem::QueuePointerUp(touch.position, touch.fingerId);
        }
    }
}

}  // namespace

void InputBridge::Install() {
    // Only the address is passed on, not the value.
    static const int owner = 0;
    Engine::Input::AddFrameListener(&owner, &Forward);
}

}  // namespace App
