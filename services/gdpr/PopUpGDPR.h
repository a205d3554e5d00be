#pragma once

#include "core/UI/PopUpBase.h"
#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/gdpr/GDPRData.h"

#include <memory>
#include <string>
#include <vector>

namespace ZBServer::Requests {
class GDPRServer;
}

namespace ZBGDPR {

// The consent pop-up: a title, the policy's paragraphs with their links, a
// tick box that must be ticked before the accept button works, and, when the
// settings' gdpr.allowNoConsent allows it, "no thanks" and a footer. The
// first answer is stored (with its time, under the policy's version), saved
// and uploaded once; later presses change nothing. Refusing closes it;
// accepting swaps the links for how to take consent back (the iPhone text
// on an iPhone profile) and leaves it open until the player closes it. The
// consent manager hears the close and reads the answer again.
//
// Life cycle, as PopUpBase, and:
//   OnCreate    opens its analytics record, makes its request service and
//               remembers the accept label's colour;
//   Configure   (the manager, right after showing it) fills the texts, makes
//               the copies of the body and link elements past the first in
//               the text group, shows refuse and footer as the settings say,
//               and sends "gdpr_popup_shown".
class PopUpGDPR : public ZBCore::UI::PopUpBase {
public:
    static constexpr const char* TYPE_NAME = "ZBGDPR.PopUpGDPR";
    static constexpr const char* CLOSE_NO_THANKS = "No Thanks";
    static constexpr const char* CLOSE_AGREE = "Agree";
    static void RegisterType();

    PopUpGDPR();
    ~PopUpGDPR() override;

    void OnCreate() override;

    void Configure(const GDPRData& data);
    void OnLinkPressed(const std::string& link);
    void OnTickPressed();
    void OnAgreePressed(bool agreed);
    // The template's refuse control.
    void OnNoThanksPressed() { OnAgreePressed(false); }
    void OnAcceptPressed() { OnAgreePressed(true); }

    // The link elements and body copies Configure made (tests).
    const std::vector<Engine::Ref<Engine::UI::Text>>& texts() const { return m_text; }
    bool answered() const { return m_answered; }

    Engine::Ref<Engine::UI::Text> m_title;
    Engine::Ref<Engine::UI::Text> m_body;
    Engine::Ref<Engine::UI::Text> m_link;
    Engine::Ref<Engine::UI::Text> m_footer;
    Engine::Ref<Engine::UI::Text> m_selectAcceptCheck;
    Engine::Ref<Engine::GameObject> m_textGroup;
    Engine::Ref<Engine::GameObject> m_tick;
    Engine::Ref<Engine::UI::Button> m_ok;
    Engine::Ref<Engine::UI::Text> m_textOk;
    Engine::Ref<Engine::GameObject> m_acceptGroup;
    Engine::Ref<Engine::GameObject> m_revokeGroup;
    Engine::Ref<Engine::GameObject> m_noThanks;

private:
    Engine::UI::Text* CopyInGroup(const Engine::UI::Text& original);
    void BindLink(Engine::UI::Text& element, const std::string& link);

    GDPRData m_data;
    bool m_configured = false;
    bool m_answered = false;
    std::unique_ptr<ZBServer::Requests::GDPRServer> m_server;
    Engine::Color m_textOkStartColor = Engine::Color::white();
    std::vector<Engine::Ref<Engine::UI::Text>> m_text;
};

}  // namespace ZBGDPR
