#pragma once

// What the in-process police-scene tests do as a player would: step frames,
// tap what is drawn, and read which choices the panel shows.

#include "game/police/ChoiceButton.h"
#include "game/police/ChoicePanel.h"
#include "game/police/Stage.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/ui/EventSystem.h"

#include <functional>

namespace PoliceSceneTest {

inline constexpr double DT = 1.0 / 60.0;

// Frames until `done` holds, at most `frames`; true when it does.
inline bool RunUntil(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames && !done(); ++i)
        Engine::Runtime::Frame(DT);
    return done();
}

inline void Frames(int frames) {
    for (int i = 0; i < frames; ++i)
        Engine::Runtime::Frame(DT);
}

// A tap in the middle of the object as drawn.
inline void Tap(const Engine::GameObject& object) {
    const Engine::Vector2 at = Engine::UI::EventSystem::CenterOf(object);
    Engine::UI::EventSystem::QueuePointerDown(at);
    Engine::Runtime::Frame(DT);
    Engine::UI::EventSystem::QueuePointerUp(at);
    Engine::Runtime::Frame(DT);
}

inline ChoicePanel* Panel() {
    return Engine::GameObject::FindObjectOfType<ChoicePanel>();
}

// The stage group shown, -1 for none.
inline int ShownStage() {
    const ChoicePanel* panel = Panel();
    if (!panel) return -1;
    for (std::size_t i = 0; i < panel->stageButtons().size(); ++i)
        if (const Engine::GameObject* group = panel->stageButtons()[i].Get();
            group && group->activeInHierarchy())
            return static_cast<int>(i);
    return -1;
}

// The stage's button that takes the story on, or null.
inline ChoiceButton* PassButton(int stage) {
    const Engine::GameObject* group = Panel()->stageButtons().at(stage).Get();
    for (int i = 0; i < group->transform().childCount(); ++i) {
        auto* button = group->transform().GetChild(i)->gameObject().GetComponent<ChoiceButton>();
        if (button && button->passState() == Stage::NEXT_STAGE) return button;
    }
    return nullptr;
}

}  // namespace PoliceSceneTest
