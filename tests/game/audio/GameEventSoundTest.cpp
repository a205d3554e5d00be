// The game's event sounds: which events start and stop them, a loop started
// once however often its event comes, coins only for a rising balance, and
// what the sound log is told started them.

#include "game/flow/GameFlowTestSupport.h"

#include "game/audio/GameEventSound.h"
#include "game/flow/GameplayEvents.h"
#include "gameplay/economy/SimpleBank.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/device/Log.h"

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Kind = Engine::AudioSystem::Event::Kind;

// What a player's doing raises, by a short name.
const std::map<std::string, std::function<void()>>& Doings() {
    // The map is built once, on the first call. The two bank entries ask for the bank only when
    // they are run, so building the map doesn't touch it.
    static const std::map<std::string, std::function<void()>> doings{
        {"press", [] { GameplayEvents::SendAcceleratorIsDownEvent(true); }},
        {"release", [] { GameplayEvents::SendAcceleratorIsDownEvent(false); }},
        {"crash", [] { GameplayEvents::SendPlayerCrashedEvent(); }},
        {"skip", [] { GameplayEvents::SendStartedSkipDrivingMinigameEvent(); }},
        {"fire", [] { GameplayEvents::SendTaserFiredEvent(); }},
        {"end", [] { GameplayEvents::SendLevelCompleteEvent(); }},
        {"earn", [] { ZBGameplay::SimpleBank::Instance()->AddMoney(10); }},
        {"spend", [] { ZBGameplay::SimpleBank::Instance()->Purchase(5); }},
    };
    return doings;
}

// Two sets of names meet here: playOn and stopOn hold the event names given to the component, such
// as "AcceleratorDown", while doings holds keys of the map above, such as "press".
struct SoundCase {
    const char* name;
    std::vector<std::string> playOn;
    std::vector<std::string> stopOn;
    // Sets both the source's loop flag and the component's m_keepPlaying, so a case is either a
    // kept loop or a sound that restarts.
    bool keepPlaying;
    std::vector<std::string> doings;
    std::vector<std::string> heard;  // the source's starts and stops: "play", "stop"
};
// GoogleTest finds this by its name and parameter types, and prints the case's name when a test
// fails.
void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << c.name;
}

class GameEventSoundFixture : public GameFlowTest::GameFlowFixture {
protected:
    // A sound under an object held hidden until its fields are set, so that it
    // is created with them, as a scene file makes it.
    GameEventSound* Make(Engine::GameObject* holder, const char* name, const char* clip,
                         bool loop) {
        holder->SetActive(false);
        Engine::GameObject* object = Engine::GameObject::Create(name);
        // Parented before it gets its components, so these are added to an object already hidden
        // by its holder.
        object->transform().SetParent(&holder->transform());
        auto* source = object->AddComponent<Engine::AudioSource>();
        source->SetClip(Engine::AudioClip::CreateSeconds(clip, 2.0));
        source->SetLoop(loop);
        // The caller still has to set the event names and then activate the holder, in that order.
        return object->AddComponent<GameEventSound>();
    }
};

class GameEventSoundTest : public GameEventSoundFixture,
                           public ::testing::WithParamInterface<SoundCase> {};

TEST_P(GameEventSoundTest, ItsEventsStartAndStopItsSource) {
    const SoundCase& c = GetParam();
    ZBGameplay::SimpleBank::Instance();  // a bank as the game has one
    Engine::GameObject* holder = Engine::GameObject::Create("Holder");
    GameEventSound* sound = Make(holder, "Sound", "clip", c.keepPlaying);
    sound->m_playOn = c.playOn;
    sound->m_stopOn = c.stopOn;
    sound->m_keepPlaying = c.keepPlaying;
    holder->SetActive(true);
    // Emptied after the activation, so that the log holds only what the doings cause.
    Engine::AudioSystem::ClearEvents();
    for (const std::string& doing : c.doings) {
        // A name missing from the map makes at() throw, so a mistyped doing fails the test instead
        // of being passed over.
        Doings().at(doing)();
        host.Step();
    }
    std::vector<std::string> heard;
    for (const auto& e : Engine::AudioSystem::Events()) {
        if (e.source != "Sound" || (e.kind != Kind::Play && e.kind != Kind::Stop)) continue;
        heard.push_back(Engine::AudioSystem::ToString(e.kind));
        if (e.kind == Kind::Play) {
            // A cause reads as event, space, path. The text from the first space on is compared,
            // so "TaserFired Holder/Sound" gives " Holder/Sound", whichever event started it.
            EXPECT_EQ(e.cause.substr(e.cause.find(' ')), " Holder/Sound");
        }
    }
    // The whole list is compared, so an extra start, a missing stop or a wrong order fails alike.
    EXPECT_EQ(heard, c.heard);
}

// A second "fire" during the first sound gives a stop and a new play. In the loop case the second
// press adds nothing, the crash stops the loop, the third press starts it and the skip stops it.
// With coins, the two spends add nothing and the second earn restarts the sound.
INSTANTIATE_TEST_SUITE_P(
    Events, GameEventSoundTest,
    ::testing::Values(SoundCase{"EachOfItsEventsRestartsIt",
                                {"TaserFired"},
                                {},
                                false,
                                {"fire", "fire"},
                                {"play", "stop", "play"}},
                      SoundCase{"ALoopStartsOnceAndStopsOnItsStopEvents",
                                {"AcceleratorDown"},
                                {"PlayerCrashed", "StartedSkipDrivingMinigame"},
                                true,
                                {"press", "release", "press", "crash", "press", "skip"},
                                {"play", "stop", "play", "stop"}},
                      SoundCase{"OtherEventsAndTheReleaseDoNothing",
                                {"AcceleratorDown"},
                                {},
                                false,
                                {"release", "end", "fire", "crash"},
                                {}},
                      SoundCase{"CoinsOnlyForARisingBalance",
                                {"MoneyAdded"},
                                {},
                                false,
                                {"spend", "earn", "spend", "earn"},
                                {"play", "stop", "play"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameEventSoundFixture, ItsEventNamesTheSoundAndAnUnknownNameIsLogged) {
    // Opened before the object is activated, because the unknown name is reported during the
    // activation.
    Platform::LogCapture log;
    Engine::GameObject* taser = Engine::GameObject::Create("Taser");
    GameEventSound* sound = Make(taser, "Zap", "zap", false);
    // One known and one unknown name: the unknown one must not keep the known one from working.
    sound->m_playOn = {"TaserFired", "TaserMissed"};
    taser->SetActive(true);
    EXPECT_TRUE(log.Contains("GameEventSound on 'Taser/Zap': no event 'TaserMissed'"));
    GameplayEvents::SendTaserFiredEvent();
    ASSERT_FALSE(Engine::AudioSystem::Events().empty());
    EXPECT_EQ(Engine::AudioSystem::Events().back().cause, "TaserFired Taser/Zap");
    sound->SetEnabled(false);
    // Counted after the switching off, so that anything this may log itself is not taken for a
    // reaction to the event.
    const auto before = Engine::AudioSystem::Events().size();
    GameplayEvents::SendTaserFiredEvent();
    EXPECT_EQ(Engine::AudioSystem::Events().size(), before) << "switched off, it plays nothing";
}

}  // namespace
