#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class AudioSource;
}

// Gives one of the game's events a sound: plays an audio source (its own
// object's when m_audioSource is not set) when an event named in m_playOn is
// raised, and stops it on one named in m_stopOn (a stop is heard before a
// play of the same event). With m_keepPlaying a play while it plays lets it
// go on, so a loop starts once however often its event comes.
//
//   {"type": "GameEventSound", "fields": {"m_playOn": ["PlayerCrashed"]}}
//
// Events: AcceleratorDown (the accelerate button pressed),
// PlayerCrashed, StartedSkipDrivingMinigame, PlayerReachedEndOfLevel,
// LevelComplete, TaserFired, TaserHitTarget, MoneyAdded (the bank's balance
// went up). A name it does not know is logged when it is created.
//
// Life cycle, as Engine::Component: it hears the events it names from its
// creation to its destruction, and plays only while enabled. What it starts
// is started by "<event> <object path>".
class GameEventSound final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "GameEventSound";
    static void RegisterType();

    void OnCreate() override;
    void OnDestroy() override;

    // What an event does to the sound (the hub's handlers call it).
    void Hear(std::string_view event);

    Engine::Ref<Engine::AudioSource> m_audioSource;
    std::vector<std::string> m_playOn;
    std::vector<std::string> m_stopOn;
    bool m_keepPlaying = false;

private:
    bool Named(std::string_view event) const;
    void MoneyValueChanged(std::int64_t money);

    std::optional<std::int64_t> m_lastMoney;
};
