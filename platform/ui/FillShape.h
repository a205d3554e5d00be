#pragma once

// The part of an image a fill shows, as a polygon in the image's own unit
// square ((0, 0) lower-left, (1, 1) upper-right) (internal).

#include "platform/engine/Vector2.h"
#include "platform/ui/Image.h"

#include <vector>

namespace Engine::detail {

// Empty when nothing shows (amount 0); the whole square at amount 1.
std::vector<Vector2> FillPolygon(UI::Image::FillMethod method, int origin, bool clockwise,
                                 float amount);

}  // namespace Engine::detail
