/*
 * Shows or hides one key by switching its whole game object on and off, and offers three
 * animations that play through a single animator, one of which reports back to the caller.
 */
#pragma once

#include "core/UI/UIAnimator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <functional>

namespace ZBGameplay {

// One key of the prize box.
class PrizeBoxKeyCell final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.PrizeBoxKeyCell";
    static constexpr const char* KEY_AWARDED_ANIM = "PrizeChest-KeyAwarded";
    static constexpr const char* KEY_LOCKED_ANIM = "PrizeChest-KeyLocked";
    static constexpr const char* KEY_UNLOCKED_ANIM = "PrizeChest-KeyUnlocked";
    static void RegisterType();

    void UseKey() { gameObject().SetActive(false); }
    void ShowKey() { gameObject().SetActive(true); }
    // "PrizeChest-KeyAwarded", then the key-unlocked sound and the callback.
    void PlayRewardedAnim(std::function<void()> callback);
    void PlayLockedAnim();
    void PlayUnlockedAnim();

private:
    // May be empty: PlayLockedAnim and PlayUnlockedAnim then have no effect, and PlayRewardedAnim
    // goes straight to its callback.
    Engine::Ref<ZBCore::UI::UIAnimator> m_anim;
};

}  // namespace ZBGameplay
