/*
 * Drives an AudioManager on a headless host and checks what reaches the audio sources, the mixer,
 * the save store and the analytics records. Boot builds a run in a fixed order: the saves, the
 * facade that points at them, the mixer with its interface, and last the manager, whose Initialise
 * is given that interface. Time moves when a test steps the host, in frames of 0.125 s, so clip
 * lengths and fades can be counted in frames. Tests of saved switches use SaveAndReboot, which
 * throws the run away and builds another over the same store.
 */
#include "../StartupTestSupport.h"

#include "core/Analytics/PlayerInteractionSchema.h"
#include "core/Audio/AudioChannel.h"
#include "core/Audio/AudioInterface.h"
#include "core/Audio/AudioManager.h"
#include "core/Events/AdEvents.h"
#include "core/SaveData/SaveDataManager.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/device/Log.h"
#include "platform/device/Prefs.h"
#include "platform/engine/GameObject.h"
#include "support/RecordingAnalytics.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <typeindex>
#include <vector>

namespace {

using Engine::AudioClip;
using Engine::AudioSource;
using ZBAnalytics::Analytics::PlayerInteractionSchema;
using ZBAudio::AudioChannel;
using ZBAudio::AudioClipReference;
using ZBAudio::AudioManager;
using ZBCore::Ziroduzi;

// The order of the groups sets the channel numbers used in the tests: 0 Master, 1 Music, 2 SFX. A
// snapshot names just the groups it lowers, so "None" needs a single entry, because Music and SFX
// both sit under Master. The four snapshot names must match the ones Boot passes to the interface.
constexpr const char* MIXER = R"({
  "groups": [{"name": "Master"}, {"name": "Music", "parent": "Master"},
             {"name": "SFX", "parent": "Master"}],
  "snapshots": [{"name": "All", "volumes": {}}, {"name": "None", "volumes": {"Master": -80}},
                {"name": "MusicOnly", "volumes": {"SFX": -80}},
                {"name": "SFXOnly", "volumes": {"Music": -80}}]})";

// Gives a clip an exact length, so a test can turn seconds into frames: 1.0 s is 8 frames, 0.25 s
// is 2. Callers keep the result in a local, because Play and PlayOneShot take its address.
AudioClipReference Clip(const char* name, double seconds, float volume = 1.0f) {
    return AudioClipReference{AudioClip::CreateSeconds(name, seconds), volume};
}

// The audio service over a three-group mixer, with the core access holding the saves.
class AudioManagerTest : public CoreTest::StartupFixture {
protected:
    // The ad events are reset before Boot and not after it, because the manager made there listens
    // to them.
    void SetUp() override {
        StartupFixture::SetUp();
        ZBAds::AdEvents::Reset();
        host.SetDeltaTime(0.125);  // exact in binary: fades land on whole frames
        Boot();
    }
    // The manager goes first, while the ad events it listens to, the facade and the host are still
    // in place.
    void TearDown() override {
        m_audio.reset();
        ZBAds::AdEvents::Reset();
        StartupFixture::TearDown();
    }

    // A run: saves read from the store, the facade's core and analytics accesses, the interface.
    void Boot(bool withInterface = true) {
        // Assigning destroys the saves of an earlier run. The facade was given a raw pointer to
        // them, so SaveAndReboot empties the facade before it comes here.
        m_save = std::make_unique<ZBCore::SaveData::SaveDataManager>();
        m_save->Initialise(nullptr);
        // A failed ASSERT ends Boot and not its caller: from SetUp the test body is then skipped,
        // but after SaveAndReboot the test carries on with m_audio still empty.
        ASSERT_TRUE(Ziroduzi::InitialiseCoreZiroduzi(m_save.get(), nullptr, {}, nullptr, nullptr,
                                                     nullptr, nullptr, {}, nullptr));
        ASSERT_TRUE(Ziroduzi::InitialiseAnalyticsZiroduzi(nullptr, &m_records));
        m_mixer = Engine::AudioMixer::FromJson("test mixer", MIXER);
        m_interface =
            Engine::GameObject::Create("Interfaces")->AddComponent<ZBAudio::AudioInterface>();
        m_interface->Set(m_mixer, std::make_shared<ZBAudio::AudioSoundList>(), "All", "None",
                         "MusicOnly", "SFXOnly");
        m_audio = std::make_unique<AudioManager>();
        m_audio->Initialise(withInterface ? Engine::Ref<AudioManager::IDelegate>(m_interface)
                                          : Engine::Ref<AudioManager::IDelegate>());
    }
    // Saved and started again: only the store survives.
    void SaveAndReboot(bool withInterface = true) {
        // Saving has to come first, because it goes through the facade that is emptied two steps
        // later. The manager is dropped in between, while the facade and host it was started on
        // still exist.
        Ziroduzi::Core()->SaveBucketData();
        m_audio.reset();
        Ziroduzi::Reset();
        Engine::HeadlessHost::Reset();
        Platform::Prefs::Reset();
        m_records.records.clear();
        Boot(withInterface);
    }

