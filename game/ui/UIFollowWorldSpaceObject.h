#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector2.h"

namespace Engine::UI {
class Canvas;
}

// Keeps a UI element over a world object: every frame its local position
// becomes the object's canvas position plus an offset. Without a canvas set
// it takes the screen manager's.
class UIFollowWorldSpaceObject final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "UIFollowWorldSpaceObject";
    static void RegisterType();

    void OnFirstFrame() override;
    void OnUpdate() override;

    void SetCanvas(Engine::UI::Canvas* canvas);
    void SetTarget(Engine::Transform* target);
    void SetPosition();

    bool m_follow = true;
    Engine::Vector2 m_offset;

private:
    Engine::Ref<Engine::GameObject> m_followTarget;
    Engine::Ref<Engine::UI::Canvas> m_canvas;
};
