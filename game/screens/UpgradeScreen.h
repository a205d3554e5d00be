#pragma once

#include "core/UI/Screen.h"
#include "game/flow/CarUpgradeCategory.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <vector>

namespace Engine {
class GameObject;
class VirtualCamera;
}  // namespace Engine

// The upgrade shop: one tab and one panel per upgrade category, each panel
// listing its category's upgrades as item buttons. It opens on the tab of
// the priciest upgrade the player can afford (head lights when none) and
// notes the level it was opened at.
//
// Life cycle: OnFirstFrame fills the panels once and selects the first tab;
// tab presses reselect; back pops the screen. The open tab's camera (of
// UpgradeCameras) is switched on at priority 100, above the chase cameras; a
// camera left is negated and switched off, so back hands the view to the
// chase again and no shop camera takes a later scene's view. Main thread only.
class UpgradeScreen final : public ZBCore::UI::Screen {
public:
    static constexpr const char* TYPE_NAME = "UpgradeScreen";
    static constexpr CarUpgradeCategory::UpgradeCategory DEFAULT_SELECTED_CATEGORY =
        CarUpgradeCategory::HEAD_LIGHTS;
    static void RegisterType();

    void OnFirstFrame() override;
    void OnBackPressed() override;

    void SelectUpgradePanel(CarUpgradeCategory::UpgradeCategory category);
    // Bound to every tab: the UI's selected object is the tab just pressed.
    void UpgradeTabPressed();

    Engine::GameObject* UpgradeTabsRoot() const { return m_upgradeTabsRoot.Get(); }
    Engine::GameObject* UpgradePanelsRoot() const { return m_upgradePanelsRoot.Get(); }
    Engine::GameObject* currentSelectedTab() const { return m_currentSelectedTab.Get(); }
    Engine::VirtualCamera* currentVCam() const { return m_currentVCam.Get(); }

    static constexpr std::int32_t CAMERA_PRIORITY = 100;

private:
    void FillPanels();
    void EnablePanel(int index);
    void SetTabInteractable(Engine::GameObject* tab, bool interactable);
    void ActivateCamera(int index);
    // Negates the current camera's priority and switches it off.
    void LeaveCamera();

    Engine::Ref<Engine::GameObject> m_upgradeTabsRoot;
    Engine::Ref<Engine::GameObject> m_upgradePanelsRoot;
    Engine::Ref<Engine::VirtualCamera> m_currentVCam;
    Engine::Ref<Engine::GameObject> m_currentSelectedTab;
    bool m_filled = false;
};
