/*
 * Keeps an upgrade's button in step with the bank and UpgradeManager, and turns a press into a
 * coin purchase or a rewarded video. UpdateUI is the shared refresh: balance changes, enabling,
 * the first frame and a finished purchase lead to it, and it caches the price in m_upgradeCost,
 * which OnPressed then charges. m_costType picks the way to pay: SwitchToVideoOffer sets it to
 * VIDEO and the reward callback sets it back to MONEY. Two saved counters, raised on first frames
 * and cleared by a purchase, are compared with the upgrade's thresholds to bring up the hint and
 * the video offer.
 */
#include "gameplay/economy/UpgradeButton.h"

#include "core/Audio/AudioSoundList.h"
#include "core/Debugger.h"
#include "core/Utils/CompositeFormat.h"
#include "core/Zembra.h"
#include "gameplay/common/GameBinding.h"
#include "gameplay/economy/SimpleBank.h"
#include "gameplay/economy/UpgradeManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "core/Ziroduzi/AudioAccess.h"
#include "core/Ziroduzi/CoreAccess.h"

#include <fmt/format.h>

namespace ZBGameplay {

using ZBCore::Events::SubscriberId;

void UpgradeButton::OnCreate() {
    SimpleBank::MoneyValueChanged.Subscribe(SubscriberId::Key(this),
                                            [this](std::int64_t) { UpdateUI(); });
    // The pointer is kept so that OnDestroy unsubscribes from the same event, even if the binding
    // has changed since.
    m_gameStarted = GameBinding::Get().gameStarted;
    if (m_gameStarted)
        m_gameStarted->Subscribe(SubscriberId::Key(this), [this] { OnGameStarted(); });
}

void UpgradeButton::OnDestroy() {
    SimpleBank::MoneyValueChanged.Unsubscribe(SubscriberId::Key(this));
    if (m_gameStarted) m_gameStarted->Unsubscribe(SubscriberId::Key(this));
    m_gameStarted = nullptr;
}

void UpgradeButton::OnFirstFrame() {
    // Set ahead of the early returns, so a later OnEnable still refreshes a button whose upgrade
    // was not ready on this frame.
    m_started = true;
    UpgradeManager* upgrades = UpgradeManager::Instance();
    if (!upgrades) return;
    if (!upgrades->IsRegistered(m_type)) {
        ZBCore::Debugger::Error(
            fmt::format("UpgradeButton '{}': no upgrade \"{}\" is registered; the button stays "
                        "as it is",
                        name(), m_type),
            SharedSystems::UPGRADES_SERVER);
        return;
    }
    if (Engine::UI::Text* text = m_name.Get()) text->SetText(upgrades->GetName(m_type));
    // A negative order, the default being -1, leaves the button where the scene placed it.
    if (const std::int32_t order = upgrades->GetOrder(m_type); order >= 0)
        transform().SetSiblingIndex(order);
    // The text serves as its own lookup key and is overwritten by the result, so this must not run
    // twice.
    if (upgrades->Localised()) m_levelString = Zembra::GetLocalisedText(m_levelString);
    if (BalanceCovers(upgrades->GetCost(m_type)))
        Zembra::IncrementAndSetInt(KEY_AFFORD_COST, m_type);
    // Decided before the refresh, so that UpdateUI already sees VIDEO and leaves the offer's look
    // and interactable state alone.
    if (!upgrades->GetCostAdLocation(m_type).empty()) TrySetUpVideoReward();
    UpdateUI();
}

void UpgradeButton::OnEnable() {
    if (m_started) UpdateUI();
}

bool UpgradeButton::AtCap() const {
    const UpgradeManager* upgrades = UpgradeManager::Instance();
    return upgrades && upgrades->IsAtLevelCap(m_type);
}

// With no bank in the scene nothing counts as affordable, so the button shows as disabled.
bool UpgradeButton::BalanceCovers(std::int64_t cost) const {
    const SimpleBank* bank = SimpleBank::Instance();
    return bank && bank->CanAfford(cost);
}

std::string UpgradeButton::CostFormat() const {
    return m_costValueFormat.empty() ? std::string(DEFAULT_COST_FORMAT) : m_costValueFormat;
}

void UpgradeButton::SetInteractable(bool on) {
    if (Engine::UI::Button* button = m_button.Get()) button->SetInteractable(on);
}

void UpgradeButton::PlayAnimation(const char* state) {
    // The state it is in already is not started over on every refresh.
    if (ZBCore::UI::UIAnimator* animator = m_uiAnimator.Get())
        animator->PlayAnimation(state, {}, 0.0f, true);
}

// Judges by the cached m_upgradeCost, so after a level change UpdateUI has to run first, or the
// state would follow the old price.
void UpgradeButton::PlayDefaultState() {
    PlayAnimation(BalanceCovers(m_upgradeCost) ? ANIM_DEFAULT : ANIM_DISABLED);
}

void UpgradeButton::UpdateUI() {
    UpgradeManager* upgrades = UpgradeManager::Instance();
    // Before the host registers the upgrade there is nothing to show.
    if (!upgrades || !upgrades->IsRegistered(m_type)) return;
    m_upgradeCost = upgrades->GetCost(m_type);
    if (Engine::UI::Text* text = m_cost.Get())
        text->SetText(upgrades->GetCostFormatted(m_type, -1, CostFormat()));
    if (Engine::UI::Text* text = m_value.Get()) text->SetText(upgrades->GetValueFormatted(m_type));
    if (Engine::UI::Text* text = m_level.Get()) {
        // Levels count from 0 but are shown from 1: level 0 reads "Level 1". The sum is made in 64
        // bits, so the highest int32 level cannot overflow.
        const ZBCore::Utils::FormatArg args[] = {upgrades->GetLevel(m_type) + std::int64_t{1}};
        // A format string that cannot be applied is shown as it stands.
        text->SetText(ZBCore::Utils::FormatComposite(m_levelString, args).value_or(m_levelString));
    }

    const bool atCap = upgrades->IsAtLevelCap(m_type);
    const bool covers = BalanceCovers(m_upgradeCost);
    // Without an arrow the whole hint step is skipped, so UpgradeManager is not told of a hint for
    // this upgrade either.
    if (m_FTUEUpgradeArrow) {
        const std::int32_t count = Zembra::GetInt(KEY_AFFORD_COST, 0, m_type);
        // With a threshold of 3, a count of 3 and enough coins turn the hint on even if the
        // upgrade was bought before. At a count of 2, or with a threshold of -1, it shows just
        // until the first coin purchase. A threshold of 0 is met by any affordable refresh.
        const std::int32_t threshold =
            upgrades->GetAttemptsWhilstAvailableBeforeUpgradeHint(m_type);
        if (atCap) {
            EnableUpgradeHint(false);
        } else if (threshold != -1 && count >= threshold && covers) {
            // An offered video keeps whatever hint it has.
            if (m_costType != VIDEO) EnableUpgradeHint(true);
        } else {
            EnableUpgradeHint(covers && !Zembra::GetBool(KEY_PURCHASED, false, m_type));
        }
    }

    // Must follow the text updates above, because the cap visual overwrites the level and cost
    // texts. A video offer below the cap is left untouched, since it stays pressable without
    // enough coins.
    if (atCap) {
        SetMaxLevelVisual();
    } else if (m_costType == MONEY) {
        SetInteractable(covers);
        PlayAnimation(covers ? ANIM_DEFAULT : ANIM_DISABLED);
    }
}

void UpgradeButton::EnableUpgradeHint(bool enable) {
    UpgradeManager* upgrades = UpgradeManager::Instance();
    if (!upgrades) return;
    // Reported before the blocker is worked out, because AreAllHintsActive below has to include
    // this change.
    upgrades->SetUpgradeHintActive(m_type, enable);
    if (Engine::GameObject* arrow = m_FTUEUpgradeArrow.Get()) arrow->SetActive(enable);
    if (Engine::GameObject* blocker = m_uiBlocker.Get();
        blocker && upgrades->GetForceUpdateOnHint(m_type))
        blocker->SetActive(upgrades->AreAllHintsActive());
}

void UpgradeButton::SetMaxLevelVisual() {
    const std::string max = Zembra::GetLocalisedText(MAX_TEXT);
    if (Engine::UI::Text* text = m_level.Get()) text->SetText(max);
    if (Engine::UI::Text* text = m_cost.Get()) text->SetText(max);
    SetInteractable(false);
    PlayAnimation(ANIM_MAX);
}

void UpgradeButton::TrySetUpVideoReward() {
    UpgradeManager* upgrades = UpgradeManager::Instance();
    if (!upgrades) return;
    // Stays 0 when the core or its stats are missing, which holds the offer back if the upgrade
    // asks for at least one game played.
    std::int32_t playsThisBoot = 0;
    if (auto* core = ZBCore::Ziroduzi::Core(); core && core->GetUseStats())
        playsThisBoot = core->GetUseStats()->GetNumberOfPlaysThisBoot();
    if (playsThisBoot < upgrades->GetGamesPlayedThisBootForVideoReward(m_type)) return;
    m_upgradeCost = upgrades->GetCost(m_type);
    if (BalanceCovers(m_upgradeCost)) {
        // An affordable start breaks the run, so the count covers unaffordable starts in a row.
        Zembra::SetInt(KEY_UNAFFORD_COST, 0, m_type);
        return;
    }
    const std::int32_t unaffordable = Zembra::IncrementAndSetInt(KEY_UNAFFORD_COST, m_type);
    const std::int32_t target = upgrades->GetCantAffordVideoRewardTarget(m_type);
    // With a target of 3, counts of 1 and 2 keep the coin price and 3 brings the offer. A negative
    // target turns offers off, though the starts are still counted.
    if (target < 0 || unaffordable < target) return;
    SwitchToVideoOffer();
}

void UpgradeButton::SwitchToVideoOffer() {
    // At the cap a video would buy a level that is not there.
    if (AtCap()) return;
    PlayAnimation(ANIM_VIDEO_REWARD);
    m_costType = VIDEO;
    SetInteractable(true);
    Zembra::IncreaseRewardAdOfferedCount();
}

void UpgradeButton::OnPressed() {
    UpgradeManager* upgrades = UpgradeManager::Instance();
    SimpleBank* bank = SimpleBank::Instance();
    if (!upgrades || !bank || !upgrades->IsRegistered(m_type)) return;

    if (m_costType == VIDEO) {
        // The video ends later, when the button may be gone. The callbacks therefore hold a Ref to
        // check and a copy of the type, not this or m_type.
        const Engine::Ref<UpgradeButton> self(this);
        const std::string type = m_type;
        Zembra::ShowRewardAd(
            upgrades->GetCostAdLocation(m_type),
            [self, type] {
                // The video was watched: the level is the player's even if the button went.
                Zembra::SetInt(KEY_UNAFFORD_COST, 0, type);
                if (UpgradeManager* manager = UpgradeManager::Instance())
                    manager->Upgrade(type, true);
                UpgradeButton* button = self.Get();
                if (!button) return;
                // Set before UpdateUI, which sets the interactable state by the balance for MONEY
                // alone.
                button->m_costType = MONEY;
                button->UpdateUI();
                button->PlayDefaultState();
                button->SpawnPressEffect();
            },
            [self] {
                // m_costType is still VIDEO here, so the offer stands and can be pressed again.
                if (UpgradeButton* button = self.Get()) button->UpdateUI();
            });
        return;
    }

    // The cap is tested first, so Purchase takes no coins for a level that cannot be bought. Once
    // this line is passed, the coins are already spent.
    if (AtCap() || !bank->Purchase(m_upgradeCost)) {
        SetInteractable(false);
        return;
    }
    if (auto* audio = ZBCore::Ziroduzi::Audio(); audio && audio->AudioSoundList())
        Zembra::PlaySFX(&audio->AudioSoundList()->UpgradeButton);
    Zembra::SetInt(KEY_AFFORD_COST, 0, m_type);
    SpawnPressEffect();
    // Has to come before UpdateUI, which reads the new level and caches the next price for the
    // checks below.
    upgrades->Upgrade(m_type, false);
    Zembra::SetInt(KEY_UNAFFORD_COST, 0, m_type);
    if (!Zembra::GetBool(KEY_PURCHASED, false, m_type))
        Zembra::SetBool(KEY_PURCHASED, true, m_type);

    UpdateUI();
    if (m_uiAnimator) {
        if (AtCap()) {
            SetMaxLevelVisual();
        } else {
            PlayDefaultState();
        }
    }
    // m_upgradeCost is now the next level's price, so a video is offered just when the player
    // cannot go on with coins. With a chance of 25, a roll of 24 passes and 25 does not.
    if (!BalanceCovers(m_upgradeCost) && upgrades->GetFreeUpgradeAfterUpgrading(m_type) &&
        Engine::Random::Range(0, 100) < upgrades->GetFreeUpgradeAfterUpgradingChance(m_type) &&
        !upgrades->GetCostAdLocation(m_type).empty())
        SwitchToVideoOffer();
}

void UpgradeButton::OnGameStarted() {
    UpgradeManager* upgrades = UpgradeManager::Instance();
    if (!upgrades || !upgrades->IsRegistered(m_type)) return;
    // An ignored offer that does not persist has to earn its count again from 0.
    if (!upgrades->GetAdPersists(m_type) && m_costType == VIDEO)
        Zembra::SetInt(KEY_UNAFFORD_COST, 0, m_type);
}

void UpgradeButton::SpawnPressEffect() {
    if (m_onPressVFX.empty()) return;
    Engine::GameObject* effect = m_onPressVFX.Instantiate(&gameObject());
    if (!effect) return;
    effect->SetActive(true);
    // Each press makes its own copy, so each is handed to Destroy with a delay to keep copies from
    // piling up.
    Engine::GameObject::Destroy(effect, VFX_PRESS_SPAWN_TIME);
}

void UpgradeButton::PlayPressAnim() {
    ZBCore::UI::UIAnimator* animator = m_uiAnimator.Get();
    if (!animator) return;
    const Engine::Ref<UpgradeButton> self(this);
    animator->PlayAnimation(ANIM_PRESS, [self] {
        // The button may be destroyed while the animation plays, hence the Ref and its check.
        if (UpgradeButton* button = self.Get()) button->PlayDefaultState();
    });
}

}  // namespace ZBGameplay
