#pragma once

#include "core/UI/PopUpBase.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Text.h"

namespace ZBCore {

// The tracking-permission pop-up. Nothing in this build opens it; its
// buttons only close it and note how, never changing a stored answer or the
// tracking setting.
//
// Life cycle, as PopUpBase, and:
//   OnFirstFrame  opens its analytics record; shows the real decline button,
//                 or the fake one when the settings' idfaSettings say
//                 softForceAccept (no settings: the real one); fills the
//                 texts from the localisation ("IDFA." keys).
class ZBIDFAPopUp : public UI::PopUpBase {
public:
    static constexpr const char* TYPE_NAME = "ZBCore.ZBIDFAPopUp";
    static constexpr const char* TITLE_KEY = "IDFA.Title";
    static constexpr const char* DESCRIPTION_KEY = "IDFA.Description";
    static constexpr const char* DONT_ALLOW_KEY = "IDFA.DontAllowButton";
    static constexpr const char* ACCEPT_KEY = "IDFA.Accept";
    static void RegisterType();

    void OnFirstFrame() override;

    // The record's value: 1 for the prompt shown on its own, 0 at a placement.
    void Init(bool placement);
    // Buttons of the template.
    void OnDeclinePressed();
    void OnAcceptPressed();
    void SoftPopupClosed();

protected:
    Engine::Ref<Engine::GameObject> m_declineButton;
    Engine::Ref<Engine::GameObject> m_fakeDeclineButton;
    Engine::Ref<Engine::UI::Text> m_titleText;
    Engine::Ref<Engine::UI::Text> m_descriptionText;
    Engine::Ref<Engine::UI::Text> m_declineText;
    Engine::Ref<Engine::UI::Text> m_declineFakeText;
    Engine::Ref<Engine::UI::Text> m_acceptText;
};

}  // namespace ZBCore
