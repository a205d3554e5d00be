/*
 * Checks the audio layer on simulated time: clip headers and loading, mixer volumes and snapshots,
 * source playback, and the sound device. Tests build sounds and a mixer with the helpers from
 * AudioTestSupport.h, act on a source, step a host whose frames last 0.1 s, then compare playing
 * state, gain and the event record with numbers worked out by hand. Engine state is static and
 * shared between tests, so the fixture resets the host before and after each one. The device test
 * skips itself where no driver opens.
 */
#include "AudioTestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Engine::AudioClip;
using Engine::AudioMixer;
using Engine::AudioSource;
using Engine::AudioSystem;
using Kind = Engine::AudioSystem::Event::Kind;

class AudioTest : public ::testing::Test {
protected:
    // Googletest builds the fixture, host included, before it calls SetUp, so this static Reset
    // runs with the host already in place and has to leave it usable.
    void SetUp() override {
        Platform::Log::Reset();
        Engine::HeadlessHost::Reset();
    }
    // The listener goes first: it may hold references to a test's locals, which are gone by now,
    // and a call into it during the later resets would touch dead objects.
    void TearDown() override {
        AudioSystem::SetStartListener({});
        AudioSystem::CloseDevice();
        Engine::HeadlessHost::Reset();
        Platform::Resources::Reset();
        Platform::Log::Reset();
    }

    AudioSource* Source(const char* name = "Speaker") {
        return Engine::GameObject::Create(name)->AddComponent<AudioSource>();
    }
    // Frames stepped until the source stops playing (at most `limit`).
    int FramesUntilSilent(const AudioSource& source, int limit = 1000) {
        int n = 0;
        // The limit turns a sound that never ends into a wrong count instead of an endless loop. A
        // source that is already silent gives 0.
        while (source.isPlaying() && n < limit) {
            host.Step();
            ++n;
        }
        return n;
    }
    // Takes the whole event record in order, so tests comparing it rely on starting with an empty
    // one.
    std::vector<Kind> Kinds() {
        std::vector<Kind> out;
        for (const auto& e : AudioSystem::Events())
            out.push_back(e.kind);
        return out;
    }

    // Ten steps make one second; the frame counts expected below rest on this value.
    Engine::HeadlessHost host{0.1};
};

// ---- clips

TEST_F(AudioTest, WavHeaderGivesTheLength) {
    // Samples are counted per channel: 11025 stereo frames at 22050 Hz last 11025 / 22050 = 0.5 s,
    // where counting both channels would give 1 s.
    const auto info = AudioClip::ReadWavHeader(::AudioTest::Wav(11025, 2, 22050));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->frequency, 22050);
    EXPECT_EQ(info->samples, 11025);
    const auto clip = AudioClip::FromWav("half", ::AudioTest::Wav(11025, 2, 22050));
    ASSERT_TRUE(clip);
    EXPECT_DOUBLE_EQ(clip->length(), 0.5);
}

TEST_F(AudioTest, WavHeaderRefusesWhatIsNotAWavAndTakesACutStreamAsFarAsItGoes) {
    EXPECT_FALSE(AudioClip::ReadWavHeader(std::vector<std::uint8_t>(100, 0x41)));
    EXPECT_FALSE(AudioClip::ReadWavHeader(std::vector<std::uint8_t>{'R', 'I', 'F', 'F'}));
    auto wav = ::AudioTest::Wav(1000);
    // The RIFF and format parts take 12 + 24 = 36 bytes, so the cut falls just before the data tag
    // and there is no sound to measure.
    std::vector<std::uint8_t> noData(wav.begin(), wav.begin() + 36);  // header up to "data"
    EXPECT_FALSE(AudioClip::ReadWavHeader(noData));
    wav.resize(44 + 400);  // the data chunk claims 2000 bytes, 400 are there
    // The length comes from the bytes present: 400 bytes at 2 a frame are 200 samples, not the
    // 1000 the header promises.
    const auto info = AudioClip::ReadWavHeader(wav);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->samples, 200);
    auto badFormat = ::AudioTest::Wav(10);
    // Bytes 32 and 33 hold the size of one frame. A sample count is the data size divided by it,
    // so zero has to be refused.
    badFormat[32] = badFormat[33] = 0;  // block align 0
    EXPECT_FALSE(AudioClip::ReadWavHeader(badFormat));
}

