/*
 * Sets up the pop-up on its first frame and turns its buttons into a close type on the analytics
 * record. Texts and objects missing from the template are skipped, and so is a missing record.
 */
#include "core/IDFA/ZBIDFAPopUp.h"

#include "core/Localisation/TextManager.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/LocalisationAccess.h"

namespace ZBCore {

namespace {

// Without localisation the KEY_NOT_FOUND text is shown, so the template's own text does not stay.
void Fill(Engine::UI::Text* text, const char* key) {
    if (!text) return;
    auto* localisation = Ziroduzi::Localisation();
    text->SetText(localisation ? localisation->GetLocalisedString(key)
                               : std::string(ZBLocalisation::TextManager::KEY_NOT_FOUND));
}

}  // namespace

void ZBIDFAPopUp::OnFirstFrame() {
    CreateSchema();
    bool softForceAccept = false;
    if (auto* settings = Ziroduzi::GameSettings()) {
        if (const auto view = settings->GetCoreSettings(); view && view->idfaSettings)
            softForceAccept = view->idfaSettings->softForceAccept;
    }
    // The two buttons get opposite states from one flag, so exactly one is active when both are
    // set.
    if (Engine::GameObject* decline = m_declineButton.Get()) decline->SetActive(!softForceAccept);
    if (Engine::GameObject* fake = m_fakeDeclineButton.Get()) fake->SetActive(softForceAccept);
    Fill(m_titleText.Get(), TITLE_KEY);
    Fill(m_descriptionText.Get(), DESCRIPTION_KEY);
    Fill(m_declineText.Get(), DONT_ALLOW_KEY);
    Fill(m_declineFakeText.Get(), DONT_ALLOW_KEY);
    Fill(m_acceptText.Get(), ACCEPT_KEY);
}

void ZBIDFAPopUp::Init(bool placement) {
    if (auto schema = GetSchema()) schema->SetValue(placement ? 0 : 1);
}

void ZBIDFAPopUp::OnDeclinePressed() {
    // The close type is noted before Close runs, while the pop-up is still open.
    if (auto schema = GetSchema()) schema->SetCloseType("reject");
    Close();
}

void ZBIDFAPopUp::OnAcceptPressed() {
    if (auto schema = GetSchema()) schema->SetCloseType("accept");
    Close();
}

void ZBIDFAPopUp::SoftPopupClosed() {
    Close();
}

}  // namespace ZBCore
