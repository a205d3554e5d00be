/*
 * Routes sound requests to numbered channels and keeps the mixer on the snapshot that fits the
 * player's switches. Initialise subscribes to the ad events, reads the saved switches, makes the
 * channels from the mixer's groups and applies the snapshot. After that a switch change or the end
 * of an ad leads to UpdateChannels, which derives the snapshot from the two flags alone. Volume
 * fades run on the shared CoroutineHelper, with one handle per channel number in m_fades.
 */
#include "core/Audio/AudioManager.h"

#include "core/Analytics/PlayerInteractionSchema.h"
#include "core/Audio/AudioChannel.h"
#include "core/Debugger.h"
#include "core/Events/AdEvents.h"
#include "core/SaveData/Buckets/BucketAudio.h"
#include "core/Utils/CoroutineHelper.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"

#include <fmt/format.h>

namespace ZBAudio {

namespace {

using Keys = ZBCore::SaveData::BucketAudio;
using ZBAnalytics::Analytics::PlayerInteractionSchema;

void Warn(const std::string& text) {
    ZBCore::Debugger::Warning(fmt::format("AudioManager: {}", text), SharedSystems::AUDIO);
}

}  // namespace

AudioManager::~AudioManager() {
    // The ad events are given this object's address, so it must be taken off them before it goes.
    // A manager that was never initialised has nothing to undo.
    if (!m_subscribed) return;
    ZBAds::AdEvents::AdStartedShow.Unsubscribe(this, &AudioManager::MuteForAds);
    ZBAds::AdEvents::AdShown.Unsubscribe(this, &AudioManager::HandleAdFinished);
    ZBAds::AdEvents::AdFailedShow.Unsubscribe(this, &AudioManager::UpdateChannels);
}

void AudioManager::Initialise(Engine::Ref<IDelegate> del) {
    m_delegate = std::move(del);
    // The flag keeps a repeated Initialise from subscribing twice, which the single round of
    // unsubscribing in the destructor would not match.
    if (!m_subscribed) {
        ZBAds::AdEvents::AdStartedShow.Subscribe(this, &AudioManager::MuteForAds);
        ZBAds::AdEvents::AdShown.Subscribe(this, &AudioManager::HandleAdFinished);
        ZBAds::AdEvents::AdFailedShow.Subscribe(this, &AudioManager::UpdateChannels);
        m_subscribed = true;
    }
    // The core access has to be set up before this point. Without it both switches keep their
    // initial value of true.
    if (auto* core = ZBCore::Ziroduzi::Core()) {
        m_musicEnabled = core->GetBool(Keys::MUSIC_ENABLED, true);
        m_sfxEnabled = core->GetBool(Keys::SFX_ENABLED, true);
    }
    if (!m_delegate) {
        Warn("no audio interface; no channels, every play goes to the scene's origin");
        return;
    }
    PopulateChannels();
    UpdateChannels();
}

void AudioManager::PopulateChannels() {
    Engine::AudioMixer* mixer = m_delegate->GetAudioMixer();
    if (!mixer) {
        Warn("the audio interface names no mixer; no channels");
        return;
    }
    const auto groups = mixer->FindMatchingGroups("");
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // The number in the name is the channel number: a group "Music" at index 1 becomes "Music
        // Channel (1)".
        Engine::GameObject* object =
            Engine::GameObject::Create(fmt::format("{} Channel ({})", groups[i]->name(), i));
        AudioChannel* channel = object->AddComponent<AudioChannel>();
        Engine::GameObject::DontDestroyOnLoad(object);
        if (channel) channel->Init(groups[i]);
        // Added even when the component is null, so that a channel's number stays equal to its
        // group's index. Skipping one would shift the numbers of all later channels.
        m_channels.emplace_back(channel);
    }
}

// An adapter: the AdShown event passes a string, and UpdateChannels takes no argument.
void AudioManager::HandleAdFinished(const std::string&) {
    UpdateChannels();
}

void AudioManager::UpdateChannels() {
    IDelegate* del = m_delegate.Get();
    if (!del) return;
    // Both switches are tested together first, since the later tests look at one switch each. With
    // music on and effects off, the first test fails and the second picks the music snapshot.
    Engine::AudioMixerSnapshot* snapshot = m_musicEnabled && m_sfxEnabled ? del->GetAllSnapshot()
                                           : m_musicEnabled               ? del->GetMusicSnapshot()
                                           : m_sfxEnabled                 ? del->GetSFXSnapshot()
                                                                          : del->GetNoneSnapshot();
    if (snapshot) {
        snapshot->TransitionTo(0.0f);
    } else {
        Warn("the audio interface lacks the snapshot of the switches");
    }
}

// The switches themselves are left alone, and that is what lets UpdateChannels find the right
// snapshot again after the ad.
void AudioManager::MuteForAds() {
    IDelegate* del = m_delegate.Get();
    if (!del) return;
    if (Engine::AudioMixerSnapshot* none = del->GetNoneSnapshot()) none->TransitionTo(0.0f);
}

// The lower bound matters because CHANNEL_ONESHOT is -1. The result can also be null for a number
// in range, when that channel's object has gone.
AudioChannel* AudioManager::GetChannel(int channel) const {
    if (channel < 0 || channel >= static_cast<int>(m_channels.size())) return nullptr;
    return m_channels[static_cast<std::size_t>(channel)].Get();
}

// The logging form of GetChannel, for operations that make no sense without a channel. Play and
// PlayOneShot use GetChannel instead, because they have a fallback.
AudioChannel* AudioManager::ValidChannel(int channel, const char* operation) const {
    AudioChannel* found = GetChannel(channel);
    if (!found) Warn(fmt::format("{}: there is no channel {}; nothing done", operation, channel));
    return found;
}

