#pragma once

#include "platform/ads/ScriptedAdMediationSdk.h"
#include "platform/engine/Ref.h"

#include <string>

namespace Engine {
class GameObject;
}

namespace Platform::Ads {

// The scripted SDK's ads drawn in a window: a full-screen test creative over every canvas,
// taking every press, labelled with its format and network, with a countdown and then a close
// button; a press on the creative is a click, and closing a rewarded ad before its countdown
// ends skips it. A banner is a labelled 320 x 50 strip at the asked edge. Main thread.
class AdOverlay final : public ScriptedAdMediationSdk::Presenter {
public:
    // Above every canvas of the game.
    static constexpr int SORTING_ORDER = 32000;

    ~AdOverlay() override;

    void ShowFullScreen(ScriptedAdMediationSdk& sdk, ScriptedAdMediationSdk::Format format,
                        const std::string& adUnit, const std::string& network) override;
    void ShowBanner(const std::string& adUnit, AdPosition position, MaxAdSize size,
                    const std::string& network) override;
    void HideBanner(const std::string& adUnit) override;

    // The overlay's objects while they show (tests); null otherwise.
    Engine::GameObject* FullScreen() const;
    Engine::GameObject* Banner() const;
    Engine::GameObject* CloseButton() const;

private:
    Engine::Ref<Engine::GameObject> m_fullScreen;
    Engine::Ref<Engine::GameObject> m_banner;
    Engine::Ref<Engine::GameObject> m_close;
};

}  // namespace Platform::Ads
