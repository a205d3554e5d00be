#pragma once

#include "core/UI/PopUpBase.h"
#include "gameplay/common/GameBinding.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ZBGameplay {

// Shows what the offline-earnings upgrade earned while the application was
// away and pays it into the bank when the player collects; with the game's
// reward buttons the player can double or triple it for a rewarded video.
// The base amount is paid on any press, whatever a video then does; the
// extra follows a successful video. Amounts are int64 and stop at its limits.
//
// Life cycle, as PopUpBase, and:
//   OnCreate         marks a pop-up of this kind as showing;
//   Configure        the amount, its text, and the reward buttons set up;
//   a payout         resets the time stamp, pays, closes, clears the mark;
//   destruction      (the back key closes it without a payout or a new
//                    stamp) clears the mark.
// The buttons' handlers hold the amount themselves and never reach back into
// the pop-up once it has closed. Main thread only.
class OfflineEarningsPopUp final : public ZBCore::UI::PopUpBase {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.OfflineEarningsPopUp";
    static constexpr const char* PREFAB_NAME = "Prefabs/Popups/OfflineEarningsPopUp";
    static constexpr const char* CONTEXT = "offline_earnings";
    static constexpr const char* COLLECTED_EVENT = "offline_earnings_collected";
    static constexpr const char* INTERACTION_SYSTEM = "reward_offline_earnings";
    static void RegisterType();

    using ButtonTypePressed = IVideoEarningsButtons::ButtonTypePressed;

    static bool IsShowing() { return s_isShowing; }
    // Back to no pop-up showing (tests).
    static void Reset() { s_isShowing = false; }

    void OnCreate() override;

    // The amount for `time` seconds away at `earningsPerMinute`: the rate
    // rounded (a half to the even neighbour) times the whole minutes.
    void Configure(
        std::int64_t time, float earningsPerMinute,
        std::shared_ptr<const IVideoEarningsButtons::Settings> videoRewardButtonSettings = nullptr);
    // The plain continue button: collects the base amount.
    void OnContinueButtonPressed();

    std::int64_t amount() const { return m_amount; }
    static std::int64_t Amount(std::int64_t time, float earningsPerMinute);

protected:
    void OnBehaviourDestroy() override;

private:
    // The payout of any press: a new stamp, the base amount, the pop-up closed.
    static void PayBase(std::int64_t amount, Engine::Ref<OfflineEarningsPopUp> popUp);
    // The extra of a successful video, and the reports.
    static void PayExtraAndReport(std::int64_t amount, ButtonTypePressed type, int mult);

    Engine::Ref<Engine::UI::Text> m_amountUI;
    std::string m_earnedAmountFormat = "#,##0";
    std::string m_symbol = "$";
    Engine::Ref<Engine::Component> m_earningsButtons;
    std::int64_t m_amount = 0;
    bool m_paidOut = false;

    static inline bool s_isShowing = false;
};

}  // namespace ZBGameplay
