/*
 * Works out where the aiming mark shows in screen pixels, and whether a shot along the main
 * camera's view would hit.
 */
#include "game/police/TaserReticule.h"

#include "game/police/TaserCop.h"
#include "platform/camera/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

void TaserReticule::RegisterType() {
    Engine::ComponentRegistry::Register<TaserReticule>(TYPE_NAME);
}

void TaserReticule::OnCreate() {
    m_rectTransform = gameObject().transformAs<Engine::UI::RectTransform>();
}

Engine::Vector2 TaserReticule::ScreenPosition() const {
    const auto* canvas = GetComponentInParent<Engine::UI::Canvas>();
    const bool overlay =
        !canvas || canvas->renderMode() == Engine::UI::Canvas::RenderMode::ScreenSpaceOverlay;
    // On an overlay canvas the rectangle is placed in screen pixels by the
    // layout; its transform's position is not where it shows.
    if (overlay && m_rectTransform) return Engine::UI::EventSystem::CenterOf(gameObject());
    // A canvas that is not an overlay gives the mark a world position, which is projected. With no
    // main camera, or on an overlay canvas without a rectangle, its x and y are returned
    // unprojected.
    const Engine::Vector3 world = transform().position();
    const Engine::Camera* camera = overlay ? nullptr : Engine::Camera::main();
    const Engine::Vector3 screen = camera ? camera->WorldToScreenPoint(world) : world;
    return {screen.x, screen.y};
}

bool TaserReticule::OnTarget() {
    const Engine::Camera* camera = Engine::Camera::main();
    // No main camera counts as off target; otherwise each call makes a fresh cast.
    return camera && TaserCop::TargetInSight(camera->transform()) != nullptr;
}
