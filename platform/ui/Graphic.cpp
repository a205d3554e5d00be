#include "platform/ui/Graphic.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"

namespace Engine::UI {

Canvas* Graphic::canvas() const {
    return IsAlive() ? Canvas::Of(gameObject()) : nullptr;
}

bool Graphic::IsRaycastLocationValid(const Vector2&) const {
    return true;
}

void Graphic::PopulateDrawList(DrawList&, const DrawContext&) const {}

}  // namespace Engine::UI
