#pragma once

#include "core/UI/PopUpBase.h"
#include "core/UI/UIAnimator.h"
#include "platform/engine/Component.h"

#include <string>
#include <string_view>

namespace ZBUserInterface {

// The settings pop-up: the sound-effect and haptics switches (each drawn
// by a toggle's UIAnimator), feedback by e-mail and the privacy policy.
//
// Life cycle, as PopUpBase, and:
//   OnFirstFrame  shows the switches as they stand ("On"/"Off"; the haptics
//                 row only where haptics are supported), sends
//                 "settings_pressed", plays the positive button sound.
class PopUpSettings : public ZBCore::UI::PopUpBase {
public:
    static constexpr const char* TYPE_NAME = "ZBUserInterface.PopUpSettings";
    static constexpr const char* PREFAB_PATH = "Prefabs/Popups/PopUpSettings";
    static constexpr const char* ANIM_SLIDEON = "SlideOn";
    static constexpr const char* ANIM_SLIDEOFF = "SlideOff";
    static constexpr const char* ANIM_ON = "On";
    static constexpr const char* ANIM_OFF = "Off";
    static void RegisterType();

    void OnFirstFrame() override;

    // Buttons of the template.
    void OnSoundTogglePressed();
    void OnHapticTogglePressed();
    void OnClosePressed();
    void OnEmailPressed();
    void OnPrivacyPolicyPressed();

    // "mailto:" + recipient + "?subject=" + subject + "&body=" + body, from
    // the localised texts and the backend player id.
    static std::string BuildEmailLink();
    // Form-style URL escaping (UTF-8 bytes as %XX, a space as "+"), then
    // every "+" as "%20".
    static std::string MyEscapeURL(std::string_view text);

protected:
    Engine::Ref<ZBCore::UI::UIAnimator> m_soundToggle;
    Engine::Ref<ZBCore::UI::UIAnimator> m_hapticToggle;
    Engine::Ref<Engine::GameObject> m_hapticToggleGroup;
    Engine::Ref<Engine::GameObject> m_feedbackButton;
    Engine::Ref<Engine::GameObject> m_privacyPolicyButton;
};

// A button that opens the settings pop-up.
class SettingsButton : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBUserInterface.SettingsButton";
    static void RegisterType();

    void OnPress();
};

}  // namespace ZBUserInterface
