#pragma once

#include "core/Events/HubEvent.h"
#include "core/UI/PopUpBase.h"
#include "core/UI/UIAnimator.h"
#include "gameplay/rewards/CosmeticData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TemplateRef.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZBGameplay {

class PrizeBoxCell;
class PrizeBoxKeyCell;

// The prize box: nine closed chests and three keys. Each tap on a closed
// chest uses a key; the n-th opening holds the n-th amount of this visit,
// or, at most once a visit, the next cosmetic to earn. When the keys run out
// a rewarded video gives three more, twice a visit. Closing pays the coins
// (int64, saturating) into the bank, awards a won cosmetic and moves the
// saved prize position on by the openings made.
//
// Life cycle, as PopUpBase, and:
//   Config       the amounts, the cells and keys made, the chests' wiggle
//                started, a box marked as showing;
//   destruction  PopUpClosed(cosmetic won, coins won), the mark cleared, its
//                routines stopped.
// The back key does not close it. Main thread only.
class PopUpPrizeBox final : public ZBCore::UI::PopUpBase {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.PopUpPrizeBox";
    static constexpr const char* PREFAB_NAME = "Prefabs/Popups/PopUpPrizeBox";
    static constexpr int MAX_REWARD_VIDEOS = 2;
    static constexpr int NUMBER_OF_CELLS = 9;
    static constexpr int NUMBER_OF_KEYS = 3;
    static constexpr float TIME_BETWEEN_WIGGLES = 2.5f;
    static constexpr int MAX_CELLS_CAN_UNLOCK = 9;
    static constexpr float CLOSE_DELAY = 2.0f;
    static constexpr const char* MORE_KEYS_INTRO_ANIM = "DoubleButton-Intro";
    static constexpr const char* CONTEXT = "prize_box";
    static constexpr const char* EVENT_NAME = "prize_screen";
    static void RegisterType();

    using ClosedDelegate = ZBCore::Events::HubEvent<bool, std::int64_t>;
    static inline ClosedDelegate PopUpClosed;
    static void SendPopUpClosed(bool cosmeticUnlocked, std::int64_t amountEarned) {
        PopUpClosed.Raise(cosmeticUnlocked, amountEarned);
    }

    static bool IsShowing() { return s_isShowing; }
    // Back to no box showing, no subscribers (tests).
    static void Reset() {
        s_isShowing = false;
        PopUpClosed.Clear();
    }

    void Config(std::vector<std::int64_t> unlocks);
    bool CanOpenMore() const;

    // What the next opening holds.
    struct Unlock {
        bool cosmetic = false;
        std::int64_t coins = 0;
        CosmeticDataPtr best;
    };
    Unlock GetNextUnlockValue();

    // Called by the cells.
    void OpenBox();
    void OpenAnimFinished();

    // Buttons.
    void OnMoreKeysPressed();
    void OnClosePrizePopUpPressed();

    void SetUnlockID(const std::string& id) { m_clientIDOfUnlock = id; }
    void AddToPrizeMoney(std::int64_t money);

    bool AllowHardBackButtonPress() const override { return false; }

    const std::vector<std::int64_t>& unlocks() const { return m_unlocks; }
    const std::vector<Engine::Ref<PrizeBoxCell>>& cells() const { return m_cells; }
    const std::vector<Engine::Ref<PrizeBoxKeyCell>>& keys() const { return m_keys; }
    std::int64_t prizeMoney() const { return m_prizeMoney; }
    const std::string& clientIDOfUnlock() const { return m_clientIDOfUnlock; }
    int unlockIndex() const { return m_unlockIndex; }
    int keyIndex() const { return m_keyIndex; }
    int attempts() const { return m_attempts; }

protected:
    void OnBehaviourDestroy() override;

private:
    Engine::Routine Wiggle();
    Engine::Routine OutOfKeys(float noThanksSeconds);
    Engine::Routine CloseWhenDone();
    bool AnimationsPending() const { return m_cellsWaitingToOpenFinish > 0; }

    Engine::TemplateRef m_cell;
    Engine::TemplateRef m_key;
    Engine::Ref<Engine::GameObject> m_cellGrid;
    Engine::Ref<Engine::GameObject> m_keyGrid;
    Engine::Ref<Engine::GameObject> m_moreKeys;
    Engine::Ref<ZBCore::UI::UIAnimator> m_moreKeysAnim;
    Engine::Ref<Engine::GameObject> m_closeButton;
    Engine::Ref<Engine::UI::Image> m_bestUnlock;
    Engine::UI::SpritePtr m_bestFallback;
    std::vector<std::int64_t> m_unlocks;
    std::vector<Engine::Ref<PrizeBoxCell>> m_cells;
    std::vector<Engine::Ref<PrizeBoxKeyCell>> m_keys;
    int m_unlockIndex = 0;
    int m_keyIndex = 2;
    int m_numberOfRewardVideosWatched = 0;
    std::string m_clientIDOfUnlock;
    std::int64_t m_prizeMoney = 0;
    int m_cellsWaitingToOpenFinish = 0;
    int m_attempts = 1;
    Engine::RoutineHandle m_closeRoutine;
    bool m_forceCosmeticApplied = false;
    bool m_closing = false;  // the close has run: no second payout

    static inline bool s_isShowing = false;
};

}  // namespace ZBGameplay