TEST_F(AudioTest, PackagedClipsLoadOnceByPathAndMissingOnesAreLogged) {
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Audio");
    const auto wav = ::AudioTest::Wav(22050);
    // The stream is a temporary that closes at the end of the statement, so the bytes are written
    // out before Load looks for them.
    std::ofstream(dir.Path() / "Audio" / "Beep.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    Platform::Resources::SetRoot(dir.Path());
    // The path with and without its ending must lead to one shared clip. The clip's name drops
    // both the folder and the ending.
    const auto a = AudioClip::Load("Audio/Beep");
    const auto b = AudioClip::Load("Audio/Beep.wav");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->name(), "Beep");
    EXPECT_DOUBLE_EQ(a->length(), 1.0);
    Platform::LogCapture log;
    EXPECT_FALSE(AudioClip::Load("Audio/Missing"));
    EXPECT_TRUE(log.Contains("'Audio/Missing' is not packaged"));
}

// ---- mixer

TEST_F(AudioTest, MixerListsItsGroupsInOrderAndSnapshotsSetTheirVolumes) {
    const auto mixer = AudioMixer::FromJson("mix", ::AudioTest::MIXER_JSON);
    ASSERT_TRUE(mixer);
    // An empty pattern matches all groups in the order of the file; the indexes below count on 0
    // Master, 1 Music, 2 SFX.
    const auto all = mixer->FindMatchingGroups("");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->name(), "Master");
    EXPECT_EQ(all[1]->path(), "Master/Music");
    EXPECT_EQ(mixer->FindMatchingGroups("SFX").size(), 1u);
    EXPECT_EQ(mixer->currentSnapshot()->name(), "All");
    EXPECT_FLOAT_EQ(all[2]->EffectiveGain(), 1.0f);

    // A transition of zero seconds applies at once, with no frame stepped. The expected gain is
    // exactly 0: -80 dB is taken as silence, though 10^(-80/20) would leave 0.0001.
    mixer->FindSnapshot("Music")->TransitionTo(0);
    EXPECT_EQ(all[2]->EffectiveGain(), 0.0f) << "sound effects silent";
    EXPECT_FLOAT_EQ(all[1]->EffectiveGain(), 1.0f);
    // None lowers Master alone. Music falls silent because a group's effective gain takes in its
    // parent's.
    mixer->FindSnapshot("None")->TransitionTo(0);
    EXPECT_EQ(all[1]->EffectiveGain(), 0.0f) << "the top group silences its children";
}

TEST_F(AudioTest, SnapshotTransitionRunsOverUnscaledTime) {
    const auto mixer = AudioMixer::FromJson("mix", ::AudioTest::MIXER_JSON);
    Engine::AudioMixerGroup* music = mixer->FindGroup("Music");
    mixer->FindSnapshot("SFX")->TransitionTo(1.0f);  // music to -80 dB over 1 s
    Engine::Time::SetTimeScale(0.0f);                // the mix is not game time
    EXPECT_TRUE(mixer->InTransition());
    host.RunFrames(5);
    // Five frames are 0.5 s, half the transition. The volume moves evenly in decibels from 0 to
    // -80, so it stands at -40; on game time, scaled to 0, it would not have moved.
    EXPECT_NEAR(music->volume(), -40.0f, 1e-3f);
    host.RunFrames(5);
    EXPECT_FLOAT_EQ(music->volume(), -80.0f);
    EXPECT_FALSE(mixer->InTransition());
}

