/*
 * Gives the engine's registry a name for each small component, and holds the one behaviour among
 * them: DesktopApp passes itself, the component and not its object, to Destroy.
 */
#include "game/tools/SmallComponents.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"

void DesktopApp::OnFirstFrame() {
    Engine::GameObject::Destroy(this);
}

void RegisterSmallGameComponents() {
    Engine::ComponentRegistry::Register<GravityController>(GravityController::TYPE_NAME);
    Engine::ComponentRegistry::Register<ScreenFade>(ScreenFade::TYPE_NAME);
    Engine::ComponentRegistry::Register<ProjectDebugPageCreator>(
        ProjectDebugPageCreator::TYPE_NAME);
    Engine::ComponentRegistry::Register<DesktopApp>(DesktopApp::TYPE_NAME);
}
