/*
 * Empties the static event hub, whose subscriber lists otherwise last until each subscriber
 * removes itself.
 */
#include "game/flow/GameplayEvents.h"

// The list is kept by hand: an event added to the hub needs its own line here, or its subscribers
// survive. Singletons that subscribed in Init hear nothing more until they subscribe again.
void GameplayEvents::Reset() {
    TaserFiredEvent.Clear();
    AcceleratorIsDownEvent.Clear();
    StartedSkipDrivingMinigameEvent.Clear();
    FinishedSkipDrivingMinigameEvent.Clear();
    PlayerCrashedEvent.Clear();
    RestartingDrivingMinigameEvent.Clear();
    UseDrivingMinigameCameraEvent.Clear();
    RestartedDrivingMinigameEvent.Clear();
    DecisionInputEvent.Clear();
    StageNumberUpdatedEvent.Clear();
    TimelineFinishedPlayingEvent.Clear();
    KeldorCopSceneLoadingEvent.Clear();
    KeldorCopSceneLoadedEvent.Clear();
    TaserActivatedEvent.Clear();
    CarUpgraded.Clear();
    CharacterSelectConfirmed.Clear();
    OfficerSelected.Clear();
    ContinueKLDEvent.Clear();
    PlayerReachedEndOfLevelEvent.Clear();
    SkinToneChangedEvent.Clear();
    TaserHitTargetEvent.Clear();
    ContinueStoryEvent.Clear();
    LevelComplete.Clear();
    StageComplete.Clear();
    GameOver.Clear();
    RestartedGame.Clear();
    GameStarted.Clear();
    LevelGeneratedEvent.Clear();
}