TEST_F(AudioTest, ExposedVolumeHoldsOverSnapshotsUntilCleared) {
    const auto mixer = AudioMixer::FromJson("mix", ::AudioTest::MIXER_JSON);
    EXPECT_TRUE(mixer->SetFloat("MusicVolume", -6.0f));
    EXPECT_FALSE(mixer->SetFloat("Nope", 0.0f));
    // All would put Music back to 0 dB, which shows that the value set by hand wins over a
    // snapshot applied after it.
    mixer->FindSnapshot("All")->TransitionTo(0);
    float v = 0;
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", v));
    EXPECT_FLOAT_EQ(v, -6.0f);
    // Decibels become gain by 10^(dB/20), and 10^(-6/20) is about 0.501. Master stays at 0 dB, a
    // factor of 1.
    EXPECT_NEAR(mixer->FindGroup("Music")->EffectiveGain(), 0.501f, 1e-3f);
    // Clearing hands the group back to the current snapshot. All names no volume for Music, so it
    // returns to 0 dB.
    mixer->ClearFloat("MusicVolume");
    EXPECT_FLOAT_EQ(mixer->FindGroup("Music")->volume(), 0.0f);
}

TEST_F(AudioTest, MixerFileFaultsAreLoggedAndTheRestIsKept) {
    Platform::LogCapture log;
    // Text that does not parse and a list without groups give no mixer at all; the smaller faults
    // below cost just the faulty entry.
    EXPECT_FALSE(AudioMixer::FromJson("broken", "{not json"));
    EXPECT_FALSE(AudioMixer::FromJson("empty", R"({"groups": []})"));
    const auto mixer = AudioMixer::FromJson("odd", R"({
      "groups": [{"name": "Master"}, {"name": "Lost", "parent": "Nobody"}, {"name": "SFX", "parent": "Master"}],
      "snapshots": [{"name": "A", "volumes": {"Ghost": -10, "SFX": "loud"}}],
      "startSnapshot": "B"})");
    ASSERT_TRUE(mixer);
    // Lost is dropped while Master and SFX stay. A parent is looked up among the groups already
    // read, so it has to come before its children in the file.
    EXPECT_EQ(mixer->groups().size(), 2u);
    EXPECT_TRUE(log.Contains("group 'Lost' names no group listed before it"));
    EXPECT_TRUE(log.Contains("snapshot 'A' volume of 'Ghost' left out"));
    EXPECT_TRUE(log.Contains("snapshot 'A' volume of 'SFX' left out"));
    EXPECT_TRUE(log.Contains("no start snapshot 'B'"));
}

// ---- sources

struct TimingCase {
    const char* name;
    double clipSeconds;
    float pitch;
    double delaySeconds;
    float timeScale;
    // Delay plus length over pitch, in frames and rounded up: (0.3 + 0.5 / 1) / 0.1 = 8.
    int framesPlaying;  // at 0.1 s a frame
};

// Googletest finds this by argument type and prints the name in its messages instead of the
// struct's raw bytes.
void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.name;
}

class SourceTiming : public AudioTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(SourceTiming, ClipPlaysItsLengthOnTheAudioClock) {
    const TimingCase& c = GetParam();
    Engine::Time::SetTimeScale(c.timeScale);
    AudioSource* source = Source();
    source->SetClip(AudioClip::CreateSeconds("clip", c.clipSeconds));
    source->SetPitch(c.pitch);
    source->PlayDelayed(c.delaySeconds);
    // A source counts as playing from the call on, delay included; otherwise the delayed case
    // would count 0 frames.
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(FramesUntilSilent(*source), c.framesPlaying);
    // An ASSERT, because the next line reads event 1. That event carries the time of the frame in
    // which the end was noticed: the 0.01 s clip ends at 0.1.
    ASSERT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::End}));
    EXPECT_NEAR(AudioSystem::Events()[1].time, c.framesPlaying * 0.1, 1e-9);
}

