#pragma once

#include "core/Utils/BaseBehaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Texture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine {
class AudioSource;
class GameObject;
namespace UI {
class RawImage;
}
}  // namespace Engine
namespace Platform {
class VideoPlayer;
}
namespace ZBCore::UI {
class LoadingSpinnerWidget;
}
namespace ZBCrossPromotion::CrossPromotion {
class CrossPromotionLocation;
}

namespace ZBCrossPromotion::UI {

// Another object of the scene switched with the promotion: shown with it when `show`, hidden
// with it otherwise (and the other way round when the promotion hides).
struct VisualDependency {
    bool show = false;
    Engine::Ref<Engine::GameObject> gameObject;
};

// Plays a location's current ad inside a template: the cached video when the cache holds it,
// else the ad's still image for its timer, or nothing for a pause slot; then, in continued
// play, the next ad of the rotation. Looping videos fade in and out over FADE_TIME. The
// rotation moves when an ad starts (its last loop), so a player that is stopped halfway
// resumes with the next ad. A tap opens the ad's link through the URL opener, which refuses
// anything but web links. Mediated ads mute it while they show.
class CrossPromotion : public ZBCore::Utils::BaseBehaviour {
public:
    static constexpr const char* TYPE_NAME = "ZBCrossPromotion.UI.CrossPromotion";
    static constexpr const char* AUDIO_SFX_CONFIRM = "AUDIO_SFX_CONFIRM";
    static constexpr float FADE_TIME = 0.5f;
    static constexpr int TEXTURE_SIDE = 512;
    static void RegisterType();

    using Callback = std::function<void()>;
    using Location = ZBCrossPromotion::CrossPromotion::CrossPromotionLocation;

    // `location` must outlive the player (the manager keeps its locations for the process).
    void Initialize(Location* crossPromotionLocation,
                    std::vector<VisualDependency> visualDependencies);
    // Whether PlayAd would start: internet, a location, and one that can show.
    bool CanPlay() const;
    // Starts the current ad; when it cannot, hides (or removes the player's object when it has
    // no container) and calls the played callback, then the error callback.
    void PlayAd(Callback videoPlayedCallback, Callback videoErrorCallback, bool continuedPlay);
    void PlayAdInternal(bool replay);
    void AfterPlayActions();
    void CheckWhatPlayNext();
    void TryCacheNextVideo();
    void StartWaitCoroutine();
    void LoadImage();
    void LoadImageError();
    void Fade();
    void Show();
    void Hide();
    void Mute(bool mute);
    void HandleAdStartedShow();
    void HandleAdShown(const std::string& location);
    bool HasVideosToShow() const;
    std::string GetCurrentAdAnalyticName() const;
    // The tap: the negative-button sound, then the ad's link.
    void PressedAdd();

    Location* location() const { return m_adLocation; }
    Platform::VideoPlayer* videoPlayer() const { return m_videoPlayer.Get(); }
    Engine::AudioSource* audioSource() const { return m_audioSource.Get(); }
    Engine::UI::RawImage* image() const { return m_image.Get(); }
    int currentLoopCounter() const { return m_currentLoopCounter; }

    void OnCreate() override;

    Engine::Ref<Engine::UI::RawImage> m_image;
    Engine::Ref<Engine::GameObject> m_visualContainer;
    Engine::Ref<ZBCore::UI::LoadingSpinnerWidget> m_loadingSpinner;

protected:
    void OnBehaviourDestroy() override;

private:
    Engine::Routine WaitTime(std::int64_t ms);
    Engine::Routine StartStaticAd();
    Engine::Routine PlayVideo(std::string videoPath);
    void DestroyVideoPlayer();
    bool Reachable() const;

    Engine::Ref<Platform::VideoPlayer> m_videoPlayer;
    int m_currentLoopCounter = 0;
    Engine::Ref<Engine::AudioSource> m_audioSource;
    Location* m_adLocation = nullptr;
    bool m_continuedPlay = false;
    Callback m_videoPlayedCallback;
    Callback m_videoErrorCallback;
    Engine::TexturePtr m_texture;
    bool m_imageLoading = false;
    std::vector<VisualDependency> m_visualDependencies;
    Engine::RenderTexturePtr m_target;
    bool m_subscribed = false;
};

}  // namespace ZBCrossPromotion::UI
