/*
 * Turns a key into localised text and hands it to the first supported text component found on the
 * object. Creation and SetText both lead to LookupText, which does the work only when the key
 * differs from the last one tried.
 */
#include "game/ui/UITextLookup.h"

#include "core/Ziroduzi/LocalisationAccess.h"
#include "game/ui/ITextHolder.h"
#include "game/ui/TextRendererText.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/Text.h"

const std::vector<std::string> UITextLookup::SUPPORTED_TEXT_COMPONENTS{
    "UI.Text", ScreenSpaceText::TYPE_NAME, WorldSpaceText::TYPE_NAME};

void UITextLookup::RegisterType() {
    Engine::ComponentRegistry::Register<UITextLookup>(TYPE_NAME).Field("m_stringKey",
                                                                       &UITextLookup::m_stringKey);
}

void UITextLookup::SetText(std::string key) {
    m_stringKey = std::move(key);
    LookupText();
}

void UITextLookup::LookupText() {
    if (m_stringKey == m_prevStringKey) return;
    // Remembered before the look-up can fail, so a missing table or key is not tried again until
    // the key changes.
    m_prevStringKey = m_stringKey;
    auto* localisation = ZBCore::Ziroduzi::Localisation();
    if (!localisation) return;
    const std::optional<std::string> text = localisation->FindLocalisedString(m_stringKey);
    if (!text) return;
    SetLocalisedText(*text);
    if (m_delegate) m_delegate->OnTextLocalised();
}

// Sets one component at most, and does not tell the delegate; LookupText does that.
void UITextLookup::SetLocalisedText(const std::string& value) {
    if (auto* text = GetComponent<Engine::UI::Text>()) {
        text->SetText(value);
        return;
    }
    if (auto* screen = GetComponent<ScreenSpaceText>()) {
        screen->SetText(value);
        return;
    }
    if (auto* world = GetComponent<WorldSpaceText>()) world->SetText(value);
}