// A time scale of 0 stops game time, yet the same 10 frames are expected. Pitch 2 runs through 1 s
// of clip in 0.5 s, hence 5 frames. A clip shorter than a frame still takes one, as its end is
// seen at the first step. The names become part of the test names, so they must be unique and hold
// just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SourceTiming,
    ::testing::Values(TimingCase{"OneSecond", 1.0, 1.0f, 0.0, 1.0f, 10},
                      TimingCase{"NotSlowedByTimeScale", 1.0, 1.0f, 0.0, 0.0f, 10},
                      TimingCase{"DoublePitchHalvesIt", 1.0, 2.0f, 0.0, 1.0f, 5},
                      TimingCase{"DelayComesFirst", 0.5, 1.0f, 0.3, 1.0f, 8},
                      TimingCase{"ShorterThanAFrame", 0.01, 1.0f, 0.0, 1.0f, 1}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

TEST_F(AudioTest, LoopingClipStartsOverUntilStopped) {
    AudioSource* source = Source();
    source->SetClip(AudioClip::CreateSeconds("loop", 0.25));
    source->SetLoop(true);
    source->Play();
    host.RunFrames(30);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.0, 1e-6) << "3 s is twelve whole passes";
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    // The passes leave no End events; a loop is over when something stops it.
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Stop}));
    EXPECT_TRUE(AudioSystem::Events()[0].loop);
}

TEST_F(AudioTest, PauseHoldsThePlaceAndPlayRestarts) {
    AudioSource* source = Source();
    source->SetClip(AudioClip::CreateSeconds("clip", 1.0));
    source->Play();
    host.RunFrames(3);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    host.RunFrames(20);
    // The 20 paused frames do not count: 3 played frames give 0.3 s, and the other 0.7 s are the 7
    // frames after UnPause.
    EXPECT_NEAR(source->time(), 0.3, 1e-9);
    source->UnPause();
    EXPECT_EQ(FramesUntilSilent(*source), 7);
    source->Play();
    host.RunFrames(2);
    source->Play();  // restarts: the first play stops
    EXPECT_NEAR(source->time(), 0.0, 1e-9);
    // Running out gives End, while a restart gives Stop and then Play, so the record tells a
    // natural end from a cut one.
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Pause, Kind::UnPause, Kind::End,
                                          Kind::Play, Kind::Stop, Kind::Play}));
}

TEST_F(AudioTest, OneShotsPlayOverTheMainClipAndStopEndsThemToo) {
    AudioSource* source = Source();
    source->SetVolume(0.5f);
    // The gain of a one-shot is the source's volume times the scale given here: 0.5 * 0.5 = 0.25.
    source->PlayOneShot(AudioClip::CreateSeconds("a", 0.2), 0.5f);
    source->PlayOneShot(AudioClip::CreateSeconds("b", 1.0));
    EXPECT_EQ(source->oneShotCount(), 2);
    EXPECT_FALSE(source->isPlaying()) << "one-shots are not the main clip";
    EXPECT_FLOAT_EQ(AudioSystem::Events()[0].gain, 0.25f);
    // Two frames are 0.2 s, the length of "a", so "b" is left to be cut off by Stop.
    host.RunFrames(2);
    EXPECT_EQ(source->oneShotCount(), 1);
    source->Stop();
    EXPECT_EQ(source->oneShotCount(), 0);
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::OneShot, Kind::OneShot, Kind::End, Kind::Stop}));
}

TEST_F(AudioTest, GainFollowsVolumeMuteAndTheGroup) {
    const auto mixer = AudioMixer::FromJson("mix", ::AudioTest::MIXER_JSON);
    AudioSource* source = Source();
    source->SetOutputAudioMixerGroup(mixer->FindGroup("SFX"));
    source->SetVolume(0.8f);
    EXPECT_FLOAT_EQ(source->EffectiveGain(), 0.8f);
    // The snapshot silences SFX, and the source's gain follows its group without the source being
    // touched.
    mixer->FindSnapshot("Music")->TransitionTo(0);
    EXPECT_EQ(source->EffectiveGain(), 0.0f);
    mixer->FindSnapshot("All")->TransitionTo(0);
    source->SetMute(true);
    EXPECT_EQ(source->EffectiveGain(), 0.0f);
    source->SetVolume(3.0f);
    EXPECT_EQ(source->volume(), 1.0f);
}

TEST_F(AudioTest, DisablingOrDestroyingASourceStopsItsSound) {
    AudioSource* source = Source();
    source->SetClip(AudioClip::CreateSeconds("clip", 5.0));
    source->Play();
    // Disabling stops the clip and records it. Enabling again does not resume: the second Play in
    // the record comes from the explicit call below.
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    Platform::LogCapture log;
    source->Play();
    EXPECT_TRUE(log.Contains("a disabled audio source cannot play"));
    source->SetEnabled(true);
    source->Play();
    Engine::GameObject::Destroy(&source->gameObject());
    host.Step();
    EXPECT_EQ(AudioSystem::SourceCount(), 0);
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Stop, Kind::Play, Kind::Stop}));
}

