#pragma once

#include "core/UI/UIAnimator.h"
#include "platform/engine/FieldCodec.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <string>

// One reward button as the template wires it: the object shown or hidden,
// its button, its label (may be missing) and its animator. Plain editor data
// of VideoEarningsButtons; each operation does nothing where its part is
// missing.
struct ButtonConfig {
    static constexpr const char* TYPE_NAME = "ButtonConfig";
    static void RegisterType();

    Engine::Ref<ZBCore::UI::UIAnimator> m_anim;
    Engine::Ref<Engine::UI::Text> m_text;
    Engine::Ref<Engine::UI::Button> m_button;
    Engine::Ref<Engine::GameObject> m_visual;

    void SetActive(bool active) const;
    void SetButtonText(const std::string& text) const;
    void SetButtonInteractable(bool interactable) const;
    // With no finished callback.
    void PlayAnimation(const std::string& animationName) const;

    // The visual is there and shown.
    bool IsShown() const;
    bool IsInteractable() const;
};

template <>
struct Engine::FieldCodec<ButtonConfig> : Engine::DataFieldCodec<ButtonConfig> {};
