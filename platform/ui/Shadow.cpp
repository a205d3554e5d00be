/*
 * Yields a single copy at the effect distance, leaving the other slots unwritten.
 */
#include "platform/ui/Shadow.h"

namespace Engine::UI {

int Shadow::CopyOffsets(Vector2 (&out)[4]) const {
    out[0] = m_effectDistance;
    return 1;
}

}  // namespace Engine::UI
