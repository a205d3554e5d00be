/*
 * Fills the shop's panels from the upgrade manager's data and keeps one tab, its panel and its
 * camera open together. One index ties them: a category's enumerator value is also the child
 * position of its tab and panel and the position of its camera, so the scene's order must match
 * the enumerator's. SelectUpgradePanel opens a tab from code and UpgradeTabPressed from a press;
 * both set m_currentSelectedTab before they call EnablePanel, which reads it.
 */
#include "game/screens/UpgradeScreen.h"

#include "core/Zembra.h"
#include "game/flow/GameScreenManager.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "game/screens/UpgradeCameras.h"
#include "game/upgrades/CarUpgradeManager.h"
#include "game/upgrades/UpgradeCarItemButton.h"
#include "gameplay/economy/GameProgressManager.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EnumNames.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <string>

namespace {

// Gives null instead of reaching past the children: with 5 children, index 4 yields the last one
// and index 5 yields null. A null root is accepted too, so callers can pass what a Ref returns.
Engine::GameObject* ChildObject(Engine::GameObject* root, int index) {
    if (!root || index < 0 || index >= root->transform().childCount()) return nullptr;
    return &root->transform().GetChild(index)->gameObject();
}

}  // namespace

void UpgradeScreen::RegisterType() {
    Engine::ComponentRegistry::Register<UpgradeScreen>(TYPE_NAME)
        .Field("m_upgradeTabsRoot", &UpgradeScreen::m_upgradeTabsRoot)
        .Field("m_upgradePanelsRoot", &UpgradeScreen::m_upgradePanelsRoot)
        .Method("UpgradeTabPressed", &UpgradeScreen::UpgradeTabPressed)
        .Method("OnBackPressed", &UpgradeScreen::OnBackPressed);
}

void UpgradeScreen::OnFirstFrame() {
    FillPanels();
    const CarUpgradeManager* manager = CarUpgradeManager::Instance();
    // A missing manager and an empty purse end the same way, with best null and the default
    // category opened.
    const CarUpgradeData* best = manager ? manager->FindMostExpensiveAffordableUpgrade() : nullptr;
    SelectUpgradePanel(best ? best->upgradeCategory : DEFAULT_SELECTED_CATEGORY);
    Zembra::SetInt(BucketGameplay::LAST_LEVEL_UPGRADES_WAS_OPEN,
                   ZBGameplay::GameProgressManager::CurrentLevel());
}

void UpgradeScreen::FillPanels() {
    if (m_filled) return;
    // Set ahead of the checks, so a fill that fails is logged once and not tried again.
    m_filled = true;
    const CarUpgradeManager* manager = CarUpgradeManager::Instance();
    Engine::GameObject* tabs = m_upgradeTabsRoot.Get();
    Engine::GameObject* panels = m_upgradePanelsRoot.Get();
    if (!manager || !tabs || !panels) {
        Platform::Log::Error("game", "UpgradeScreen: no upgrade manager, tabs or panels");
        return;
    }
    const std::vector<Engine::UI::Button*> tabButtons =
        tabs->GetComponentsInChildren<Engine::UI::Button>(true);
    for (int i = 0; i < CarUpgradeCategory::NUM_OF; ++i) {
        const auto category = static_cast<CarUpgradeCategory::UpgradeCategory>(i);
        Engine::GameObject* panel = ChildObject(panels, i);
        if (!panel) {
            Platform::Log::Error("game", "UpgradeScreen: no panel for {}",
                                 CarUpgradeCategory::SubKey(category));
            continue;
        }
        panel->SetName(CarUpgradeCategory::SubKey(category));
        // Buttons are paired with categories by their place in the search result, so an extra
        // Button nested inside a tab could shift the icons of later tabs.
        if (i < static_cast<int>(tabButtons.size())) {
            Engine::GameObject* icon = ChildObject(&tabButtons[i]->gameObject(), 0);
            if (auto* image = icon ? icon->GetComponent<Engine::UI::Image>() : nullptr)
                image->SetSprite(manager->GetCategoryDisplayImage(category));
        }
        const std::vector<const CarUpgradeData*> upgrades = manager->GetCarUpgrades(category);
        const std::vector<UpgradeCarItemButton*> items =
            panel->GetComponentsInChildren<UpgradeCarItemButton>(true);
        // The number of item buttons is fixed by the scene and spare ones are hidden: with 5 items
        // and 3 upgrades, items 3 and 4 go inactive.
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (k < upgrades.size())
                items[k]->UpdateClientId(upgrades[k]->clientID);
            else
                items[k]->gameObject().SetActive(false);
        }
    }
}

