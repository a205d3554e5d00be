#pragma once

#include "core/UI/PopUpBase.h"
#include "gameplay/rewards/CosmeticData.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <functional>

namespace ZBGameplay {

// Presents a won cosmetic. With auto-close it awards (when asked), calls
// back and closes after 2 s of game time; the close button awards and
// closes without the callback. The award runs once. The back key does not
// close it.
class PopUpCosmeticUnlock final : public ZBCore::UI::PopUpBase {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.PopUpCosmeticUnlock";
    static constexpr const char* PREFAB_NAME = "Prefabs/Popups/PopUpCosmeticUnlock";
    static constexpr float CLOSED_DELAY = 2.0f;
    static void RegisterType();

    void Config(CosmeticDataPtr unlockData, std::function<void()> closeCallback,
                bool autoClose = false, bool awardOnClose = true);
    void OnCloseButtonPressed();

    bool AllowHardBackButtonPress() const override { return false; }
    const CosmeticDataPtr& unlockData() const { return m_unlockData; }

private:
    void Award();

    Engine::Ref<Engine::UI::Image> m_displayImage;
    Engine::Ref<Engine::UI::Text> m_displayName;  // optional
    std::function<void()> m_closeCallback;
    bool m_autoAwardUnlock = true;
    CosmeticDataPtr m_unlockData;
    bool m_awarded = false;
    bool m_closing = false;
};

}  // namespace ZBGameplay
