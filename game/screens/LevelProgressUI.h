#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class ChaseLevel;

// The chase's progress bar: the level number (one-based) and a fill of how
// far the player car has come along the chase level's track.
//
// Life cycle: OnFirstFrame takes the game manager's chase level and writes
// the number; OnUpdate sets the fill. Main thread only.
class LevelProgressUI final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "LevelProgressUI";
    static void RegisterType();

    void OnFirstFrame() override;
    void OnUpdate() override;

    // Position over length, clamped to 0..1; 0 for a track of no length.
    static float Fill(float trackPosition, float trackLength);

private:
    Engine::Ref<Engine::UI::Image> m_fillBar;
    Engine::Ref<Engine::UI::Text> m_levleText;
    Engine::Ref<ChaseLevel> m_chaseLvl;
};
