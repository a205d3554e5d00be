/*
 * Replaces a label's words with the localised text of its key, at creation and again whenever
 * SetKey is called. Both go through Apply, which leaves the label alone unless the text component,
 * key, service and translation are all there.
 */
#include "game/screens/LocalisedText.h"

#include "core/Localisation/TextManager.h"
#include "core/Ziroduzi/LocalisationAccess.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/Text.h"

void LocalisedText::RegisterType() {
    Engine::ComponentRegistry::Register<LocalisedText>(TYPE_NAME).Field("m_key",
                                                                        &LocalisedText::m_key);
}

void LocalisedText::OnCreate() {
    Apply();
}

void LocalisedText::SetKey(std::string key) {
    m_key = std::move(key);
    Apply();
}

void LocalisedText::Apply() {
    auto* text = GetComponent<Engine::UI::Text>();
    // An empty key is no error: there is nothing to look up, so no warning is logged.
    if (!text || m_key.empty()) return;
    auto* localisation = ZBCore::Ziroduzi::Localisation();
    if (!localisation) return;  // no service (a bare template): the template's words
    std::string localised = localisation->GetLocalisedString(m_key);
    // A missing key comes back as a marker string, which must be caught here or players would see
    // it on the label.
    if (localised == ZBLocalisation::TextManager::KEY_NOT_FOUND) {
        Platform::Log::Warning("ui",
                               "LocalisedText: no text for '{}' on '{}'; the template's text stays",
                               m_key, gameObject().name());
        return;
    }
    text->SetText(std::move(localised));
}
