#pragma once

#include "game/flow/CarUpgradeCategory.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <string>

namespace Engine {
class Animator;
namespace UI {
class Button;
class Image;
class Text;
}  // namespace UI
}  // namespace Engine

// One upgrade in a shop panel: its icon, its price or video-unlock button and
// its lock. The main button buys a locked upgrade (or starts its video) and
// equips an owned one; the video button starts the video. It refreshes on
// money changes and on any upgrade change while enabled.
//
// A purchase is granted only when the bank takes the money; a video that
// ends after the shop has closed is ignored. Main thread only.
class UpgradeCarItemButton final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "UpgradeCarItemButton";
    static constexpr const char* STATE_EQUIPPED = "Equipped";
    static constexpr const char* STATE_EQUIP = "Equip";
    static constexpr const char* STATE_CANT_AFFORD = "CantAfford";
    static constexpr const char* STATE_RV_LOCKED = "RVLocked";
    static constexpr const char* STATE_LOCKED = "Locked";
    static constexpr const char* STATE_PURCHASE = "Purchase";
    static void RegisterType();

    void OnEnable() override;
    void OnDisable() override;

    // Shows the upgrade with this id.
    void UpdateClientId(const std::string& clientId);
    void OnButtonPressed();
    void OnFreeVideoButtonPressed();
    void Refresh();

    const std::string& clientId() const { return m_clientId; }
    CarUpgradeCategory::UpgradeCategory upgradeCategory() const { return m_upgradeCategory; }
    // The state last asked of the animator ("" before the first refresh).
    const std::string& animatorState() const { return m_animatorState; }
    Engine::UI::Text* price() const { return m_price.Get(); }
    Engine::UI::Image* lockedImage() const { return m_lockedImage.Get(); }
    Engine::UI::Button* mainButton() const { return m_mainButton.Get(); }
    Engine::UI::Button* videoRewardButton() const { return m_videoRewardButton.Get(); }

private:
    void PlayState(const char* state);
    void ShowUnlockVideo();
    void OnVideoFinished();

    Engine::Ref<Engine::UI::Image> m_icon;
    Engine::Ref<Engine::UI::Image> m_lockedImage;
    Engine::Ref<Engine::UI::Text> m_price;
    Engine::Ref<Engine::UI::Button> m_mainButton;
    Engine::Ref<Engine::UI::Button> m_videoRewardButton;
    std::string m_clientId;
    CarUpgradeCategory::UpgradeCategory m_upgradeCategory = CarUpgradeCategory::WHEELS;
    Engine::Ref<Engine::Animator> m_animator;
    std::string m_animatorState;
};
