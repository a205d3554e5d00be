#pragma once

#include "core/Events/HubEvent.h"
#include "gameplay/flow/ILevelData.h"
#include "gameplay/rewards/ProgressRewardBinding.h"
#include "settings/GameSettings.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Engine {
class Component;
}

namespace ZBGameplay {

// The game's collect / double / triple reward buttons, as the toolkit's pop-ups
// drive them. On any press the buttons call onButtonClicked(type) first; then
// collect calls onVideoSuccess(COLLECT, 1) at once, and double or triple show a
// rewarded video and, when it succeeds, call onVideoSuccess(type, mult) with
// mult the type's value (2 or 3), or onAdFailed (when given) when it does not.
class IVideoEarningsButtons {
public:
    enum ButtonTypePressed : int { COLLECT = 1, DOUBLE = 2, TRIPLE = 3 };
    using ButtonClicked = std::function<void(ButtonTypePressed type)>;
    using VideoSuccess = std::function<void(ButtonTypePressed type, int mult)>;
    using Settings = ZBGameSettings::GameSettings::VideoRewardButtonSettings;

    virtual ~IVideoEarningsButtons() = default;

    // `claimDelayOverrideSeconds` above 0 reveals collect after that many
    // seconds; otherwise the settings' own delay applies.
    virtual void Config(std::int64_t amount, std::shared_ptr<const Settings> settings,
                        ButtonClicked onButtonClicked, VideoSuccess onVideoSuccess,
                        bool forceTriple, std::function<void()> onAdFailed,
                        float claimDelayOverrideSeconds) = 0;
};

// Where the game, which sits above the toolkit, plugs in what the toolkit
// uses of it but cannot name. The game fills the entries in its registration
// function (RegisterGameTypes) before the opening scene loads; tests put
// stand-ins in their place. An empty entry means the game offers nothing
// there, and the toolkit goes on without it (each user says how).
//
// Later toolkit parts add their entries here. Main thread only.
struct GameBinding {
    // The game's "a level run starts" event (GameplayEvents.GameStarted).
    // Unset: the upgrade buttons hear no game start.
    ZBCore::Events::HubEvent<>* gameStarted = nullptr;

    // The game's "the level's scene is built" event
    // (GameplayEvents.LevelGeneratedEvent). Unset: the loading covers
    // (FakeSplashScreen) hear nothing and hold the loading screen.
    ZBCore::Events::HubEvent<>* levelGenerated = nullptr;

    // The game's reward-button component seen as the toolkit's buttons; null
    // when the component is not one. Unset: no component is, and the pop-ups
    // that carry buttons fall back to their plain continue button.
    std::function<IVideoEarningsButtons*(Engine::Component& component)> asVideoEarningsButtons;

    // The game's progress-reward manager, as the progress-reward pop-up uses it.
    ProgressRewardBinding progressReward;

    // Makes the game's level source behind the level order manager (its
    // backend level list). Unset: the manager finds no levels.
    std::function<std::unique_ptr<ILevelData>()> makeLevelData;

    // The table the toolkit reads.
    static GameBinding& Get();
    // Empties every entry (tests).
    static void Reset();

    // Conveniences over the entries.
    static IVideoEarningsButtons* VideoEarningsButtons(Engine::Component* component);
};

}  // namespace ZBGameplay
