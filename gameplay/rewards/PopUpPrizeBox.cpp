/*
 * Runs one visit to the prize box: Config builds the chests and keys, each opened chest calls
 * GetNextUnlockValue and then OpenBox, and spending the last key starts either the video offer or
 * the automatic close. m_unlockIndex counts openings over the whole visit, while m_keyIndex counts
 * down and is refilled by a watched video. Winnings are just gathered during play; the bank, the
 * unlock and the saved visit counters are written in OnClosePrizePopUpPressed, behind m_closing.
 */
#include "gameplay/rewards/PopUpPrizeBox.h"

#include "core/Zembra.h"
#include "gameplay/rewards/CosmeticManager.h"
#include "gameplay/rewards/PrizeBoxCell.h"
#include "gameplay/rewards/PrizeBoxKeyCell.h"
#include "gameplay/rewards/PrizeManager.h"
#include "gameplay/rewards/RewardSettings.h"
#include "gameplay/economy/SaturatingMath.h"
#include "gameplay/economy/SimpleBank.h"
#include "platform/engine/Random.h"
#include "core/Ziroduzi/AnalyticsAccess.h"

namespace ZBGameplay {

namespace {

void SetShown(const Engine::Ref<Engine::GameObject>& object, bool shown) {
    if (Engine::GameObject* live = object.Get()) live->SetActive(shown);
}

}  // namespace

void PopUpPrizeBox::Config(std::vector<std::int64_t> unlocks) {
    SetShown(m_moreKeys, false);
    SetShown(m_closeButton, false);
    m_unlocks = std::move(unlocks);
    // Pads a short list with zeros and cuts a long one, so there is an amount for each of the nine
    // openings: a list of four leaves openings five to nine worth 0 coins.
    m_unlocks.resize(NUMBER_OF_CELLS, 0);
    if (Engine::UI::Image* best = m_bestUnlock.Get()) {
        CosmeticManager* cosmetics = CosmeticManager::Instance();
        // The same query as in GetNextUnlockValue, so the picture shows the cosmetic that this
        // visit can give.
        const CosmeticDataPtr next = cosmetics ? cosmetics->GetNextUnlock(true) : nullptr;
        best->SetSprite(next ? next->displayImage : m_bestFallback);
    }
    Engine::GameObject* cellGrid = m_cellGrid.Get() ? m_cellGrid.Get() : &gameObject();
    Engine::GameObject* keyGrid = m_keyGrid.Get() ? m_keyGrid.Get() : &gameObject();
    for (int i = 0; i < NUMBER_OF_CELLS; ++i) {
        Engine::GameObject* made = m_cell.Instantiate(cellGrid);
        PrizeBoxCell* cell = made ? made->GetComponent<PrizeBoxCell>() : nullptr;
        // Skipped cells leave no gap, so m_cells may be shorter than nine and its index is not a
        // grid position.
        if (!cell) continue;  // logged by the template loader, or the template has no chest
        cell->SetParent(this);
        m_cells.emplace_back(cell);
    }
    for (int i = 0; i < NUMBER_OF_KEYS; ++i) {
        Engine::GameObject* made = m_key.Instantiate(keyGrid);
        if (PrizeBoxKeyCell* key = made ? made->GetComponent<PrizeBoxKeyCell>() : nullptr)
            m_keys.emplace_back(key);
    }
    s_isShowing = true;
    StartRoutine(Wiggle());
}

Engine::Routine PopUpPrizeBox::Wiggle() {
    for (;;) {
        // The wait comes first so that the loop suspends on every pass, even when there are no
        // cells and the rest is skipped.
        co_await Engine::WaitForSeconds(TIME_BETWEEN_WIGGLES);
        if (m_cells.empty()) continue;
        const int at = Engine::Random::Range(0, static_cast<int>(m_cells.size()));
        if (PrizeBoxCell* cell = m_cells[static_cast<std::size_t>(at)].Get()) cell->Wiggle();
    }
}

// m_keyIndex is -1 once the keys are spent. The limit of nine openings matches three starting keys
// plus two refills of three.
bool PopUpPrizeBox::CanOpenMore() const {
    return m_keyIndex >= 0 && m_unlockIndex < MAX_CELLS_CAN_UNLOCK;
}

// Uses up an opening on every call, so it must run once per chest, after CanOpenMore. The cosmetic
// comes when the opening's number equals the saved slot, or straight away once enough visits have
// passed without one: with forceCosmeticAfterX at 3 and a count of 3, opening 0 gives it.
// Otherwise the opening pays its entry in m_unlocks, or 0 outside the list.
PopUpPrizeBox::Unlock PopUpPrizeBox::GetNextUnlockValue() {
    const int n = m_unlockIndex;
    Unlock unlock;
    CosmeticManager* cosmetics = CosmeticManager::Instance();
    const std::optional<std::int32_t> slot = PrizeManager::GetCosmeticUnlockIndex();
    const bool all = !cosmetics || cosmetics->HasUnlockedAllItemsInCosmeticOrder();
    const std::int32_t inARow = Zembra::GetInt(PrizeManager::KEY_VISITS_NO_COSMETIC, 0);
    const auto settings = RewardSettings::PrizeBox();
    const std::int32_t forceAfter = settings ? settings->forceCosmeticAfterX : 0;
    const CosmeticDataPtr best = cosmetics ? cosmetics->GetNextUnlock(true) : nullptr;
    const bool forced = inARow >= forceAfter;
    if (best && !all && !m_forceCosmeticApplied && ((slot && n == *slot) || forced)) {
        // The visit count is not written until the box closes, so the forced condition stays true
        // for later openings; this flag keeps them to coins.
        if (forced) m_forceCosmeticApplied = true;
        unlock.cosmetic = true;
        unlock.best = best;
    } else if (n >= 0 && n < static_cast<int>(m_unlocks.size())) {
        unlock.coins = m_unlocks[static_cast<std::size_t>(n)];
    }
    m_unlockIndex = n + 1;
    return unlock;
}

void PopUpPrizeBox::AddToPrizeMoney(std::int64_t money) {
    m_prizeMoney = SaturatingMath::Add(m_prizeMoney, money);
}

void PopUpPrizeBox::OpenBox() {
    // Counted before a closing routine can start, so that routine also waits for this chest's
    // animation.
    ++m_cellsWaitingToOpenFinish;
    if (m_keyIndex >= 0 && m_keyIndex < static_cast<int>(m_keys.size())) {
        if (PrizeBoxKeyCell* key = m_keys[static_cast<std::size_t>(m_keyIndex)].Get())
            key->UseKey();
    }
    --m_keyIndex;
    if (m_keyIndex >= 0) return;
    // Keys go from index 2 down to 0, so this point is reached on every third opening. The third
    // finds no video watched and the sixth finds one, and both lead to an offer; the ninth finds
    // two and the box closes by itself.
    if (m_numberOfRewardVideosWatched <= 1) {
        if (m_closeRoutine.IsRunning()) StopRoutine(m_closeRoutine);
        SetShown(m_closeButton, false);
        const auto settings = RewardSettings::PrizeBox();
        // Whole seconds: the setting's milliseconds by integer division.
        const std::int64_t seconds = settings ? settings->timeBeforeNoThanksAppears / 1000 : 0;
        m_closeRoutine = StartRoutine(OutOfKeys(static_cast<float>(seconds)));
    } else {
        m_closeRoutine = StartRoutine(CloseWhenDone());
    }
}

void PopUpPrizeBox::OpenAnimFinished() {
    // The floor at zero keeps an extra finish call from hiding a later opening that is still
    // pending.
    if (m_cellsWaitingToOpenFinish > 0) --m_cellsWaitingToOpenFinish;
}

Engine::Routine PopUpPrizeBox::OutOfKeys(float noThanksSeconds) {
    auto animationsDone = Engine::WaitWhile{[this] { return AnimationsPending(); }};
    co_await animationsDone;
    Zembra::IncreaseRewardAdOfferedCount();
    SetShown(m_moreKeys, true);
    if (ZBCore::UI::UIAnimator* anim = m_moreKeysAnim.Get())
        anim->PlayAnimation(MORE_KEYS_INTRO_ANIM);
    co_await Engine::WaitForSeconds(noThanksSeconds);
    SetShown(m_closeButton, true);
}

Engine::Routine PopUpPrizeBox::CloseWhenDone() {
    auto animationsDone = Engine::WaitWhile{[this] { return AnimationsPending(); }};
    co_await animationsDone;
    co_await Engine::WaitForSeconds(CLOSE_DELAY);
    OnClosePrizePopUpPressed();
}

void PopUpPrizeBox::OnMoreKeysPressed() {
    if (m_closing || m_numberOfRewardVideosWatched >= MAX_REWARD_VIDEOS || m_keyIndex >= 0) return;
    const auto settings = RewardSettings::PrizeBox();
    const std::string location = settings && settings->adLocation ? *settings->adLocation : "";
    const Engine::Ref<PopUpPrizeBox> self(this);
    SetShown(m_closeButton, true);
    Zembra::ShowRewardAd(
        location,
        [self] {
            PopUpPrizeBox* live = self.Get();
            // The video may end after the box is gone or has paid out; new keys would then have no
            // use.
            if (!live || live->m_closing) return;
            ++live->m_attempts;
            ++live->m_numberOfRewardVideosWatched;
            SetShown(live->m_moreKeys, false);
            SetShown(live->m_closeButton, false);
            // Sets the index to the last key rather than adding to it, which fits because the
            // offer is taken up only with no key left.
            live->m_keyIndex = NUMBER_OF_KEYS - 1;
            for (const auto& key : live->m_keys) {
                if (PrizeBoxKeyCell* k = key.Get()) k->ShowKey();
            }
        },
        [self] {
            if (PopUpPrizeBox* live = self.Get()) SetShown(live->m_closeButton, true);
        });
}

void PopUpPrizeBox::OnClosePrizePopUpPressed() {
    if (m_closing) return;
    m_closing = true;
    if (m_closeRoutine.IsRunning()) StopRoutine(m_closeRoutine);
    // Moves the saved position on by the openings made, so 12 with 5 openings becomes 17. The sum
    // is done in 64 bits and then clamped, so it cannot overflow.
    Zembra::SetInt(PrizeManager::KEY_CURRENT_INDEX,
                   SaturatingMath::ClampToInt32(static_cast<std::int64_t>(Zembra::GetInt(
                                                    PrizeManager::KEY_CURRENT_INDEX, 0)) +
                                                m_unlockIndex));
    if (SimpleBank* bank = SimpleBank::Instance()) bank->AddMoney(m_prizeMoney, CONTEXT);
    // The cosmetic pop-up opened by the chest awards nothing itself, so the unlock happens here. A
    // win also restarts the count of visits without a cosmetic.
    if (m_clientIDOfUnlock.empty()) {
        Zembra::IncrementAndSetInt(PrizeManager::KEY_VISITS_NO_COSMETIC);
    } else {
        Zembra::SetInt(PrizeManager::KEY_VISITS_NO_COSMETIC, 0);
        if (CosmeticManager* cosmetics = CosmeticManager::Instance())
            cosmetics->UnlockItemWithClientID(m_clientIDOfUnlock, true);
    }
    if (auto* analytics = ZBCore::Ziroduzi::Analytics()) {
        using Param = ZBCore::Ziroduzi::AnalyticsAccess::Param;
        analytics->SendEvent(EVENT_NAME, {Param("attempts", std::int32_t{m_attempts}),
                                          Param("currency_earned", m_prizeMoney),
                                          Param("cosmetic_id", m_clientIDOfUnlock)});
    }
    Zembra::IncrementAndSetInt(PrizeManager::KEY_VISITS);
    Zembra::SetInt(PrizeManager::KEY_KEYS, 0);
    Close();
}

void PopUpPrizeBox::OnBehaviourDestroy() {
    // Raised first, while the winnings are still held and before the showing mark is cleared.
    SendPopUpClosed(!m_clientIDOfUnlock.empty(), m_prizeMoney);
    s_isShowing = false;
    PopUpBase::OnBehaviourDestroy();
    StopAllRoutines();
}

}  // namespace ZBGameplay
