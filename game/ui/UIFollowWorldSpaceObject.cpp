/*
 * Projects the target's world position onto the canvas and writes it, shifted by the offset, to
 * this element's local position. The first frame settles which canvas to use and places the
 * element once; later frames repeat the placement while following is on and both references are
 * alive.
 */
#include "game/ui/UIFollowWorldSpaceObject.h"

#include "core/UI/ScreenManager.h"
#include "gameplay/controls/CanvasPositioningExtensions.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/Canvas.h"

void UIFollowWorldSpaceObject::RegisterType() {
    Engine::ComponentRegistry::Register<UIFollowWorldSpaceObject>(TYPE_NAME)
        .Field("m_followTarget", &UIFollowWorldSpaceObject::m_followTarget)
        .Field("m_canvas", &UIFollowWorldSpaceObject::m_canvas)
        .Field("m_follow", &UIFollowWorldSpaceObject::m_follow)
        .Field("m_offset", &UIFollowWorldSpaceObject::m_offset);
}

void UIFollowWorldSpaceObject::OnFirstFrame() {
    // A canvas set earlier is kept. The screen manager is asked only here, so if it has none yet,
    // SetCanvas must supply one.
    if (!m_canvas.Get() && ZBCore::UI::ScreenManager::Exist())
        m_canvas = ZBCore::UI::ScreenManager::Instance()->GetCanvas();
    // Runs even with m_follow off, which gives the element a starting place.
    SetPosition();
}

void UIFollowWorldSpaceObject::OnUpdate() {
    if (m_follow && m_followTarget.Get() && m_canvas.Get()) SetPosition();
}

void UIFollowWorldSpaceObject::SetCanvas(Engine::UI::Canvas* canvas) {
    m_canvas = canvas;
}

void UIFollowWorldSpaceObject::SetTarget(Engine::Transform* target) {
    m_followTarget = target ? &target->gameObject() : nullptr;
}

void UIFollowWorldSpaceObject::SetPosition() {
    Engine::GameObject* target = m_followTarget.Get();
    Engine::UI::Canvas* canvas = m_canvas.Get();
    if (!target || !canvas) return;
    const Engine::Vector3 at = ZBGameplay::CanvasPositioningExtensions::WorldToCanvasPosition(
        *canvas, target->transform().position());
    transform().SetLocalPosition(Engine::Vector3(at.x + m_offset.x, at.y + m_offset.y, at.z));
}
