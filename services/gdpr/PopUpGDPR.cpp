/*
 * Fills the consent pop-up from the policy data and turns the player's press into a stored and
 * uploaded answer. Configure builds the paragraphs and links, OnTickPressed unlocks the OK button,
 * and OnAgreePressed hands the answer to GDPRAnswers. A refusal closes the pop-up at once, while
 * an agreement turns it into a page on how to revoke. OnCreate must have run before an answer,
 * since it creates the request service.
 */
#include "services/gdpr/PopUpGDPR.h"

#include "core/Localisation/TextManager.h"
#include "core/Utils/TimeUtils.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/LocalisationAccess.h"
#include "platform/device/Device.h"
#include "platform/device/UrlOpener.h"
#include "server/Requests/GDPRServer.h"
#include "services/gdpr/GDPRAnswers.h"
#include "settings/GameSettings.h"

namespace ZBGDPR {

namespace {

std::string Localised(const std::string& key) {
    auto* localisation = ZBCore::Ziroduzi::Localisation();
    return localisation ? localisation->GetLocalisedString(key)
                        : std::string(ZBLocalisation::TextManager::KEY_NOT_FOUND);
}

// Without settings the player is not offered the refusal.
bool AllowNoConsent() {
    auto* access = ZBCore::Ziroduzi::GameSettings();
    auto settings = access ? access->GetGameSettings() : nullptr;
    return settings && settings->gdpr && settings->gdpr->allowNoConsent;
}

void SendEvent(const std::string& name,
               const std::vector<ZBCore::Services::IAnalyticsHandler::Param>& params) {
    if (auto* analytics = ZBCore::Ziroduzi::Analytics()) {
        if (params.empty())
            analytics->SendEvent(name);
        else
            analytics->SendEvent(name, params);
    }
}

void SetActive(const Engine::Ref<Engine::GameObject>& object, bool on) {
    if (Engine::GameObject* o = object.Get()) o->SetActive(on);
}

void SetActive(const Engine::Ref<Engine::UI::Text>& text, bool on) {
    if (Engine::UI::Text* t = text.Get()) t->gameObject().SetActive(on);
}

}  // namespace

PopUpGDPR::PopUpGDPR() = default;
PopUpGDPR::~PopUpGDPR() = default;

void PopUpGDPR::OnCreate() {
    CreateSchema();
    m_server = std::make_unique<ZBServer::Requests::GDPRServer>();
    // Remembers the template's colour, so that taking the tick away can restore it.
    if (Engine::UI::Text* label = m_textOk.Get()) m_textOkStartColor = label->color();
}

Engine::UI::Text* PopUpGDPR::CopyInGroup(const Engine::UI::Text& original) {
    // Without a text group the copy is placed under the original's own parent.
    Engine::GameObject* group = m_textGroup.Get();
    return Engine::GameObject::Instantiate(original,
                                           group ? group : original.gameObject().parent());
}

void PopUpGDPR::BindLink(Engine::UI::Text& element, const std::string& link) {
    auto* button = element.gameObject().GetComponent<Engine::UI::Button>();
    if (!button) return;
    // The address is captured by value, because the press comes long after the reference passed in
    // has ended.
    button->onClick.Subscribe(*this, [this, link] { OnLinkPressed(link); });
}

void PopUpGDPR::Configure(const GDPRData& data) {
    // A second call would add every paragraph again, so the first data stays.
    if (m_configured) return;
    m_configured = true;
    // Copied, since the links' events and the answer need the version after the caller's reference
    // is gone.
    m_data = data;
    if (Engine::UI::Text* title = m_title.Get()) title->SetText(Localised(m_data.titleKey));
    SetActive(m_selectAcceptCheck, true);

    Engine::UI::Text* body = m_body.Get();
    Engine::UI::Text* link = m_link.Get();
    for (std::size_t i = 0; i < m_data.bodyLinks.size(); ++i) {
        const GDPRData::BodyLink& entry = m_data.bodyLinks[i];
        if (!entry.bodyKey.empty() && body) {
            // The first entry uses the template's own text and later ones get copies. Three
            // entries with both keys show the template's body and link plus two copies of each.
            Engine::UI::Text* element = i == 0 ? body : CopyInGroup(*body);
            if (element) {
                element->SetText(Localised(entry.bodyKey));
                // The template's body is kept out of m_text, because OnAgreePressed destroys what
                // is listed there and reuses the body. The template's link is listed below: in the
                // case of three full entries m_text holds two bodies and three links.
                if (i != 0) m_text.emplace_back(element);
            }
        }
        if (!entry.linkKey.empty() && link) {
            Engine::UI::Text* element = i == 0 ? link : CopyInGroup(*link);
            if (element) {
                element->SetText(Localised(entry.linkKey));
                BindLink(*element, entry.link);
                m_text.emplace_back(element);
            }
        }
    }
    // The template's own first elements stay hidden when the first entry has no such text.
    if (m_data.bodyLinks.empty() || m_data.bodyLinks[0].bodyKey.empty()) SetActive(m_body, false);
    if (m_data.bodyLinks.empty() || m_data.bodyLinks[0].linkKey.empty()) SetActive(m_link, false);

    const bool allowNoConsent = AllowNoConsent();
    SetActive(m_noThanks, allowNoConsent);
    SetActive(m_footer, allowNoConsent);
    SendEvent("gdpr_popup_shown", {{"no_consent_allowed", allowNoConsent}});
}

void PopUpGDPR::OnLinkPressed(const std::string& link) {
    SendEvent("gdpr_link_pressed",
              {{"version", m_data.version}, {"no_consent_allowed", AllowNoConsent()}});
    Platform::UrlOpener::Open(link);
}

void PopUpGDPR::OnTickPressed() {
    Engine::GameObject* tick = m_tick.Get();
    if (!tick) return;
    tick->SetActive(!tick->activeSelf());
    // Read after the flip: a hidden tick becomes visible, OK can be pressed and its label turns
    // white; the next press undoes all three.
    const bool interactable = tick->activeSelf();
    if (Engine::UI::Button* ok = m_ok.Get()) ok->SetInteractable(interactable);
    if (Engine::UI::Text* label = m_textOk.Get())
        label->SetColor(interactable ? Engine::Color::white() : m_textOkStartColor);
}

void PopUpGDPR::OnAgreePressed(bool agreed) {
    // The first answer wins: a second press would store and upload again.
    if (m_answered) return;
    m_answered = true;

    const std::int64_t now = ZBCore::Utils::TimeUtils::GetEpochTimeMills();
    // Stored before anything can close the pop-up, because the manager's PopupClosed reads the
    // answer back from storage.
    GDPRAnswers::StoreAndUpload(*m_server, m_data.version, agreed, now);

    if (!agreed) {
        SendEvent("gdpr_no_thanks_pressed", {});
        if (auto schema = GetSchema()) schema->SetCloseType(CLOSE_NO_THANKS);
        Close();
        return;
    }

    // From here on the player has agreed. The pop-up stays open with new content, so the manager
    // evaluates consent again only when this page is closed.
    for (const auto& element : m_text) {
        if (Engine::UI::Text* text = element.Get())
            Engine::GameObject::Destroy(&text->gameObject());
    }
    m_text.clear();
    const bool iPhone = Platform::Device::Profile().platform == Platform::DeviceProfile::IPHONE;
    if (Engine::UI::Text* body = m_body.Get()) {
        // Configure may have hidden the body when the first entry had no text for it.
        body->gameObject().SetActive(true);
        body->SetText(
            Localised(iPhone ? m_data.revokeConsentIosKey : m_data.revokeConsentAndroidKey));
    }
    SetActive(m_footer, false);
    SetActive(m_acceptGroup, false);
    SetActive(m_noThanks, false);
    SetActive(m_revokeGroup, true);
    SetActive(m_selectAcceptCheck, false);
    SendEvent("gdpr_I_agree_ok_pressed", {{"no_consent_allowed", AllowNoConsent()}});
    // Only the close type is noted here; the closing itself is left to the player.
    if (auto schema = GetSchema()) schema->SetCloseType(CLOSE_AGREE);
}

}  // namespace ZBGDPR
