/*
 * Changes only a text component's alpha by copying its colour, capping the alpha and setting it
 * back.
 */
#include "core/Localisation/TextExtensions.h"

#include "platform/ui/Text.h"

#include <algorithm>

namespace ZBLocalisation {

void TextExtensions::SetTextAlpha(Engine::UI::Text& text, float alpha) {
    Engine::Color colour = text.color();
    colour.a = std::min(alpha, 1.0f);
    text.SetColor(colour);
}

}  // namespace ZBLocalisation
