#pragma once

#include "game/flow/PopUpTransition.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

// A countdown panel whose animation ends in a restart behind a fade: of the
// chase when no police scene is loaded, of the police scene otherwise. A
// second restart replaces the cover it holds instead of stacking another.
//
// Life cycle: OnCreate subscribes to LevelGeneratedEvent (a chase is loaded:
// the cover goes); OnDestroy unsubscribes and uncovers a fade it holds.
// Main thread only.
class WastedPanelCountdown final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "WastedPanelCountdown";
    static void RegisterType();

    void OnCreate() override;
    void OnDestroy() override;

    // The countdown animation's last event.
    void Anim_RestartLevel();

    PopUpTransition* transition() const { return m_transition.Get(); }

    void GameplayEvents_LevelGeneratedEvent();

private:
    void RestartWhenDark();
    void Uncover();

    Engine::Ref<PopUpTransition> m_transition;
};
