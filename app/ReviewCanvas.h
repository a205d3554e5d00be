#pragma once

#include "platform/engine/Color.h"

#include <string_view>

namespace Engine {
class GameObject;
}

namespace App {

// A screen under review (`police --template PATH`): one packaged template on
// a canvas of its own, drawn over every canvas of the game on a plain
// backdrop, so that a screenshot shows that screen alone. The canvas scales
// as the core canvas does, so the template lands as a pop-up shown there would.
class ReviewCanvas {
public:
    // Above the core canvas and anything the game puts over it.
    static constexpr int SORTING_ORDER = 30000;
    static constexpr Engine::Color BACKDROP{0.5f, 0.5f, 0.5f, 1.0f};

    // Builds the canvas and the template on it, its animations played to
    // where they rest (a pop-up's opening done); the template's root, or null
    // (logged) when it could not be built.
    static Engine::GameObject* Show(std::string_view templatePath);
};

}  // namespace App
