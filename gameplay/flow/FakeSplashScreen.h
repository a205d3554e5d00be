#pragma once

#include "core/Events/HubEvent.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace ZBGameplay {

// A loading cover that holds the services' loading screen until the game has
// built its level: it registers with the game core's loading gate and, on
// the game's level-generated event (the binding's levelGenerated), leaves
// the gate and removes its object.
//
// Life cycle, as Engine::Component, and:
//   OnCreate      opaque cover; hears the level-generated event;
//   OnFirstFrame  the localised loading text; registers with the gate;
//   OnDestroy     stops hearing the event; leaves the gate if still in it (a cover whose
//                 scene went before the level was built must not hold the screen).
// Main thread only.
class FakeSplashScreen final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.FakeSplashScreen";
    static constexpr const char* LOADING_TEXT = "LoadingScreen.Loading";
    static void RegisterType();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    void GameplayEvents_LevelGeneratedEvent();
    void Unregister();

    Engine::Ref<Engine::UI::Text> m_loadingText;
    Engine::Ref<Engine::UI::CanvasGroup> m_canvasGroup;

    // The event subscribed to (the binding's at creation).
    ZBCore::Events::HubEvent<>* m_levelGenerated = nullptr;
    bool m_registered = false;
};

}  // namespace ZBGameplay
