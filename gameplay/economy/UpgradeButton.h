#pragma once

#include "core/Events/HubEvent.h"
#include "core/UI/UIAnimator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TemplateRef.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <string>

namespace ZBGameplay {

// The button that shows and sells one registered upgrade (m_type): its name,
// level, cost and value. The next level is paid in coins from the bank, or,
// after repeated unaffordable visits or by chance right after a coin
// purchase, offered for a rewarded video. A first-time hint arrow (with an
// optional blocker that forces the upgrade) points at it while it is worth
// buying. At the upgrade's visible cap it shows "Max" and sells nothing, and
// no video is offered. Its counters are saved per upgrade name:
// "upgrade_afford_cost", "upgrade_unafford_cost", "upgrade_purchased".
//
// Life cycle, as Engine::Component, and:
//   OnCreate      refreshes on every balance change; hears the game's start;
//   OnFirstFrame  name, sibling position, level text, the affordable-start
//                 count, the video offer check, then a refresh (the upgrade
//                 must be registered by then);
//   OnEnable      after the first frame: a refresh;
//   OnDestroy     both subscriptions removed.
// Main thread only.
class UpgradeButton final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.UpgradeButton";
    static void RegisterType();

    static constexpr const char* ANIM_DEFAULT = "Default";
    static constexpr const char* ANIM_VIDEO_REWARD = "VideoReward";
    static constexpr const char* ANIM_DISABLED = "Disabled";
    static constexpr const char* ANIM_MAX = "Max";
    static constexpr const char* ANIM_PRESS = "Press";
    static constexpr float VFX_PRESS_SPAWN_TIME = 1.0f;
    static constexpr const char* KEY_AFFORD_COST = "upgrade_afford_cost";
    static constexpr const char* KEY_UNAFFORD_COST = "upgrade_unafford_cost";
    static constexpr const char* KEY_PURCHASED = "upgrade_purchased";
    static constexpr const char* MAX_TEXT = "UpgradeButtons.Max";
    static constexpr const char* DEFAULT_COST_FORMAT = "#,##0";

    enum CostType : int { MONEY = 0, VIDEO = 1 };

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnEnable() override;
    void OnDestroy() override;

    // The button's press: buys the next level with coins or for a video.
    void OnPressed();
    // Texts, hint, interactable state and animator from the registry and the balance.
    void UpdateUI();
    // Shows or hides the hint (and the blocker while every hint is on).
    void EnableUpgradeHint(bool enable);
    // For scene wiring: "Press", then the default state.
    void PlayPressAnim();

    CostType costType() const { return m_costType; }
    std::int64_t upgradeCost() const { return m_upgradeCost; }
    const std::string& type() const { return m_type; }

private:
    void OnGameStarted();
    void TrySetUpVideoReward();
    void SwitchToVideoOffer();
    void SetMaxLevelVisual();
    void PlayDefaultState();
    void PlayAnimation(const char* state);
    void SpawnPressEffect();
    void SetInteractable(bool on);
    bool AtCap() const;
    bool BalanceCovers(std::int64_t cost) const;
    std::string CostFormat() const;

    std::string m_levelString = "Level {0}";
    Engine::Ref<Engine::UI::Text> m_level;
    Engine::Ref<Engine::UI::Text> m_cost;
    Engine::Ref<Engine::UI::Text> m_name;
    Engine::Ref<Engine::UI::Button> m_button;
    std::string m_type;
    Engine::Ref<Engine::UI::Text> m_value;
    Engine::Ref<Engine::GameObject> m_FTUEUpgradeArrow;
    Engine::Ref<Engine::GameObject> m_uiBlocker;
    Engine::Ref<ZBCore::UI::UIAnimator> m_uiAnimator;
    Engine::TemplateRef m_onPressVFX;
    std::string m_costValueFormat;
    std::int64_t m_upgradeCost = 0;
    CostType m_costType = MONEY;
    bool m_started = false;

    // The game-start event subscribed to (the binding's at creation).
    ZBCore::Events::HubEvent<>* m_gameStarted = nullptr;
};

}  // namespace ZBGameplay
