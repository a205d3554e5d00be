/*
 * Registers both text components with their string as a field, so that the registry can reach the
 * private member.
 */
#include "game/ui/TextRendererText.h"

#include "platform/engine/ComponentRegistry.h"

void ScreenSpaceText::RegisterType() {
    Engine::ComponentRegistry::Register<ScreenSpaceText>(TYPE_NAME).Field("m_text",
                                                                          &ScreenSpaceText::m_text);
}

// Taken by value and moved, so a temporary is not copied.
void ScreenSpaceText::SetText(std::string text) {
    m_text = std::move(text);
}

void WorldSpaceText::RegisterType() {
    Engine::ComponentRegistry::Register<WorldSpaceText>(TYPE_NAME).Field("m_text",
                                                                         &WorldSpaceText::m_text);
}