TEST_F(AudioTest, ClipAtPointPlaysOnceOnAnObjectThatGoesWhenItEnds) {
    AudioSource::PlayClipAtPoint(AudioClip::CreateSeconds("boom", 0.35), {1, 2, 3});
    Engine::GameObject* object = Engine::GameObject::Find("One shot audio");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->transform().position(), Engine::Vector3(1, 2, 3));
    // The clip's 0.35 s end between frames: at 0.3 s the object is still there, and the fourth
    // frame, at 0.4 s, ends the clip and removes the object in the same step.
    host.RunFrames(3);
    EXPECT_NE(Engine::GameObject::Find("One shot audio"), nullptr);
    host.Step();
    EXPECT_EQ(Engine::GameObject::Find("One shot audio"), nullptr);
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::End}));
    // Without a clip there is no end that could remove the object, so none may be made.
    AudioSource::PlayClipAtPoint(nullptr, {0, 0, 0});
    EXPECT_EQ(Engine::GameObject::Find("One shot audio"), nullptr);
}

// ---- what started a clip

TEST_F(AudioTest, AClipIsStartedByTheInnermostNameAroundItElseByItsObject) {
    Engine::GameObject* car = Engine::GameObject::Create("Car");
    Engine::GameObject* siren = Engine::GameObject::Create("Siren");
    siren->transform().SetParent(&car->transform());
    AudioSource* source = siren->AddComponent<AudioSource>();
    source->SetClip(AudioClip::CreateSeconds("wail", 5.0));
    std::vector<std::string> heard;
    // The listener refers to heard, so it has to be cleared before heard goes out of scope.
    AudioSystem::SetStartListener([&heard](const AudioSystem::Event& e) {
        heard.push_back(std::string(AudioSystem::ToString(e.kind)) + " " + e.clip + " " + e.cause);
    });
    source->Play();
    {
        // A StartedBy names the cause for as long as it lives. The inner one hides the outer until
        // its block closes; with neither alive, the object's path is used.
        const AudioSystem::StartedBy outer("press Go");
        {
            const AudioSystem::StartedBy inner("shown Panel");
            source->PlayOneShot(AudioClip::CreateSeconds("tick", 0.1));
        }
        source->Play();
    }
    source->Play();
    source->Stop();
    AudioSystem::SetStartListener({});
    source->Play();
    EXPECT_EQ(heard, (std::vector<std::string>{"play wail Car/Siren", "one-shot tick shown Panel",
                                               "play wail press Go", "play wail Car/Siren"}))
        << "stops and ends are not starts; a cleared listener hears nothing";
    EXPECT_EQ(AudioSystem::Events().back().cause, "Car/Siren") << "recorded all the same";
}

