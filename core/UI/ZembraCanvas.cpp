/*
 * The canvas's rectangle is found once, on the first frame, and FitSafeArea then converts the safe
 * area's edges from screen units to the rectangle's own and writes them as offsets.
 */
#include "core/UI/ZembraCanvas.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

namespace ZBCore::UI {

void ZembraCanvas::OnFirstFrame() {
    if (Engine::UI::Canvas* canvas = m_canvas.Get()) m_rect = &canvas->gameObject();
    if (Engine::UI::Image* background = m_backgroundImage.Get()) {
        if (m_bgSprite) {
            background->SetSprite(m_bgSprite);
        } else {
            background->gameObject().SetActive(false);
        }
    }
    FitSafeArea();
}

void ZembraCanvas::FitSafeArea() {
    Engine::GameObject* object = m_rect.Get();
    auto* rt = object ? object->transformAs<Engine::UI::RectTransform>() : nullptr;
    if (!rt) return;
    // Offsets back to 0 with the anchors, so that a second fit does not inset
    // the rectangle already inset.
    rt->Stretch();
    const Engine::Rect safe = Engine::Screen::safeArea();
    const float bottomEdge = std::isnan(safe.yMin()) ? 0.0f : safe.yMin();
    const float topEdge = std::isnan(safe.yMax()) ? 0.0f : safe.yMax();
    const float screenHeight = static_cast<float>(Engine::Screen::height());
    // Guards the divisions below; the rectangle then stays stretched without insets.
    if (screenHeight == 0.0f) return;
    const float height = rt->rect().height;
    // On a screen 2000 high with a rectangle 1000 high, a bottom edge of 100 gives 50, and a top
    // edge of 1900 gives 950 - 1000 = -50, a negative offset that lowers the upper edge.
    const float bottom = bottomEdge != 0.0f ? bottomEdge / screenHeight * height : 0.0f;
    const float top = topEdge != 0.0f ? topEdge / screenHeight * height - height : 0.0f;
    if (bottom != 0.0f && m_useBottomSafeArea) rt->SetOffsetMin({0.0f, bottom});
    if (top != 0.0f && m_useTopSafeArea) rt->SetOffsetMax({0.0f, top});
}

}  // namespace ZBCore::UI
