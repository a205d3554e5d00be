#pragma once

#include "platform/ui/Graphic.h"

namespace ZBCore::UI {

// An invisible press target: it draws nothing but takes presses as a
// raycast target in its rectangle.
class NonDrawingGraphic : public Engine::UI::Graphic {
public:
    static constexpr const char* TYPE_NAME = "ZBCore.UI.NonDrawingGraphic";
    static void RegisterType();

    bool Draws() const override { return false; }
};

}  // namespace ZBCore::UI