    AudioSource* Source(int channel) { return m_audio->GetAudioSourceForChannel(channel); }
    std::string Snapshot() const { return m_mixer->currentSnapshot()->name(); }

    TestSupport::RecordingAnalytics m_records;
    std::unique_ptr<ZBCore::SaveData::SaveDataManager> m_save;
    Engine::AudioMixerPtr m_mixer;
    // Owned by the "Interfaces" game object and set anew by Boot, so a copy of this pointer must
    // not be kept across SaveAndReboot.
    ZBAudio::AudioInterface* m_interface = nullptr;
    std::unique_ptr<AudioManager> m_audio;
};

// An object's name is built from the group's name and index, as in "Music Channel (1)", and its
// group is the mixer's group at that index. The numbers just past either end, 3 and -1, must give
// null.
TEST_F(AudioManagerTest, OneChannelPerGroupOnItsOwnPersistentObject) {
    ASSERT_EQ(m_audio->channels().size(), 3u);
    const char* names[] = {"Master Channel (0)", "Music Channel (1)", "SFX Channel (2)"};
    for (int i = 0; i < 3; ++i) {
        Engine::GameObject* object = Engine::GameObject::Find(names[i]);
        ASSERT_NE(object, nullptr) << names[i];
        EXPECT_EQ(object->GetComponent<AudioChannel>(), m_audio->GetChannel(i));
        EXPECT_EQ(Source(i)->outputAudioMixerGroup(), m_mixer->groups()[i].get());
        EXPECT_TRUE(object->scene().name() == "DontDestroyOnLoad") << names[i];
    }
    EXPECT_EQ(m_audio->GetChannel(3), nullptr);
    EXPECT_EQ(m_audio->GetChannel(-1), nullptr);
}

// ---- channel plays

struct PlayCase {
    const char* name;
    bool secondForce;
    bool secondLooping;
    int channel;
    // After the first play (clip "first", 1 s) and, one frame later, a second ("second", 1 s):
    std::string clipAfter;  // the channel's clip then
    bool loopAfter;
    double timeAfter;  // seconds into it
};

void PrintTo(const PlayCase& c, std::ostream* os) {
    *os << c.name;
}

class ChannelPlays : public AudioManagerTest, public ::testing::WithParamInterface<PlayCase> {};

