#pragma once

#include "core/Events/HubEvent.h"
#include "game/flow/CarUpgradeCategory.h"
#include "game/flow/OfficerKind.h"
#include "game/flow/StagePass.h"

#include <string>

// The game's static event hub: its components tell each other what happened
// through it (the chase, the police scene, officer selection and the flow).
// Each event is raised on the main thread by its Send method and reaches
// every current subscriber, in subscription order; a subscriber that throws
// ends the raise and the exception reaches the sender. Scene components
// subscribe when created and unsubscribe when destroyed; the game's
// singletons subscribe in their Init and never unsubscribe.
class GameplayEvents {
public:
    using BasicDelegate = ZBCore::Events::HubEvent<>;
    using BoolDelegate = ZBCore::Events::HubEvent<bool>;
    using StagePassStateDelegate = ZBCore::Events::HubEvent<StagePass::StagePassStates>;
    using OfficerSelectedDelegate = ZBCore::Events::HubEvent<OfficerKind::OfficerType, bool>;
    using IntDelegate = ZBCore::Events::HubEvent<int>;
    using StringDelegate = ZBCore::Events::HubEvent<const std::string&>;
    using FloatDelegate = ZBCore::Events::HubEvent<float>;
    using LongDelegate = ZBCore::Events::HubEvent<long long>;
    using CarUpgradedAction =
        ZBCore::Events::HubEvent<CarUpgradeCategory::UpgradeCategory, const std::string&>;

    // The taser panel's shoot button.
    static inline BasicDelegate TaserFiredEvent;
    // The accelerate button: true when pressed, false when released.
    static inline BoolDelegate AcceleratorIsDownEvent;
    static inline BasicDelegate StartedSkipDrivingMinigameEvent;
    static inline BasicDelegate FinishedSkipDrivingMinigameEvent;  // nothing raises it
    static inline BasicDelegate PlayerCrashedEvent;
    // After the crash interstitial, before the chase reloads.
    static inline BasicDelegate RestartingDrivingMinigameEvent;
    // Once the crashed chase is reloaded, just before RestartedDrivingMinigameEvent:
    // the chase's cameras go back to the driving camera, so that event's
    // subscribers find it in use.
    static inline BasicDelegate UseDrivingMinigameCameraEvent;
    // Once the crashed chase is reloaded.
    static inline BasicDelegate RestartedDrivingMinigameEvent;
    static inline StagePassStateDelegate DecisionInputEvent;
    static inline StagePassStateDelegate StageNumberUpdatedEvent;
    static inline BasicDelegate TimelineFinishedPlayingEvent;
    // The start of every police-scene load, before the scene is asked for.
    static inline BasicDelegate KeldorCopSceneLoadingEvent;
    // The completion of every police-scene load.
    static inline BasicDelegate KeldorCopSceneLoadedEvent;
    static inline BasicDelegate TaserActivatedEvent;
    static inline CarUpgradedAction CarUpgraded;
    static inline OfficerSelectedDelegate CharacterSelectConfirmed;
    static inline OfficerSelectedDelegate OfficerSelected;
    static inline BasicDelegate ContinueKLDEvent;
    static inline BasicDelegate PlayerReachedEndOfLevelEvent;
    static inline BasicDelegate SkinToneChangedEvent;
    static inline BasicDelegate TaserHitTargetEvent;
    static inline BasicDelegate ContinueStoryEvent;
    // The end of the chase (not of the level).
    static inline BasicDelegate LevelComplete;
    static inline BasicDelegate StageComplete;  // nothing raises it
    static inline BasicDelegate GameOver;       // nothing raises it
    static inline BasicDelegate RestartedGame;  // nothing raises it
    // A level run starts (a new play was counted and the game screen is up).
    static inline BasicDelegate GameStarted;
    // A chase scene has loaded (after the level manager's own load callback).
    static inline BasicDelegate LevelGeneratedEvent;

    static void SendTaserFiredEvent() { TaserFiredEvent.Raise(); }
    static void SendAcceleratorIsDownEvent(bool isDown) { AcceleratorIsDownEvent.Raise(isDown); }
    static void SendStartedSkipDrivingMinigameEvent() { StartedSkipDrivingMinigameEvent.Raise(); }
    static void SendFinishedSkipDrivingMinigameEvent() { FinishedSkipDrivingMinigameEvent.Raise(); }
    static void SendPlayerCrashedEvent() { PlayerCrashedEvent.Raise(); }
    static void SendRestartingDrivingMinigameEvent() { RestartingDrivingMinigameEvent.Raise(); }
    static void SendUseDrivingMinigameCameraEvent() { UseDrivingMinigameCameraEvent.Raise(); }
    static void SendRestartedDrivingMinigameEvent() { RestartedDrivingMinigameEvent.Raise(); }
    static void SendDecisionInputEvent(StagePass::StagePassStates state) {
        DecisionInputEvent.Raise(state);
    }
    static void SendStageNumberUpdatedEvent(StagePass::StagePassStates state) {
        StageNumberUpdatedEvent.Raise(state);
    }
    static void SendTimelineFinishedPlayingEvent() { TimelineFinishedPlayingEvent.Raise(); }
    static void SendKeldorCopSceneLoadingEvent() { KeldorCopSceneLoadingEvent.Raise(); }
    static void SendKeldorCopSceneLoadedEvent() { KeldorCopSceneLoadedEvent.Raise(); }
    static void SendTaserActivatedEvent() { TaserActivatedEvent.Raise(); }
    static void SendCarUpgradedEvent(CarUpgradeCategory::UpgradeCategory upgradeCategory,
                                     const std::string& clientId) {
        CarUpgraded.Raise(upgradeCategory, clientId);
    }
    static void SendCharacterSelectConfirmed(OfficerKind::OfficerType type, bool active) {
        CharacterSelectConfirmed.Raise(type, active);
    }
    static void SendOfficerSelected(OfficerKind::OfficerType type, bool active) {
        OfficerSelected.Raise(type, active);
    }
    static void SendContinueKLDEvent() { ContinueKLDEvent.Raise(); }
    static void SendPlayerReachedEndOfLevelEvent() { PlayerReachedEndOfLevelEvent.Raise(); }
    static void SendSkinToneChangedEvent() { SkinToneChangedEvent.Raise(); }
    static void SendTaserHitTargetEvent() { TaserHitTargetEvent.Raise(); }
    static void SendContinueStoryEvent() { ContinueStoryEvent.Raise(); }
    static void SendLevelCompleteEvent() { LevelComplete.Raise(); }
    static void SendStageCompleteEvent() { StageComplete.Raise(); }
    static void SendGameOverEvent() { GameOver.Raise(); }
    static void SendRestartGameEvent() { RestartedGame.Raise(); }
    static void SendGameStartedEvent() { GameStarted.Raise(); }
    static void SendLevelGeneratedEvent() { LevelGeneratedEvent.Raise(); }

    // Drops every subscriber (tests).
    static void Reset();
};
