/*
 * Plays the ads of one location in turn, as video, still image or timed pause. PlayAd stores the
 * callbacks and calls PlayAdInternal, which picks the kind of ad and starts a routine for it. When
 * that routine ends normally it calls the played callback and then CheckWhatPlayNext, which in
 * continued play starts PlayAdInternal again. Routines and download callbacks share m_texture and
 * m_imageLoading, through which a still image, also the fallback for a failed video, learns that
 * its picture has arrived. Initialize has to come before PlayAd, which otherwise finds no
 * location.
 */
#include "services/promotion/CrossPromotion.h"

#include "core/Events/AdEvents.h"
#include "core/UI/LoadingSpinnerWidget.h"
#include "core/Ziroduzi/AudioAccess.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Log.h"
#include "platform/device/UrlOpener.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/RawImage.h"
#include "platform/video/VideoPlayer.h"
#include "server/Requests/CrossPromotionAd.h"
#include "services/promotion/CrossPromotionLocation.h"
#include "services/promotion/CrossPromotionManager.h"
#include "settings/GameSettings.h"
#include "settings/SettingsSections.h"

#include <algorithm>

namespace ZBCrossPromotion::UI {

namespace {

constexpr const char* LOG = "cross-promotion";
// Both subscriptions belong to the same object, so each needs its own tag to get a distinct key
// that can be removed separately.
constexpr std::uintptr_t STARTED_TAG = 1;
constexpr std::uintptr_t SHOWN_TAG = 2;

using ZBCore::Events::SubscriberId;

void PlayButtonNegative() {
    auto* audio = ZBCore::Ziroduzi::Audio();
    if (!audio) return;
    const ZBAudio::AudioSoundList* list = audio->AudioSoundList();
    audio->PlaySFX(list ? &list->ButtonNegative : nullptr);
}

// Callbacks may be empty, as they are when CrossPromotionAmbient starts the player, and calling an
// empty std::function would throw.
void Call(const CrossPromotion::Callback& callback) {
    if (callback) callback();
}

}  // namespace

void CrossPromotion::OnCreate() {
    ZBAds::AdEvents::AdStartedShow.Subscribe(SubscriberId::Key(this, STARTED_TAG),
                                             [this] { HandleAdStartedShow(); });
    ZBAds::AdEvents::AdShown.Subscribe(SubscriberId::Key(this, SHOWN_TAG),
                                       [this](const std::string& where) { HandleAdShown(where); });
    m_subscribed = true;
}

void CrossPromotion::OnBehaviourDestroy() {
    if (!m_subscribed) return;
    ZBAds::AdEvents::AdStartedShow.Unsubscribe(SubscriberId::Key(this, STARTED_TAG));
    ZBAds::AdEvents::AdShown.Unsubscribe(SubscriberId::Key(this, SHOWN_TAG));
    m_subscribed = false;
}

void CrossPromotion::Initialize(Location* crossPromotionLocation,
                                std::vector<VisualDependency> visualDependencies) {
    m_adLocation = crossPromotionLocation;
    m_visualDependencies = std::move(visualDependencies);
    // A promotion keeps playing while the game's window is in the background.
    Engine::Application::SetRunInBackground(true);
}

bool CrossPromotion::Reachable() const {
    // A location whose internet check is not set counts as unreachable; testing it first also
    // avoids calling an empty function.
    return m_adLocation && m_adLocation->Inputs().internetReachable &&
           m_adLocation->Inputs().internetReachable();
}

bool CrossPromotion::CanPlay() const {
    return Reachable() && m_adLocation->CanShow();
}

void CrossPromotion::PlayAd(Callback videoPlayedCallback, Callback videoErrorCallback,
                            bool continuedPlay) {
    // The callbacks are moved into the members in this branch alone, so the refusal path below
    // still has them intact to call.
    if (CanPlay()) {
        m_videoPlayedCallback = std::move(videoPlayedCallback);
        m_videoErrorCallback = std::move(videoErrorCallback);
        m_continuedPlay = continuedPlay;
        PlayAdInternal(false);
        return;
    }
    if (m_visualContainer)
        Hide();
    else
        Engine::GameObject::Destroy(&gameObject());
    Call(videoPlayedCallback);
    Call(videoErrorCallback);
}

void CrossPromotion::PlayAdInternal(bool replay) {
    if (!m_adLocation) return;
    // Past the end of the rotation no routine starts, so nothing reaches CheckWhatPlayNext and
    // continued play stops here.
    if (!m_adLocation->IsIndexInLimits()) {
        Hide();
    } else {
        m_adLocation->UpdateAd();
        if (m_adLocation->IsEmptyAd()) {
            Hide();
            // A pause slot shows nothing but still takes its time: WaitTime ends it like a played
            // ad and moves on to the next.
            StartRoutine(WaitTime(m_adLocation->GetTimer()));
            m_adLocation->CacheNext();
        } else {
            // A replay keeps the visuals and the picture already loaded. On a first play the
            // picture is requested even when a video exists, because PlayVideo falls back to it.
            // LoadImage has to come before the routines, as it raises the flag StartStaticAd waits
            // on.
            if (!replay) {
                Hide();
                LoadImage();
                m_adLocation->CacheNext();
            }
            if (auto path = m_adLocation->GetVideoPath())
                StartRoutine(PlayVideo(std::move(*path)));
            else
                StartRoutine(StartStaticAd());
        }
    }
    AfterPlayActions();
}

void CrossPromotion::AfterPlayActions() {
    if (!m_adLocation) return;
    // The count is of extra plays. With 2, the starts see counters 0, 1 and 2: the first two raise
    // it, the third moves the index and resets it, so the ad plays three times. With 0 the index
    // moves at the first start, and a negative count never moves it.
    const int loopCount = m_adLocation->GetLoopCount();
    if (loopCount < 0 || m_currentLoopCounter < loopCount) {
        ++m_currentLoopCounter;
    } else {
        m_adLocation->BumpIndex();
        m_currentLoopCounter = 0;
    }
}

void CrossPromotion::CheckWhatPlayNext() {
    if (!m_continuedPlay) return;
    DestroyVideoPlayer();
    // A counter other than 0 means the last start did not move the index, so the same ad is due
    // again.
    PlayAdInternal(m_currentLoopCounter != 0);
}

void CrossPromotion::DestroyVideoPlayer() {
    if (auto* player = m_videoPlayer.Get()) {
        player->Stop();
        Engine::GameObject::Destroy(player);
    }
    // Cleared at once, so the next PlayVideo sees no player and adds a new one.
    m_videoPlayer = nullptr;
}

void CrossPromotion::TryCacheNextVideo() {
    if (m_adLocation) m_adLocation->CacheNext();
}

Engine::Routine CrossPromotion::WaitTime(std::int64_t ms) {
    // The timer is in milliseconds and the engine waits in seconds: 2500 becomes 2.5.
    co_await Engine::WaitForSeconds(static_cast<double>(ms) / 1000.0);
    Call(m_videoPlayedCallback);
    CheckWhatPlayNext();
}

void CrossPromotion::StartWaitCoroutine() {
    std::int64_t ms = m_adLocation ? m_adLocation->GetTimer() : 0;
    // An ad without a positive timer takes the display time from the settings; if those are
    // missing too, the wait is whatever the ad gave.
    if (ms <= 0 && m_adLocation && m_adLocation->Inputs().settings) {
        const auto settings = m_adLocation->Inputs().settings();
        if (settings && settings->crossPromotionSettings)
            ms = settings->crossPromotionSettings->ambientImageBackupDisplayTime;
    }
    StartRoutine(WaitTime(ms));
}

void CrossPromotion::LoadImage() {
    const std::optional<std::string> url =
        m_adLocation ? m_adLocation->GetImage() : std::optional<std::string>();
    // The previous ad's picture is dropped first, so a failed download cannot show it under the
    // new ad.
    m_texture = nullptr;
    m_imageLoading = true;
    if (!url) {
        // With no address the load counts as finished without a texture, which StartStaticAd turns
        // into LoadImageError.
        m_imageLoading = false;
        return;
    }
    if (auto* spinner = m_loadingSpinner.Get()) spinner->AddRequest();
    // No limit set (0) waits as long as the download takes.
    const std::int64_t limit =
        ZBCrossPromotion::CrossPromotion::CrossPromotionManager::MaxWaitTime();
    // The download may outlast this player, so both callbacks look it up again before touching it.
    Engine::Ref<CrossPromotion> self(this);
    ImageRequest(
        *url,
        [self](const ZBCore::Utils::WebImage::ServerImage& image) {
            if (auto* player = self.Get()) {
                player->m_texture = image.texture ? image.texture->texture() : nullptr;
                player->m_imageLoading = false;
            }
        },
        [self](const std::string& error) {
            if (auto* player = self.Get()) {
                Platform::Log::Warning(LOG, "backup image failed: {}", error);
                // The flag has to fall on failure too, or StartStaticAd would wait forever.
                player->m_imageLoading = false;
            }
        },
        {}, std::to_string(instanceId()), limit > 0 ? static_cast<double>(limit) : -1.0);
}

// Reports the failure without calling CheckWhatPlayNext, so continued play does not go on by
// itself after it.
void CrossPromotion::LoadImageError() {
    Hide();
    Call(m_videoErrorCallback);
}

Engine::Routine CrossPromotion::StartStaticAd() {
    while (m_imageLoading)
        co_await Engine::NextFrame{};
    if (auto* spinner = m_loadingSpinner.Get()) spinner->RemoveRequest();
    if (!m_texture) {
        LoadImageError();
        co_return;
    }
    Show();
    if (auto* image = m_image.Get()) {
        image->SetTexture(m_texture);
        // Back to full opacity, since Fade may have left the image transparent after an earlier
        // video.
        image->SetColor(Engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    }
    StartWaitCoroutine();
}

Engine::Routine CrossPromotion::PlayVideo(std::string videoPath) {
    Platform::VideoPlayer* player = m_videoPlayer.Get();
    if (!player) {
        player = gameObject().AddComponent<Platform::VideoPlayer>();
        m_videoPlayer = player;
        player->SetPlayOnAwake(false);
        // A muted location gets no AudioSource at all, so Mute later finds nothing to switch.
        if (m_adLocation && m_adLocation->Muted()) {
            player->SetAudioOutputMode(Platform::VideoPlayer::AudioOutputMode::None);
            player->EnableAudioTrack(0, false);
        } else {
            auto* source = gameObject().AddComponent<Engine::AudioSource>();
            m_audioSource = source;
            player->SetAudioOutputMode(Platform::VideoPlayer::AudioOutputMode::AudioSource);
            player->SetTargetAudioSource(0, source);
            player->EnableAudioTrack(0, true);
        }
    }
    // The target is made once and used again by later videos.
    if (!m_target) {
        m_target = std::make_shared<Engine::RenderTexture>(TEXTURE_SIDE, TEXTURE_SIDE, 16,
                                                           Engine::RenderTexture::Format::ARGB32);
        m_target->Create();
    }
    player->SetRenderMode(Platform::VideoPlayer::RenderMode::RenderTexture);
    player->SetTargetTexture(m_target);
    player->SetAspectRatio(Platform::VideoPlayer::AspectRatio::Stretch);
    player->SetSource(Platform::VideoPlayer::Source::Url);
    player->SetUrl(videoPath);
    player->Prepare();
    auto* spinner = m_loadingSpinner.Get();
    // Skipped while a picture is loading or at hand, because LoadImage has made its own spinner
    // request by then.
    if (spinner && !m_imageLoading && !m_texture) spinner->AddRequest();

    const double limit =
        static_cast<double>(ZBCrossPromotion::CrossPromotion::CrossPromotionManager::MaxWaitTime());
    double waited = 0.0;
    // The player can be destroyed during any wait, so it is watched through a Ref and tested again
    // after each frame.
    Engine::Ref<Platform::VideoPlayer> watched(player);
    while (watched && !watched->isPrepared()) {
        co_await Engine::NextFrame{};
        waited += Engine::Time::deltaTime();
        // A file the player refused never prepares: the still image now, not after the limit.
        const bool failed = watched && !watched->lastError().empty();
        if (!watched || failed || waited > limit) {
            if (failed)
                Platform::Log::Warning(LOG, "video \"{}\" cannot be played: {}", videoPath,
                                       watched->lastError());
            if (watched) watched->Stop();
            StartRoutine(StartStaticAd());
            co_return;
        }
    }
    if (!watched) co_return;
    Show();
    if (auto* image = m_image.Get()) {
        // In continued play the image starts transparent and Fade raises it; a single play never
        // calls Fade, so it starts opaque.
        image->SetColor(Engine::Color(1.0f, 1.0f, 1.0f, m_continuedPlay ? 0.0f : 1.0f));
        image->SetTexture(m_target);
    }
    if (spinner) spinner->RemoveRequest();
    Platform::Log::Info(LOG, "location \"{}\" plays {} ({}x{}, {} frames)",
                        m_adLocation ? m_adLocation->Name() : "", GetCurrentAdAnalyticName(),
                        watched->width(), watched->height(), watched->frameCount());
    watched->Play();
    while (watched && watched->isPlaying()) {
        if (m_continuedPlay) Fade();
        co_await Engine::NextFrame{};
    }
    if (auto* source = m_audioSource.Get()) Engine::GameObject::Destroy(source);
    m_audioSource = nullptr;
    Call(m_videoPlayedCallback);
    CheckWhatPlayNext();
}

void CrossPromotion::Fade() {
    auto* player = m_videoPlayer.Get();
    auto* image = m_image.Get();
    if (!player || !image) return;
    const auto count = static_cast<std::int64_t>(player->frameCount());
    const std::int64_t frame = std::max<std::int64_t>(0, player->frame());
    // The distance in frames to the nearer end of the video, so one formula fades both in and out.
    // With 100 frames, frame 10 and frame 90 both give 10. If the fixed step is 0.02 s, f is 25
    // and alpha 0.4, while frame 50 is fully opaque. An unknown or negative position gives 0.
    const auto n = static_cast<float>(std::max<std::int64_t>(0, std::min(frame, count - frame)));
    // In fixed steps, whatever the frame rate: the same fade on every device.
    const float f = FADE_TIME / Engine::Time::fixedDeltaTime();
    const float alpha = f > n ? std::clamp(n / f, 0.0f, 1.0f) : 1.0f;
    image->SetColor(Engine::Color(1.0f, 1.0f, 1.0f, alpha));
}

void CrossPromotion::Show() {
    if (auto* container = m_visualContainer.Get()) container->SetActive(true);
    for (const VisualDependency& dependency : m_visualDependencies) {
        if (auto* object = dependency.gameObject.Get()) object->SetActive(dependency.show);
    }
}

// The mirror of Show: a dependency with show false is switched on here, so it can stand in while
// no promotion is visible.
void CrossPromotion::Hide() {
    if (auto* container = m_visualContainer.Get()) container->SetActive(false);
    for (const VisualDependency& dependency : m_visualDependencies) {
        if (auto* object = dependency.gameObject.Get()) object->SetActive(!dependency.show);
    }
}

void CrossPromotion::Mute(bool mute) {
    if (auto* source = m_audioSource.Get()) source->SetMute(mute);
}

// Mute acts on the current AudioSource, so these two handlers do nothing when no video with sound
// is playing.
void CrossPromotion::HandleAdStartedShow() {
    Mute(true);
}

void CrossPromotion::HandleAdShown(const std::string&) {
    Mute(false);
}

bool CrossPromotion::HasVideosToShow() const {
    return m_adLocation && m_adLocation->CanShow();
}

std::string CrossPromotion::GetCurrentAdAnalyticName() const {
    if (!m_adLocation) return {};
    const auto ad = m_adLocation->GetAd();
    return ad && ad->name ? *ad->name : std::string();
}

void CrossPromotion::PressedAdd() {
    PlayButtonNegative();
    const std::string url = m_adLocation ? m_adLocation->GetActionUrl() : std::string();
    if (url.empty()) return;
    // The opener accepts web links only; a refused one is logged there.
    Platform::UrlOpener::Open(url);
}

}  // namespace ZBCrossPromotion::UI
