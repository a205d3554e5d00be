#pragma once

// What the in-process police-scene tests do as a player would: step frames,
// tap what is drawn, and read which choices the panel shows.

#include "app/PoliceApp.h"
#include "core/GameCore/ZBLoadScreen.h"
#include "game/police/ChoiceButton.h"
#include "game/police/ChoicePanel.h"
#include "game/police/Stage.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/ui/EventSystem.h"

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <utility>

namespace PoliceSceneTest {

inline constexpr double DT = 1.0 / 60.0;

// An offline in-process run at 540 x 960 in the region "US" over a data folder whose saves are
// seeded first (preference name, value), as an earlier session left them.
inline App::RunOptions SavedRun(const std::filesystem::path& data,
                                std::initializer_list<std::pair<const char*, const char*>> prefs) {
    Platform::Paths::SetDataDir(data);
    for (const auto& [name, value] : prefs)
        Platform::Prefs::SetString(name, value);
    Platform::Prefs::Save();
    Platform::Prefs::Reset();
    Platform::Paths::Reset();
    App::RunOptions options;
    options.frames = 2;
    options.backend = "off";
    options.dataDir = data.string();
    // Outside the EU: no consent pop-up covers the game.
    options.deviceSettings = {"screenWidth=540", "screenHeight=960", "country=US"};
    return options;
}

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

// The stage whose choices a player can press now (the loading screen covers them while it is up);
// -1 when none.
inline int ShownStage() {
    const ChoicePanel* panel = Panel();
    if (!panel || !Engine::GameObject::FindObjectsOfType<ZBGameCore::ZBLoadScreen>().empty())
        return -1;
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
