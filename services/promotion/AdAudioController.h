#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace Engine {
class GameObject;
}

namespace ZBXPromo::UI {

// A promotion stage's sound switch: shows the on or the off look and tells the stage, which
// mutes or unmutes its video (an image stage only changes the look).
class AdAudioController final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBXPromo.UI.AdAudioController";
    static void RegisterType();

    // The button's press (set in the template).
    void ToggleAudio();
    bool isAudioEnabled() const { return m_isAudioEnabled; }

private:
    Engine::Ref<Engine::GameObject> m_AudioOnGB;
    Engine::Ref<Engine::GameObject> m_AudioOffGB;
    bool m_isAudioEnabled = true;
};

}  // namespace ZBXPromo::UI