void UpgradeScreen::SelectUpgradePanel(CarUpgradeCategory::UpgradeCategory category) {
    m_currentSelectedTab = ChildObject(m_upgradeTabsRoot.Get(), category);
    Engine::UI::EventSystem::SetSelectedGameObject(m_currentSelectedTab.Get());
    EnablePanel(category);
}

void UpgradeScreen::UpgradeTabPressed() {
    // The old tab is released first, while m_currentSelectedTab still points at it.
    SetTabInteractable(m_currentSelectedTab.Get(), true);
    Engine::GameObject* pressed = Engine::UI::EventSystem::currentSelectedGameObject();
    Engine::GameObject* tabs = m_upgradeTabsRoot.Get();
    // Only a direct child of the tabs root will do, since its sibling index is used below as the
    // panel and camera index.
    if (!pressed || !tabs || pressed->transform().parent() != &tabs->transform()) {
        // Not one of the tabs: stay on the current one.
        SetTabInteractable(m_currentSelectedTab.Get(), false);
        return;
    }
    m_currentSelectedTab = pressed;
    EnablePanel(pressed->transform().GetSiblingIndex());
}

void UpgradeScreen::EnablePanel(int index) {
    if (Engine::GameObject* panels = m_upgradePanelsRoot.Get())
        for (int i = 0; i < panels->transform().childCount(); ++i)
            ChildObject(panels, i)->SetActive(i == index);
    // The open tab cannot be pressed again until another one is chosen.
    SetTabInteractable(m_currentSelectedTab.Get(), false);
    ActivateCamera(index);
}

void UpgradeScreen::ActivateCamera(int index) {
    // Never makes the cameras' object: a scene without one has no shop view.
    if (!UpgradeCameras::Exist()) return;
    const auto& cameras = UpgradeCameras::Instance()->Cameras();
    if (cameras.empty()) return;
    // Categories beyond the last camera share it: with 3 cameras, index 5 becomes 2. The empty
    // check above keeps the upper bound from being -1.
    index = std::clamp(index, 0, static_cast<int>(cameras.size()) - 1);
    // The old camera is left before the new one is raised; when both are the same camera, the
    // reverse order would switch it off again.
    LeaveCamera();
    m_currentVCam = cameras[static_cast<std::size_t>(index)].Get();
    if (Engine::VirtualCamera* next = m_currentVCam.Get()) {
        next->SetPriority(CAMERA_PRIORITY);
        next->SetEnabled(true);
    }
}

void UpgradeScreen::LeaveCamera() {
    Engine::VirtualCamera* current = m_currentVCam.Get();
    if (!current) return;
    current->SetPriority(-current->priority());
    // The rig outlives the chase: a shop camera left enabled would be the
    // highest, and so live, in a scene with no virtual camera of its own.
    current->SetEnabled(false);
}

void UpgradeScreen::SetTabInteractable(Engine::GameObject* tab, bool interactable) {
    if (auto* button = tab ? tab->GetComponent<Engine::UI::Button>() : nullptr)
        button->SetInteractable(interactable);
}

void UpgradeScreen::OnBackPressed() {
    GameScreenManager::PopScreen();
    LeaveCamera();
}
