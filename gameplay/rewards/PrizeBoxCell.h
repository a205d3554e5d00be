#pragma once

#include "core/UI/UIAnimator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cstdint>

namespace ZBGameplay {

class PopUpPrizeBox;

// One chest of the prize box. A press opens it with a key of its pop-up;
// what it holds depends on the order of opening, not on the chest.
class PrizeBoxCell final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.PrizeBoxCell";
    static constexpr const char* IDLE_SHAKE_ANIM = "PrizeChestCell-IdleShake";
    static constexpr const char* CHEST_OPEN_ANIM = "PrizeChestCell-ChestOpen";
    static constexpr const char* DEFAULT_ANIM = "PrizeChestCell-Default";
    static constexpr const char* TOP_PRIZE_OPEN_ANIM = "PrizeChestCell-TopPrizeOpen";
    static void RegisterType();

    void SetParent(PopUpPrizeBox* parent) { m_parent = parent; }
    // Wired to the chest's button.
    void OnPress();
    // The idle shake, then back to the default state, unless it is open.
    void Wiggle();

    bool isOpen() const { return m_isOpen; }
    std::int64_t prizeValue() const { return m_prizeValue; }

private:
    // The animation, and the pop-up told when it ends (at once without one).
    void PlayOpen(const char* state);

    Engine::Ref<ZBCore::UI::UIAnimator> m_anim;
    Engine::Ref<Engine::UI::Text> m_prizeAmount;
    Engine::Ref<Engine::UI::Image> m_prizeImage;
    bool m_isOpen = false;
    std::int64_t m_prizeValue = 0;  // -1: the cosmetic
    Engine::Ref<PopUpPrizeBox> m_parent;
};

}  // namespace ZBGameplay
