#pragma once

#include "platform/ui/Shadow.h"

namespace Engine::UI {

// An outline round the text on its object: four copies in effectColor,
// moved by effectDistance towards each corner (±x, ±y), before the text.
class Outline final : public Shadow {
public:
    static void RegisterType();

    int CopyOffsets(Vector2 (&out)[4]) const override;
};

}  // namespace Engine::UI
