#pragma once

#include "gameplay/rewards/CosmeticData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace ZBGameplay {

// A scene button that shows the next unlocked cosmetic (or the equipped one)
// with the unlock count, and equips the next unlocked one when pressed. It
// stays up only while more than one cosmetic is unlocked.
//
// Life cycle, as Engine::Component, and:
//   OnFirstFrame  takes the equipped cosmetic, refreshes, hides itself with
//                 at most one unlock.
class CosmeticButton final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.CosmeticButton";
    static constexpr int MIN_NUM_UNLOCKS = 1;
    static void RegisterType();

    void OnFirstFrame() override;
    void Refresh();
    // Wired to the button.
    void OnCosmticButtonPressed();

    const CosmeticDataPtr& activeCosmeticData() const { return m_activeCosmeticData; }

private:
    Engine::Ref<Engine::UI::Image> m_cosmeticIcon;
    Engine::Ref<Engine::UI::Text> m_cosmeticLabel;  // optional
    Engine::Ref<Engine::UI::Text> m_unlockNumDisplay;
    bool m_displayNextItem = true;
    CosmeticDataPtr m_activeCosmeticData;
};

}  // namespace ZBGameplay
