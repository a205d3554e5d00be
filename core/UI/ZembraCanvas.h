#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"

namespace ZBCore::UI {

// On the core canvas: fits the canvas's rectangle to the device's safe area
// (top and bottom edges only, each when its switch is on) and gives the
// background image its sprite.
//
// Life cycle, as Engine::Component, and:
//   OnFirstFrame              finds the canvas's rectangle, sets the
//                             background (hidden without a sprite), fits;
//   OnTransformParentChanged  the canvas hierarchy changed: fits again.
class ZembraCanvas : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBCore.UI.ZembraCanvas";
    static void RegisterType();

    void OnFirstFrame() override;
    void OnTransformParentChanged() override { FitSafeArea(); }

    // Stretches the rectangle over its parent, then insets its lower edge to
    // the safe area's bottom and its upper edge to the safe area's top, in
    // proportion to the screen's height. Again and again gives the same.
    void FitSafeArea();

protected:
    Engine::Ref<Engine::UI::Canvas> m_canvas;
    Engine::Ref<Engine::UI::Image> m_backgroundImage;
    Engine::UI::SpritePtr m_bgSprite;
    bool m_useTopSafeArea = true;
    bool m_useBottomSafeArea = true;

private:
    Engine::Ref<Engine::GameObject> m_rect;  // the canvas's object, whose rect transform is fitted
};

}  // namespace ZBCore::UI
