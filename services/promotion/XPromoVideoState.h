#pragma once

#include "platform/engine/Ref.h"
#include "services/promotion/XPromoMediaState.h"

#include <cstdint>
#include <string>

namespace Platform {
class VideoPlayer;
}

namespace ZBXPromo::UI {

// A promotion stage playing a downloaded clip (MP4), looping, over the whole screen with the
// shared buttons; its sound button mutes the clip. A clip that is missing, refused or
// damaged ends the display as failed.
class XPromoVideoState final : public XPromoMediaState {
public:
    static constexpr int TEXTURE_SIDE = 512;

    using XPromoMediaState::XPromoMediaState;
    ~XPromoVideoState() override;

    // The sound button: false mutes the clip's track 0.
    void OnAudioOnOff(bool status);
    // Not attached (the clip loops until the stage ends).
    void EndReached(Platform::VideoPlayer* vp);

    Platform::VideoPlayer* videoPlayer() const { return m_videoPlayerComponent.Get(); }

protected:
    const char* RootName() const override { return "Video State GB"; }
    bool CreateContent(Engine::GameObject& root, std::string& why) override;
    void UnregisterEvents() override;

private:
    Engine::Ref<Platform::VideoPlayer> m_videoPlayerComponent;
    std::uint64_t m_errorSubscription = 0;
    bool m_audioSubscribed = false;
};

}  // namespace ZBXPromo::UI