// The first clip has played 0.25 s of its 1 s after two frames, so the channel is busy when the
// second play arrives. A forced play takes over the clip, the loop flag and the position, which
// goes back to 0.0. An unforced one changes none of them, which is why that case asks for looping
// and still expects loop off at 0.25 s.
TEST_P(ChannelPlays, BusyChannelObeysForce) {
    const PlayCase& c = GetParam();
    const auto first = Clip("first", 1.0);
    const auto second = Clip("second", 1.0);
    m_audio->Play(&first, c.channel);
    host.RunFrames(2);
    m_audio->Play(&second, c.channel, 0, c.secondForce, c.secondLooping);
    AudioSource* source = Source(c.channel);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip()->name(), c.clipAfter);
    EXPECT_EQ(source->loop(), c.loopAfter);
    EXPECT_NEAR(source->time(), c.timeAfter, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChannelPlays,
                         ::testing::Values(PlayCase{.name = "ForcedRestartsWithTheNewClip",
                                                    .secondForce = true,
                                                    .secondLooping = false,
                                                    .channel = 2,
                                                    .clipAfter = "second",
                                                    .loopAfter = false,
                                                    .timeAfter = 0.0},
                                           PlayCase{.name = "UnforcedKeepsTheCurrentSound",
                                                    .secondForce = false,
                                                    .secondLooping = true,
                                                    .channel = 2,
                                                    .clipAfter = "first",
                                                    .loopAfter = false,
                                                    .timeAfter = 0.25},
                                           PlayCase{.name = "ForcedLoopingMusic",
                                                    .secondForce = true,
                                                    .secondLooping = true,
                                                    .channel = 1,
                                                    .clipAfter = "second",
                                                    .loopAfter = true,
                                                    .timeAfter = 0.0},
                                           PlayCase{.name = "MasterChannel",
                                                    .secondForce = true,
                                                    .secondLooping = false,
                                                    .channel = 0,
                                                    .clipAfter = "second",
                                                    .loopAfter = false,
                                                    .timeAfter = 0.0}),
                         [](const ::testing::TestParamInfo<PlayCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(AudioManagerTest, PlayVolumeIsTheClipsTimesTheChannelsBaseVolume) {
    m_audio->GetChannel(2)->SetVolume(0.5f);
    const auto clip = Clip("quiet", 1.0, 0.6f);
    m_audio->Play(&clip, 2);
    EXPECT_FLOAT_EQ(Source(2)->volume(), 0.3f);
    const auto shot = Clip("shot", 0.2, 0.5f);
    // The clip's 0.5 times the call's 0.5 is 0.25, and on a source at 0.3 that gives a gain of
    // 0.075. Applying the base volume a second time would halve it to 0.0375.
    m_audio->PlayOneShot(&shot, 2, 0.5f);
    // The one-shot plays at the clip's volume times its own, times the source's volume (the
    // last play set it to 0.3): the channel's base volume is not applied again.
    EXPECT_FLOAT_EQ(Engine::AudioSystem::Events().back().gain, 0.3f * 0.25f);
}

TEST_F(AudioManagerTest, NoClipPlaysNothingAndAChannelOutsideTheListPlaysAtTheOrigin) {
    const AudioClipReference empty;
    m_audio->Play(&empty, 2);
    m_audio->Play(nullptr, 2);
    EXPECT_FALSE(Source(2)->isPlaying());
    EXPECT_TRUE(Engine::AudioSystem::Events().empty());
    const auto clip = Clip("lost", 0.25);
    // Channel 7 lies beyond the last one, 2, so there is no source to use. The sound is not
    // dropped: it plays from a separate object at the origin and is recorded as an event like any
    // other.
    m_audio->Play(&clip, 7);
    m_audio->PlayOneShot(&clip, AudioManager::CHANNEL_ONESHOT);
    ASSERT_EQ(Engine::AudioSystem::Events().size(), 2u);
    EXPECT_EQ(Engine::AudioSystem::Events()[0].source, "One shot audio");
    EXPECT_EQ(Engine::GameObject::Find("One shot audio")->transform().position(),
              Engine::Vector3::zero());
    Platform::LogCapture log;
    m_audio->SetChannelVolumeInTime(5, 0.5f, 0.0f);
    m_audio->PauseChannel(-2);
    EXPECT_TRUE(log.Contains("there is no channel 5"));
    EXPECT_TRUE(log.Contains("there is no channel -2"));
    m_audio->Stop(9);  // nothing, quietly
}

// ---- finished callbacks

TEST_F(AudioManagerTest, EachPlaysCallbackFiresOnceAfterItsOwnClipLength) {
    std::vector<std::string> fired;
    auto note = [&](const char* what) { return [&fired, what] { fired.push_back(what); }; };
    const auto a = Clip("a", 1.0);  // 8 frames
    const auto b = Clip("b", 0.5);  // 4 frames
    m_audio->Play(&a, 2, 0, true, false, note("a"));
    host.RunFrames(2);
    // Taking over the channel cuts a's sound but leaves its callback pending, still due 8 frames
    // after a was started.
    m_audio->Play(&b, 2, 0, true, false, note("b"));  // replaces a
    host.RunFrames(3);
    EXPECT_TRUE(fired.empty());
    host.Step();  // frame 6: b's half second is over, a's second is not
    EXPECT_EQ(fired, std::vector<std::string>{"b"}) << "b's callback is b's, not a's";
    host.RunFrames(2);  // frame 8: a's length since its play
    EXPECT_EQ(fired, (std::vector<std::string>{"b", "a"}));
    host.RunFrames(10);
    EXPECT_EQ(fired.size(), 2u) << "once each";
}

// A callback belongs to a play that was accepted, not to the sound being heard. The loop lasts 2
// frames and comes round many times in 20, yet counts once. The stopped sound still counts when
// its 4 frames are over. The refused play leaves no callback behind.
TEST_F(AudioManagerTest, LoopingAndStoppedSoundsStillCallBackOnceAfterOneLength) {
    int looped = 0, stopped = 0, refused = 0;
    const auto loop = Clip("loop", 0.25);
    m_audio->Play(&loop, 1, 0, true, true, [&] { ++looped; });
    const auto sfx = Clip("sfx", 0.5);
    m_audio->Play(&sfx, 2, 0, true, false, [&] { ++stopped; });
    m_audio->Play(&sfx, 2, 0, false, false, [&] { ++refused; });  // busy, not forced
    m_audio->Stop(2);
    host.RunFrames(20);
    EXPECT_EQ(looped, 1);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(refused, 0);
    EXPECT_TRUE(Source(1)->isPlaying());
}

// ---- fades

std::vector<float> VolumesOverFrames(Engine::HeadlessHost& host, AudioSource* source, int frames) {
    std::vector<float> out{source->volume()};
    for (int i = 0; i < frames; ++i) {
        host.Step();
        out.push_back(source->volume());
    }
    return out;
}

// From 1.0 to 0.0 in 0.5 s takes 4 moves of 0.25. The first is made inside the call itself, so the
// list, which begins before any further step, opens at 0.75. Zero is reached three frames later
// and then held. These values are exact in binary, so plain equality is enough.
TEST_F(AudioManagerTest, FadeMovesLinearlyOverItsTimeInGameFrames) {
    host.Step();  // a frame's step for the fade's first move
    m_audio->SetChannelVolumeInTime(2, 0.0f, 0.5f);
    EXPECT_EQ(VolumesOverFrames(host, Source(2), 4),
              (std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f, 0.0f}));
    m_audio->SetChannelVolumeInTime(2, 0.8f, 0.0f);
    EXPECT_FLOAT_EQ(Source(2)->volume(), 0.8f) << "time 0 sets it at once";
}

TEST_F(AudioManagerTest, ANewFadeOnAChannelStopsTheOneRunningThere) {
    host.Step();
    m_audio->SetChannelVolumeInTime(2, 0.0f, 1.0f);
    host.RunFrames(2);
    // This fade needs 2 moves to reach 1.0. The ten frames that follow are more than the old one
    // had left of its 8, so it would have ended at 0 by the check if it were still running.
    m_audio->SetChannelVolumeInTime(2, 1.0f, 0.25f);
    host.RunFrames(10);
    EXPECT_FLOAT_EQ(Source(2)->volume(), 1.0f) << "the old fade would have pulled it to 0";
    m_audio->SetChannelVolumeInTime(1, 0.0f, 1.0f);
    host.Step();
    m_audio->SetChannelVolumeInTime(1, 0.5f, 0.0f);
    host.RunFrames(10);
    EXPECT_FLOAT_EQ(Source(1)->volume(), 0.5f) << "a set at once also ends the fade";
    EXPECT_FLOAT_EQ(Source(2)->volume(), 1.0f) << "other channels' fades are their own";
}

// With a time, pausing fades down and pauses the source at the end, while unpausing resumes the
// source first and fades up afterwards. The channel itself counts as paused from the start of the
// fade.
TEST_F(AudioManagerTest, PauseAndUnpauseWithATimeFadeThenPauseOrResume) {
    const auto music = Clip("music", 60.0);
    m_audio->Play(&music, 1, 0, true, true);
    host.Step();
    m_audio->PauseChannel(1, 0.5f);
    AudioSource* source = Source(1);
    EXPECT_TRUE(m_audio->GetChannel(1)->GetChannelPaused());
    EXPECT_EQ(VolumesOverFrames(host, source, 4),
              (std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f, 0.0f}));
    EXPECT_TRUE(source->isPaused());
    m_audio->UnpauseChannel(1, 0.5f);
    EXPECT_FALSE(source->isPaused()) << "resumed at the fade's start";
    EXPECT_EQ(VolumesOverFrames(host, source, 4),
              (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 1.0f}));
    m_audio->PauseChannel(1);
    EXPECT_TRUE(source->isPaused()) << "no time: at once";
    m_audio->UnpauseChannel(1);
    EXPECT_TRUE(source->isPlaying());
}

