#pragma once

#include "game/levelend/ButtonConfig.h"
#include "game/levelend/ButtonTypePressed.h"
#include "game/tools/LocalisationKeys.h"
#include "gameplay/common/GameBinding.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>

// The reward panel under an amount just earned: a collect button, and after
// a delay an offer to double it (or, once the player has passed the double
// often enough, to triple it) for a rewarded video. The level-complete
// screen and the toolkit's offline-earnings pop-up both use it; the pop-up
// reaches it through the game binding point.
//
// Every press calls the clicked callback first. Collect then settles at once;
// double and triple (only online) settle when their video finishes, or call
// the failed callback when it does not. Settling keeps the ignore count
// "double_button_ignore_count" (under the settings' earnings type) and hands
// the press and its multiplier to the success callback.
//
// Once a press is accepted no offer is revealed any more, so a late offer can
// neither pay a second video nor send a stray offered record. Without
// settings the panel shows collect at once and offers nothing.
//
// Life cycle: Config starts the two real-time delays (routines of this
// component, so they end with it). Main thread only.
class VideoEarningsButtons final : public Engine::Component,
                                   public ZBGameplay::IVideoEarningsButtons {
public:
    static constexpr const char* TYPE_NAME = "VideoEarningsButtons";
    static void RegisterType();

    static constexpr const char* IGNORE_COUNT_KEY = "double_button_ignore_count";
    static constexpr const char* COLLECT_TEXT_KEY = LocalisationKeys::Generic_CollectButton;
    static constexpr const char* DOUBLE_TEXT_KEY = LocalisationKeys::Generic_DoubleButton;
    static constexpr const char* TRIPLE_TEXT_KEY = LocalisationKeys::Generic_TripleButton;

    using ButtonClicked = IVideoEarningsButtons::ButtonClicked;
    using VideoSuccess = IVideoEarningsButtons::VideoSuccess;
    using Settings = IVideoEarningsButtons::Settings;

    // The full start: hides both offers, reveals one after the settings'
    // delay and collect after `claimDelayOverrideSeconds` (when above 0) or
    // the settings' delay. Null settings: collect now, no offer.
    void Config(std::int64_t amount, std::shared_ptr<const Settings> settings,
                ButtonClicked onButtonClicked, VideoSuccess onVideoSuccess, bool forceTriple,
                std::function<void()> onAdFailed, float claimDelayOverrideSeconds) override;
    // Keeps the amount and the clicked callback only; starts nothing.
    void Config(std::int64_t amount, ButtonClicked onButtonClicked);
    // A new amount; no text is refreshed.
    void UpdateAmount(std::int64_t amount) { m_amount = amount; }

    // The three buttons' handlers.
    void OnCollectPressed();
    void OnDoublePressed();
    void OnTriplePressed();

    // True unless the device reports the internet as not reachable.
    static bool HasInternetConnection();

    // The offer on show: DOUBLE or TRIPLE, 0 before one is shown.
    ButtonTypePressed VideoRewardTryingToShow() const { return m_videoRewardTryingToShow; }
    ButtonTypePressed rewardPressed() const { return m_rewardPressed; }
    std::int64_t amount() const { return m_amount; }
    const ButtonConfig& doubleButton() const { return m_doubleButton; }
    const ButtonConfig& tripleButton() const { return m_tripleButton; }
    const ButtonConfig& collectButton() const { return m_collectButton; }

    // The saved ignore count of that earnings type (0 when none is saved).
    static std::int32_t IgnoreCount(std::string_view earningsType);

    void OnDestroy() override;

private:
    Engine::Routine ShowOfferAfter(double seconds, bool forceTriple);
    Engine::Routine ShowCollectAfter(double seconds);
    void ShowOffer(ButtonTypePressed offer);
    void Press(ButtonTypePressed type);
    void CallCloseCallback();
    void AdFailed();
    std::string EarningsType() const;

    ButtonConfig m_doubleButton;
    ButtonConfig m_tripleButton;
    ButtonConfig m_collectButton;
    std::int64_t m_amount = 0;
    ButtonTypePressed m_rewardPressed{};
    ButtonTypePressed m_videoRewardTryingToShow{};
    VideoSuccess m_videoSuccess;
    std::function<void()> m_onAdFailed;
    ButtonClicked m_onButtonClicked;
    Engine::RoutineHandle m_collectButtonDelay;
    std::shared_ptr<const Settings> m_settings;
    // A press went through: the offer routine reveals nothing after it.
    bool m_pressAccepted = false;
};
