#include "core/GameCore/ZBLoadScreen.h"

#include "core/Ziroduzi/LocalisationAccess.h"

namespace ZBGameCore {

void ZBLoadScreen::OnFirstFrame() {
    Engine::UI::Text* text = m_loadingText.Get();
    auto* localisation = ZBCore::Ziroduzi::Localisation();
    // Without localisation the template's own text stays.
    if (text && localisation) text->SetText(localisation->GetLocalisedString(LOADING_TEXT_KEY));
}

}  // namespace ZBGameCore
