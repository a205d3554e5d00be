/*
 * Turns game events into play and stop calls on one audio source. On creation the component checks
 * its two name lists and subscribes to the events they mention; the handlers lead to Hear, which
 * decides between stopping, playing and doing nothing. The accelerator and money events carry a
 * value, so their handlers filter it first. Destruction removes the subscriptions under the same
 * keys.
 */
#include "game/audio/GameEventSound.h"

#include "core/Zembra.h"
#include "game/flow/GameplayEvents.h"
#include "gameplay/economy/SimpleBank.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"

#include <algorithm>
#include <array>

namespace {

using ZBCore::Events::SubscriberId;

// Used only to warn about unknown names. A new event needs an entry here and a subscription in
// OnCreate; the six plain ones get theirs from PlainEvents, whose strings must match these.
constexpr std::array<std::string_view, 8> EVENTS{
    "AcceleratorDown",         "PlayerCrashed", "StartedSkipDrivingMinigame",
    "PlayerReachedEndOfLevel", "LevelComplete", "TaserFired",
    "TaserHitTarget",          "MoneyAdded"};

// One subscription per plain event, told apart by its index.
struct Plain {
    ZBCore::Events::HubEvent<>* hub;
    std::string_view name;
};
std::array<Plain, 6> PlainEvents() {
    return {{{&GameplayEvents::PlayerCrashedEvent, "PlayerCrashed"},
             {&GameplayEvents::StartedSkipDrivingMinigameEvent, "StartedSkipDrivingMinigame"},
             {&GameplayEvents::PlayerReachedEndOfLevelEvent, "PlayerReachedEndOfLevel"},
             {&GameplayEvents::LevelComplete, "LevelComplete"},
             {&GameplayEvents::TaserFiredEvent, "TaserFired"},
             {&GameplayEvents::TaserHitTargetEvent, "TaserHitTarget"}}};
}

// These tags share the component's keys with the plain indices 0 to 5, so they must stay clear of
// that range.
constexpr std::uintptr_t ACCELERATOR_TAG = 100;
constexpr std::uintptr_t MONEY_TAG = 101;

bool Names(const std::vector<std::string>& names, std::string_view event) {
    return std::find(names.begin(), names.end(), event) != names.end();
}

}  // namespace

void GameEventSound::RegisterType() {
    Engine::ComponentRegistry::Register<GameEventSound>(TYPE_NAME)
        .Field("m_audioSource", &GameEventSound::m_audioSource)
        .Field("m_playOn", &GameEventSound::m_playOn)
        .Field("m_stopOn", &GameEventSound::m_stopOn)
        .Field("m_keepPlaying", &GameEventSound::m_keepPlaying);
}

void GameEventSound::OnCreate() {
    if (!m_audioSource) m_audioSource = GetComponent<Engine::AudioSource>();
    for (const auto* names : {&m_playOn, &m_stopOn})
        for (const std::string& name : *names)
            if (std::find(EVENTS.begin(), EVENTS.end(), name) == EVENTS.end())
                Platform::Log::Warning("game", "GameEventSound on '{}': no event '{}'",
                                       Engine::AudioSystem::ObjectPath(gameObject()), name);
    // Only the hubs of the events it names.
    const auto plain = PlainEvents();
    // The captured name is a view of a string literal, so it stays valid after the local array is
    // gone.
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const std::string_view name = plain[i].name;
        if (Named(name))
            plain[i].hub->Subscribe(SubscriberId::Key(this, i), [this, name] { Hear(name); });
    }
    if (Named("AcceleratorDown"))
        GameplayEvents::AcceleratorIsDownEvent.Subscribe(SubscriberId::Key(this, ACCELERATOR_TAG),
                                                         [this](bool down) {
                                                             // The event also comes with false, which makes no
                                                             // sound and stops none.
                                                             if (down) Hear("AcceleratorDown");
                                                         });
    if (Named("MoneyAdded")) {
        // The balance as it stands, so only a rise from here on counts.
        if (ZBGameplay::SimpleBank::Exist())
            m_lastMoney = ZBGameplay::SimpleBank::Instance()->Money();
        else
            m_lastMoney = Zembra::GetLong(ZBGameplay::SimpleBank::KEY_MONEY, 0);
        ZBGameplay::SimpleBank::MoneyValueChanged.Subscribe(
            SubscriberId::Key(this, MONEY_TAG),
            [this](std::int64_t money) { MoneyValueChanged(money); });
    }
}

bool GameEventSound::Named(std::string_view event) const {
    return Names(m_playOn, event) || Names(m_stopOn, event);
}

void GameEventSound::OnDestroy() {
    const auto plain = PlainEvents();
    // Removes each key without asking Named, so a change to the public name lists after OnCreate
    // leaves no handler behind.
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i].hub->Unsubscribe(SubscriberId::Key(this, i));
    GameplayEvents::AcceleratorIsDownEvent.Unsubscribe(SubscriberId::Key(this, ACCELERATOR_TAG));
    ZBGameplay::SimpleBank::MoneyValueChanged.Unsubscribe(SubscriberId::Key(this, MONEY_TAG));
}

void GameEventSound::MoneyValueChanged(std::int64_t money) {
    // With 100 stored, 150 counts as a rise; 120 after that does not, but it is stored, so a
    // following 130 does. Without a stored balance nothing counts.
    const bool rose = m_lastMoney && money > *m_lastMoney;
    m_lastMoney = money;
    if (rose) Hear("MoneyAdded");
}

void GameEventSound::Hear(std::string_view event) {
    Engine::AudioSource* source = m_audioSource.Get();
    // A disabled component ignores stop events too, so a sound already started is not stopped
    // through here.
    if (!source || !isActiveAndEnabled()) return;
    if (Names(m_stopOn, event)) source->Stop();
    if (!Names(m_playOn, event)) return;
    if (m_keepPlaying && source->isPlaying()) return;
    // Checked after Stop, so a stop event still reaches a source that is disabled.
    if (!source->isActiveAndEnabled()) return;
    // A named local, so it is still alive when Play runs; a temporary would be gone before that.
    const Engine::AudioSystem::StartedBy by(std::string(event) + " " +
                                            Engine::AudioSystem::ObjectPath(gameObject()));
    source->Play();
}