// ---- switches

struct SwitchCase {
    bool music;
    bool sfx;
    const char* snapshot;
};

void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << "music " << c.music << " sfx " << c.sfx;
}

class Switches : public AudioManagerTest, public ::testing::WithParamInterface<SwitchCase> {};

// Both switches start on, so some of these calls change nothing, yet each call must still send a
// record. The music record is the first because that switch is set first.
TEST_P(Switches, PickTheSnapshotAndArePersistedInTheAudioBucket) {
    const SwitchCase& c = GetParam();
    m_audio->SetMusicEnabled(c.music);
    m_audio->SetSFXEnabled(c.sfx);
    EXPECT_EQ(Snapshot(), c.snapshot);
    ASSERT_EQ(m_records.records.size(), 2u);
    // Both pointers lead into m_records and must not be used after SaveAndReboot, which clears it.
    const auto* music = dynamic_cast<PlayerInteractionSchema*>(m_records.records[0].get());
    const auto* sfx = dynamic_cast<PlayerInteractionSchema*>(m_records.records[1].get());
    ASSERT_TRUE(music && sfx);
    EXPECT_EQ(music->SystemInteractWith(), "Audio Music");
    EXPECT_EQ(music->Action(), PlayerInteractionSchema::InteractionAction::TOGGLED);
    EXPECT_EQ(music->Value(), c.music ? 1 : 0);
    EXPECT_EQ(sfx->SystemInteractWith(), "Audio SFX");
    EXPECT_EQ(sfx->Value(), c.sfx ? 1 : 0);

    SaveAndReboot();
    EXPECT_TRUE(Platform::Prefs::HasKey("Audio"));
    // The fallback is the opposite of the expected value, so a key that was not saved fails the
    // check instead of passing by luck.
    EXPECT_EQ(m_save->GetBool("MUSIC_ENABLED", {}, !c.music), c.music);
    EXPECT_EQ(m_save->GetBool("SFX_ENABLED", {}, !c.sfx), c.sfx);
    EXPECT_EQ(m_audio->MusicEnabled(), c.music);
    EXPECT_EQ(m_audio->SFXEnabled(), c.sfx);
    EXPECT_EQ(Snapshot(), c.snapshot) << "the next run starts on the saved switches";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Switches,
    ::testing::Values(SwitchCase{.music = true, .sfx = true, .snapshot = "All"},
                      SwitchCase{.music = false, .sfx = true, .snapshot = "SFXOnly"},
                      SwitchCase{.music = true, .sfx = false, .snapshot = "MusicOnly"},
                      SwitchCase{.music = false, .sfx = false, .snapshot = "None"}));

