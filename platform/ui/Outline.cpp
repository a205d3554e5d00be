/*
 * Fills the four slots with the sign combinations of the inherited distance: (1, -1) gives (1,
 * -1), (1, 1), (-1, -1), (-1, 1).
 */
#include "platform/ui/Outline.h"

namespace Engine::UI {

int Outline::CopyOffsets(Vector2 (&out)[4]) const {
    const Vector2& d = m_effectDistance;
    out[0] = {d.x, d.y};
    out[1] = {d.x, -d.y};
    out[2] = {-d.x, d.y};
    out[3] = {-d.x, -d.y};
    return 4;
}

}  // namespace Engine::UI
