#pragma once

#include "core/UI/Screen.h"
#include "game/flow/EarningsScreen.h"
#include "game/levelend/ButtonTypePressed.h"
#include "game/levelend/ProgressRewardManager.h"
#include "game/levelend/VideoEarningsButtons.h"
#include "game/screens/TopBarUI.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Text.h"

#include <cstdint>

class ProgressRewardAnalytics;

// The screen at the end of a level: the earnings, the case-solved line and
// the reward panel. It pays the earnings into the bank once (at the first
// press), pays the double or triple's extra after a finished video, tries the
// level-complete interstitial on a plain collect, then runs the
// progress-reward unlock and asks the game manager for the next level.
//
// Life cycle: OnCreate adds its progress-reward record and hides the panel;
// the game manager's Config shows and starts it; OnFirstFrame writes the
// case-solved line and builds the top bar's pips. Main thread only.
class LevelCompleteScreen final : public ZBCore::UI::Screen, public EarningsScreen {
public:
    static constexpr const char* TYPE_NAME = "LevelCompleteScreen";
    static constexpr const char* LEVEL_COMPLETE_EARNINGS = "level_complete";
    static void RegisterType();

    void OnCreate() override;
    void OnFirstFrame() override;

    // The level's earnings, already rounded up.
    void Config(std::int32_t amountEarned) override;

    // The panel's three callbacks.
    void OnButtonSelection(ButtonTypePressed type);
    void OnVideoSuccess(ButtonTypePressed type, int mult);
    void AdFailed();

    // The progress-reward unlock, once per screen.
    void TryUnlock();
    void OnProgressFinished(ProgressRewardManager::Result result);
    void ResetGame();
    void SetupPips();
    // Every button currently active under the panel.
    void SetButtonsInteractive(bool interactive);

    std::int32_t amountEarned() const { return m_amountEarned; }
    bool moneyGiven() const { return m_moneyGiven; }
    bool alreadyTriedUnlock() const { return m_alreadyTriedUnlock; }
    Engine::UI::Text* earnedAmountText() const { return m_earnedAmountText.Get(); }
    VideoEarningsButtons* videoEarningsButtons() const { return m_videoEarningsButtons.Get(); }
    TopBarUI* topBarUI() const { return m_topBarUI.Get(); }
    ProgressRewardAnalytics* progressRewardAnalytics() const {
        return m_progressRewardAnalytics.Get();
    }

private:
    Engine::Ref<TopBarUI> m_topBarUI;
    Engine::Ref<VideoEarningsButtons> m_videoEarningsButtons;
    Engine::Ref<Engine::UI::Text> m_earnedAmountText;
    Engine::Ref<Engine::UI::Text> m_caseSolvedText;
    Engine::Ref<ProgressRewardAnalytics> m_progressRewardAnalytics;
    std::int32_t m_amountEarned = 0;
    bool m_moneyGiven = false;
    bool m_alreadyTriedUnlock = false;
    bool m_pipsGenerated = false;
};