// A scene file's source: routed to its mixer group, playing each time its
// object shows; a group the mixer lacks is logged and the source plays
// straight out.
TEST_F(AudioTest, AFileSourcePlaysOnItsGroupEachTimeItsObjectShows) {
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Audio");
    std::filesystem::create_directories(dir.Path() / "Prefabs");
    const auto wav = ::AudioTest::Wav(22050);
    std::ofstream(dir.Path() / "Audio" / "Beep.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    std::ofstream(dir.Path() / "Audio" / "Mix.json") << ::AudioTest::MIXER_JSON;
    // Both children start inactive, so they are built without playing and can be shown one at a
    // time below.
    std::ofstream(dir.Path() / "Prefabs" / "Alarm.json") << R"({
      "name": "Alarm",
      "children": [
        {"name": "Speaker", "active": false, "components": [{"type": "Engine.AudioSource", "fields": {
          "m_clip": "Audio/Beep", "m_volume": 0.5, "m_loop": true, "m_playOnAwake": true,
          "m_outputAudioMixerGroup": {"mixer": "Audio/Mix", "group": "SFX"}}}]},
        {"name": "Loose", "active": false, "components": [{"type": "Engine.AudioSource", "fields": {
          "m_clip": "Audio/Beep", "m_volume": 0.5, "m_playOnAwake": true,
          "m_outputAudioMixerGroup": {"mixer": "Audio/Mix", "group": "Nope"}}}]}
      ]})";
    Platform::Resources::SetRoot(dir.Path());
    // The template names its components by type, so the type has to be registered before
    // Instantiate builds them.
    Engine::RegisterAudioTypes();
    Platform::LogCapture log;
    Engine::GameObject* alarm = Engine::Templates::Instantiate("Prefabs/Alarm");
    ASSERT_NE(alarm, nullptr);
    EXPECT_TRUE(log.Contains("no group 'Nope' in mixer 'Audio/Mix'"));
    EXPECT_TRUE(AudioSystem::Events().empty()) << "hidden objects play nothing";
    Engine::GameObject& speaker = alarm->transform().Find("Speaker")->gameObject();
    auto* source = speaker.GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);

    // Activation itself starts the clip because m_playOnAwake is set, and the recorded cause says
    // "shown" with the object's path.
    speaker.SetActive(true);
    ASSERT_EQ(AudioSystem::Events().size(), 1u);
    const AudioSystem::Event& shown = AudioSystem::Events()[0];
    EXPECT_EQ(shown.kind, Kind::Play);
    EXPECT_EQ(shown.clip, "Beep");
    EXPECT_EQ(shown.cause, "shown Alarm/Speaker");
    EXPECT_TRUE(shown.loop);
    EXPECT_FLOAT_EQ(shown.gain, 0.5f);
    // Load has to give the mixer the source is already routed to; with a separate copy the
    // snapshot would not reach the source's gain.
    const auto mixer = AudioMixer::Load("Audio/Mix");
    mixer->FindSnapshot("Music")->TransitionTo(0);
    EXPECT_EQ(source->EffectiveGain(), 0.0f) << "the sound-effect group is silenced";
    speaker.SetActive(false);
    speaker.SetActive(true);
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Stop, Kind::Play}));

    Engine::GameObject& loose = alarm->transform().Find("Loose")->gameObject();
    loose.SetActive(true);
    EXPECT_EQ(loose.GetComponent<AudioSource>()->outputAudioMixerGroup(), nullptr);
    // With no group its gain is its own volume, 0.5, although the mixer has SFX silenced at this
    // point.
    EXPECT_FLOAT_EQ(AudioSystem::Events().back().gain, 0.5f);
}

// ---- the sound device (SDL_AUDIODRIVER=dummy in tests)

TEST_F(AudioTest, DevicePlaysTheSameVoicesAndTheGameRunsOnWithout) {
    if (!AudioSystem::OpenDevice()) GTEST_SKIP() << "no audio driver on this machine";
    EXPECT_TRUE(AudioSystem::DeviceOpen());
    AudioSource* source = Source();
    source->SetClip(AudioClip::FromWav("tone", ::AudioTest::Wav(22050)));
    source->Play();
    source->PlayOneShot(AudioClip::CreateSeconds("code-made", 0.1));  // nothing to hear, no harm
    // The one-shot has a length but was given no sample data, so it takes no device voice; the WAV
    // clip takes one.
    EXPECT_EQ(AudioSystem::DeviceVoiceCount(), 1);
    host.RunFrames(3);
    EXPECT_TRUE(source->isPlaying());
    source->SetVolume(0.25f);
    host.Step();
    // Changing the volume in mid-clip leaves the timing alone: 3 + 1 + 6 frames make up the clip's
    // full second.
    EXPECT_EQ(FramesUntilSilent(*source), 6);
    EXPECT_EQ(AudioSystem::DeviceVoiceCount(), 0)
        << "ended on the audio clock, halted on the device";
    AudioSystem::CloseDevice();
    EXPECT_FALSE(AudioSystem::DeviceOpen());
    source->Play();
    EXPECT_TRUE(source->isPlaying()) << "silent, and still timed";
}

}  // namespace