Engine::AudioSource* AudioManager::GetAudioSourceForChannel(int channel) const {
    AudioChannel* found = GetChannel(channel);
    return found ? found->GetAudioSource() : nullptr;
}

void AudioManager::Play(const AudioClipReference* clipRef, int channel, int delay, bool force,
                        bool looping, std::function<void()> callback, float pitch) {
    if (AudioChannel* found = GetChannel(channel)) {
        found->Play(clipRef, delay, force, looping, std::move(callback), pitch);
    } else {
        // The fallback takes only the clip: delay, looping, callback, pitch and the clip's own
        // volume are not used, so a callback given with an unknown channel is never called.
        PlayClipAtPoint(clipRef);
    }
}

void AudioManager::PlayOneShot(const AudioClipReference* clipRef, int channel, float volume,
                               float pitch) {
    if (AudioChannel* found = GetChannel(channel)) {
        found->PlayOneShot(clipRef, volume, pitch);
    } else {
        PlayClipAtPoint(clipRef);
    }
}

void AudioManager::PlayClipAtPoint(const AudioClipReference* clipRef) {
    if (clipRef && clipRef->audioClip)
        Engine::AudioSource::PlayClipAtPoint(clipRef->audioClip, Engine::Vector3::zero());
}

void AudioManager::Stop(int channel) {
    if (AudioChannel* found = GetChannel(channel)) found->Stop();
}

void AudioManager::SetLooping(int channel, bool looping) {
    if (AudioChannel* found = ValidChannel(channel, "SetLooping")) found->SetLooping(looping);
}

void AudioManager::PauseChannel(int channel, float time) {
    if (AudioChannel* found = ValidChannel(channel, "PauseChannel")) found->Pause(time);
}

void AudioManager::UnpauseChannel(int channel, float time) {
    if (AudioChannel* found = ValidChannel(channel, "UnpauseChannel")) found->Unpause(time);
}

// Sets the volume of the source directly and leaves the channel's base volume as it is, so the
// next Play on that channel goes back to clip volume times base volume.
void AudioManager::SetChannelVolumeInTime(int channel, float volume, float time) {
    AudioChannel* found = ValidChannel(channel, "SetChannelVolumeInTime");
    if (!found || !found->GetAudioSource()) return;
    auto* runner = ZBCore::Utils::CoroutineHelper::Instance();
    // One fade a channel: the newest volume wins.
    if (auto it = m_fades.find(channel); it != m_fades.end()) {
        // A finished fade leaves its handle in the map until the next call for the channel, hence
        // the IsRunning test before stopping it.
        if (runner && it->second.IsRunning()) runner->Stop(it->second);
        m_fades.erase(it);
    }
    // Without a runner the fade cannot be stepped over frames, so the target volume is set at
    // once.
    if (time <= 0.0f || !runner) {
        found->GetAudioSource()->SetVolume(volume);
        return;
    }
    m_fades[channel] = runner->Run(Fade(Engine::Ref<AudioChannel>(found), volume, time));
}

Engine::Routine AudioManager::Fade(Engine::Ref<AudioChannel> channel, float volume, float time) {
    AudioChannel* c = channel.Get();
    if (!c || !c->GetAudioSource()) co_return;
    const float initial = c->GetAudioSource()->volume();
    float timer = 0.0f;
    while (timer < time) {
        timer += Engine::Time::deltaTime();
        // The channel may be destroyed while the routine waits for a frame, so the pointer is
        // taken from the Ref again on each pass.
        c = channel.Get();
        if (!c || !c->GetAudioSource()) co_return;
        // Going from 1.0 to 0.2 over 2 seconds, a timer of 0.5 gives the fraction 0.25 and a
        // volume of 1.0 - 0.8 * 0.25 = 0.8.
        c->GetAudioSource()->SetVolume(Engine::Mathf::Lerp(initial, volume, timer / time));
        auto next = Engine::NextFrame{};
        co_await next;
    }
    // The last frame rarely lands exactly on the full time, so the end volume is set once more
    // without the fraction.
    c = channel.Get();
    if (c && c->GetAudioSource()) c->GetAudioSource()->SetVolume(volume);
}

// The flag has to change first, because UpdateChannels and SaveSwitches both read it from the
// member.
void AudioManager::SetMusicEnabled(bool enabled) {
    m_musicEnabled = enabled;
    UpdateChannels();
    SaveSwitches();
    RecordToggle(ANALYTICS_MUSIC, enabled);
}

void AudioManager::SetSFXEnabled(bool enabled) {
    m_sfxEnabled = enabled;
    UpdateChannels();
    SaveSwitches();
    RecordToggle(ANALYTICS_SFX, enabled);
}

// Writes both switches whichever one changed, so the saved pair matches the members. Without the
// core access the change lasts only as long as this object.
void AudioManager::SaveSwitches() {
    if (auto* core = ZBCore::Ziroduzi::Core()) {
        core->SetBool(Keys::MUSIC_ENABLED, m_musicEnabled);
        core->SetBool(Keys::SFX_ENABLED, m_sfxEnabled);
    }
}

// The event carries 1 for on and 0 for off. Without the analytics access the toggle still takes
// effect and just goes unrecorded.
void AudioManager::RecordToggle(const char* system, bool enabled) {
    if (auto* analytics = ZBCore::Ziroduzi::Analytics()) {
        analytics->AddEvent(std::make_shared<PlayerInteractionSchema>(
            system, PlayerInteractionSchema::InteractionAction::TOGGLED, enabled ? 1 : 0));
    }
}

AudioSoundList* AudioManager::GetAudioSoundList() const {
    IDelegate* del = m_delegate.Get();
    return del ? del->GetAudioSoundList() : nullptr;
}

}  // namespace ZBAudio
