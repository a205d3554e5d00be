/*
 * Builds the looping video of one promotion stage and ties the player's errors and the sound
 * button to it. CreateContent checks the cached file, lays out a holder object and lets the player
 * draw into a texture that a RawImage shows. Both subscriptions capture the stage, so
 * UnregisterEvents has to remove them before it goes.
 */
#include "services/promotion/XPromoVideoState.h"

#include "core/Events/HubEvent.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RenderTexture.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/video/VideoPlayer.h"
#include "services/promotion/XPromoDisplayDriverEvents.h"

#include <filesystem>

namespace ZBXPromo::UI {

namespace {

using Events::XPromoDisplayDriverEvents;
using ZBCore::Events::SubscriberId;

// Forms the subscription key together with the object's address; subscribing and unsubscribing
// must use the same value.
constexpr std::uintptr_t AUDIO_TAG = 21;

}  // namespace

XPromoVideoState::~XPromoVideoState() {
    // The base destructor can no longer reach this override, so the handlers are removed here.
    UnregisterEvents();
}

bool XPromoVideoState::CreateContent(Engine::GameObject& root, std::string& why) {
    const auto path = CachedPath(url());
    if (!path) {
        why = "the video is not in the cache";
        return false;
    }
    // With an error code the check returns false on a file system error instead of throwing, so
    // that case also ends as "no video file".
    std::error_code error;
    if (!std::filesystem::is_regular_file(*path, error)) {
        why = "no video file";
        return false;
    }
    using Engine::UI::RectTransform;
    auto* holder = Engine::GameObject::CreateWithTransform<RectTransform>("Video Player GB", &root);
    if (auto* rect = holder->transformAs<RectTransform>()) {
        rect->Stretch();
        rect->SetOffsetMin({0.0f, 0.0f});
        rect->SetOffsetMax({0.0f, 0.0f});
    }
    // The player and the image share this texture. A 16:9 clip is squeezed into the square and
    // regains its shape when the image fills a 16:9 screen.
    auto target = std::make_shared<Engine::RenderTexture>(TEXTURE_SIDE, TEXTURE_SIDE, 16,
                                                          Engine::RenderTexture::Format::ARGB32);
    target->Create();
    auto* image = holder->AddComponent<Engine::UI::RawImage>();
    image->SetTexture(target);
    image->SetRaycastTarget(false);

    auto* player = holder->AddComponent<Platform::VideoPlayer>();
    m_videoPlayerComponent = player;
    // Playback waits for the explicit Play at the end, once the source and the handlers are set,
    // so an error raised on starting reaches OnFailed.
    player->SetPlayOnAwake(false);
    player->SetRenderMode(Platform::VideoPlayer::RenderMode::RenderTexture);
    player->SetTargetTexture(target);
    player->SetLooping(true);
    player->SetAspectRatio(Platform::VideoPlayer::AspectRatio::Stretch);
    player->SetSource(Platform::VideoPlayer::Source::Url);
    player->SetUrl(*path);
    m_errorSubscription = player->errorReceived.Subscribe(
        *player, [this](Platform::VideoPlayer*, const std::string& error) {
            OnFailed("the video cannot be played: " + error);
        });
    XPromoDisplayDriverEvents::OnAudioButtonClickedEvent.Subscribe(
        SubscriberId::Key(this, AUDIO_TAG), [this](bool status) { OnAudioOnOff(status); });
    m_audioSubscribed = true;
    player->Play();
    return true;
}

void XPromoVideoState::OnAudioOnOff(bool status) {
    auto* player = m_videoPlayerComponent.Get();
    if (!player) return;
    // The event says whether sound is on, the player whether it is muted, hence the negation.
    player->SetDirectAudioMute(0, !status);
    Platform::Log::Info("XPromo", "video sound {}", status ? "on" : "off");
}

void XPromoVideoState::EndReached(Platform::VideoPlayer* vp) {
    if (vp) vp->SetPlaybackSpeed(vp->playbackSpeed() / 10.0f);
    OnExit();
}

// Can run more than once: the flag, the id and the reference are reset, so a second call finds
// nothing to remove.
void XPromoVideoState::UnregisterEvents() {
    if (m_audioSubscribed) {
        XPromoDisplayDriverEvents::OnAudioButtonClickedEvent.Unsubscribe(
            SubscriberId::Key(this, AUDIO_TAG));
        m_audioSubscribed = false;
    }
    if (auto* player = m_videoPlayerComponent.Get(); player && m_errorSubscription)
        player->errorReceived.Unsubscribe(m_errorSubscription);
    m_errorSubscription = 0;
    m_videoPlayerComponent = nullptr;
}

}  // namespace ZBXPromo::UI
