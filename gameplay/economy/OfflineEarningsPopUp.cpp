/*
 * Works out the offline amount, shows it, and pays it by one of two routes: the continue button,
 * or the callbacks given to the reward buttons. Both routes use the same static pair, PayBase for
 * the base amount and PayExtraAndReport for the multiplied part and the analytics. These take the
 * amount as an argument instead of reading the pop-up, so a payout does not depend on the pop-up
 * still existing. The showing mark is one static flag shared by all instances.
 */
#include "gameplay/economy/OfflineEarningsPopUp.h"

#include "core/Analytics/PlayerInteractionSchema.h"
#include "core/Utils/CompositeFormat.h"
#include "core/Zembra.h"
#include "gameplay/economy/SaturatingMath.h"
#include "gameplay/economy/SimpleBank.h"
#include "gameplay/economy/UpgradeManager.h"
#include "core/Ziroduzi/AnalyticsAccess.h"

namespace ZBGameplay {

using ZBAnalytics::Analytics::PlayerInteractionSchema;

void OfflineEarningsPopUp::OnCreate() {
    s_isShowing = true;
}

void OfflineEarningsPopUp::OnBehaviourDestroy() {
    s_isShowing = false;
    PopUpBase::OnBehaviourDestroy();
}

std::int64_t OfflineEarningsPopUp::Amount(std::int64_t time, float earningsPerMinute) {
    // Rate and time are each made whole before they are multiplied. 150 seconds at 2.5 per minute
    // give a rate of 2 and 2 minutes, so 4; at 3.5 the rate is 4 and the amount 8. A rate of 0.5
    // rounds to 0 and earns nothing, as does less than a minute away.
    const std::int64_t rate = SaturatingMath::RoundHalfEvenToInt64(earningsPerMinute);
    return SaturatingMath::Multiply(rate, time / 60);
}

void OfflineEarningsPopUp::Configure(
    std::int64_t time, float earningsPerMinute,
    std::shared_ptr<const IVideoEarningsButtons::Settings> videoRewardButtonSettings) {
    m_amount = Amount(time, earningsPerMinute);
    if (Engine::UI::Text* text = m_amountUI.Get()) {
        // If the format yields no text, the plain digits are shown instead.
        const std::string number = ZBCore::Utils::FormatValue(m_amount, m_earnedAmountFormat)
                                       .value_or(std::to_string(m_amount));
        text->SetText(m_symbol + number);
    }
    s_isShowing = true;
    if (!videoRewardButtonSettings) return;
    IVideoEarningsButtons* buttons = GameBinding::VideoEarningsButtons(m_earningsButtons.Get());
    if (!buttons) return;
    // The callbacks may run after the pop-up is gone, so they capture a copy of the amount and a
    // ref that PayBase resolves, not the raw object.
    const std::int64_t amount = m_amount;
    const Engine::Ref<OfflineEarningsPopUp> self(this);
    buttons->Config(
        amount, std::move(videoRewardButtonSettings),
        [amount, self](ButtonTypePressed) { PayBase(amount, self); },
        [amount](ButtonTypePressed type, int mult) { PayExtraAndReport(amount, type, mult); },
        false, {}, -1.0f);
}

void OfflineEarningsPopUp::OnContinueButtonPressed() {
    // The button stays live while the pop-up plays its way out: one payout.
    if (m_paidOut) return;
    m_paidOut = true;
    const std::int64_t amount = m_amount;
    PayBase(amount, Engine::Ref<OfflineEarningsPopUp>(this));
    // A multiplier of 1 leaves no extra, so this call only reports the collection.
    PayExtraAndReport(amount, IVideoEarningsButtons::COLLECT, 1);
}

void OfflineEarningsPopUp::PayBase(std::int64_t amount, Engine::Ref<OfflineEarningsPopUp> popUp) {
    // Each step checks its own target, so a missing upgrade manager, bank or pop-up skips that
    // step alone and the mark is still cleared.
    if (UpgradeManager* upgrades = UpgradeManager::Instance()) upgrades->ResetOfflineTime();
    if (SimpleBank* bank = SimpleBank::Instance()) bank->AddMoney(amount, CONTEXT);
    if (OfflineEarningsPopUp* live = popUp.Get()) live->Close();
    s_isShowing = false;
}

void OfflineEarningsPopUp::PayExtraAndReport(std::int64_t amount, ButtonTypePressed type,
                                             int mult) {
    // PayBase handles the first share, so only the rest is added here: 100 with a multiplier of 3
    // pays 200 more and reports a total of 300. The product stops at the int64 limits instead of
    // wrapping.
    const std::int64_t extra = SaturatingMath::Multiply<std::int64_t>(amount, mult - 1);
    if (extra > 0) {
        if (SimpleBank* bank = SimpleBank::Instance()) bank->AddMoney(extra, CONTEXT);
    }
    const std::int64_t total = SaturatingMath::Multiply<std::int64_t>(amount, mult);
    const char* choice = type == IVideoEarningsButtons::COLLECT  ? "collect"
                         : type == IVideoEarningsButtons::DOUBLE ? "double"
                         : type == IVideoEarningsButtons::TRIPLE ? "triple"
                                                                 : "";
    auto* analytics = ZBCore::Ziroduzi::Analytics();
    if (!analytics) return;
    using Param = ZBCore::Ziroduzi::AnalyticsAccess::Param;
    analytics->SendEvent(COLLECTED_EVENT,
                         {Param("amount", total), Param("choice", std::string(choice))});
    using Action = PlayerInteractionSchema::InteractionAction;
    // A type other than the three named ones goes out with an empty choice in the event above, but
    // as COLLECT in this record.
    const Action action = type == IVideoEarningsButtons::DOUBLE   ? Action::DOUBLE
                          : type == IVideoEarningsButtons::TRIPLE ? Action::TRIPLE
                                                                  : Action::COLLECT;
    // The record takes a 32-bit value, so a larger total is clamped here, while the event above
    // keeps it in full.
    analytics->AddEvent(std::make_shared<PlayerInteractionSchema>(
        INTERACTION_SYSTEM, action, SaturatingMath::ClampToInt32(total)));
}

}  // namespace ZBGameplay
