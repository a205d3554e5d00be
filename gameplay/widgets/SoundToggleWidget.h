#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace ZBGameplay {

// One switch for music and sound effects together: m_on shows while music
// is enabled, m_off while it is not; a press sets both to the opposite of
// music's state.
//
// Life cycle, as Engine::Component, and:
//   OnFirstFrame  shows the state.
// Main thread only.
class SoundToggleWidget final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.SoundToggleWidget";
    static void RegisterType();

    void OnFirstFrame() override { Refresh(); }

    // The button's press.
    void OnMusicTooglePressed();

private:
    void Refresh();

    Engine::Ref<Engine::GameObject> m_on;
    Engine::Ref<Engine::GameObject> m_off;
};

}  // namespace ZBGameplay