// Changing one switch saves both: the SFX switch is not touched here, yet its key reads true over
// a fallback of false.
TEST_F(AudioManagerTest, TurningMusicBackOnSelectsAllAndSavesBoth) {
    m_audio->SetMusicEnabled(false);
    EXPECT_EQ(Snapshot(), "SFXOnly");
    m_audio->SetMusicEnabled(true);
    EXPECT_EQ(Snapshot(), "All");
    EXPECT_TRUE(m_save->GetBool("MUSIC_ENABLED", {}, false));
    EXPECT_TRUE(m_save->GetBool("SFX_ENABLED", {}, false));
}

// Music is turned off first so that the return can be told from a plain jump to "All": after an ad
// the snapshot is worked out from the switches again. A failed ad has to end the silence as a
// shown one does, or the game would stay mute.
TEST_F(AudioManagerTest, AnAdSilencesEverythingUntilItEnds) {
    m_audio->SetMusicEnabled(false);
    ZBAds::AdEvents::SendAdStartedShowEvent();
    EXPECT_EQ(Snapshot(), "None");
    ZBAds::AdEvents::SendAdShownEvent("level_complete");
    EXPECT_EQ(Snapshot(), "SFXOnly");
    ZBAds::AdEvents::SendAdStartedShowEvent();
    ZBAds::AdEvents::SendAdFailedShowEvent();
    EXPECT_EQ(Snapshot(), "SFXOnly");
    EXPECT_EQ(Source(2)->EffectiveGain(), 1.0f);
}

TEST_F(AudioManagerTest, WithoutAnInterfaceSwitchesAreKeptAndPlaysGoToTheOrigin) {
    m_audio->SetMusicEnabled(false);
    SaveAndReboot(/*withInterface=*/false);
    EXPECT_TRUE(m_audio->channels().empty());
    EXPECT_EQ(m_audio->GetAudioSoundList(), nullptr);
    EXPECT_FALSE(m_audio->MusicEnabled()) << "read even without an interface";
    m_audio->SetSFXEnabled(false);
    EXPECT_FALSE(m_save->GetBool("MUSIC_ENABLED", {}, true))
        << "a switch change does not write a default over the other saved switch";
    const auto clip = Clip("c", 0.25);
    m_audio->Play(&clip, AudioManager::CHANNEL_SFX);
    EXPECT_NE(Engine::GameObject::Find("One shot audio"), nullptr);
    ZBAds::AdEvents::SendAdStartedShowEvent();  // nothing to switch, no harm
    // The event sent after this would reach a destroyed manager if its subscription were left in
    // place.
    m_audio.reset();
    ZBAds::AdEvents::SendAdShownEvent("x");  // unsubscribed when it went
}

}  // namespace
