#pragma once

namespace Engine::UI {
class Text;
}

namespace ZBLocalisation {

// Small helpers for the UI's text component.
class TextExtensions {
public:
    // Keeps the colour and sets its alpha to the smaller of `alpha` and 1
    // (a negative alpha is kept as it is).
    static void SetTextAlpha(Engine::UI::Text& text, float alpha);
};

}  // namespace ZBLocalisation
