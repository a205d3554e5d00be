/*
 * Replaces the body text only when a non-empty override arrives and the text object exists.
 */
#include "core/UI/PopUpInfo.h"

namespace ZBCore::UI {

void PopUpInfo::Init(const std::optional<std::string>& overrideBodyText) {
    if (!overrideBodyText || overrideBodyText->empty()) return;
    if (Engine::UI::Text* body = m_bodyText.Get()) body->SetText(*overrideBodyText);
}

}  // namespace ZBCore::UI
