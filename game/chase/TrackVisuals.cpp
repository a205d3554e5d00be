/*
 * Switches one object on or off from three sources that all end in SetShown: the settings at
 * creation, the skip event and the debug event. No source has priority, so the last call wins: the
 * debug switch can bring the line back after a skip.
 */
#include "game/chase/TrackVisuals.h"

#include "core/Zembra.h"
#include "game/flow/GameDebugEvents.h"
#include "game/flow/GameplayEvents.h"
#include "platform/engine/ComponentRegistry.h"
#include "settings/GameSettings.h"

void TrackVisuals::RegisterType() {
    Engine::ComponentRegistry::Register<TrackVisuals>(TYPE_NAME).Field(
        "m_trackVisual", &TrackVisuals::m_trackVisual);
}

void TrackVisuals::OnCreate() {
    // A null at either level of the settings counts as no auto-drive and leaves the object as it
    // is.
    const auto settings = Zembra::GetGameSettings();
    if (settings && settings->gameplaySettings && settings->gameplaySettings->skipDrivingGame)
        SetShown(false);
    GameplayEvents::StartedSkipDrivingMinigameEvent.Subscribe(
        this, &TrackVisuals::StartedSkipDrivingMinigame);
    GameDebugEvents::SplineVisualChangedEvent.Subscribe(this, &TrackVisuals::SplineVisualChanged);
}

void TrackVisuals::OnDestroy() {
    GameplayEvents::StartedSkipDrivingMinigameEvent.Unsubscribe(
        this, &TrackVisuals::StartedSkipDrivingMinigame);
    GameDebugEvents::SplineVisualChangedEvent.Unsubscribe(this, &TrackVisuals::SplineVisualChanged);
}

void TrackVisuals::StartedSkipDrivingMinigame() {
    SetShown(false);
}

void TrackVisuals::SplineVisualChanged(bool enabled) {
    SetShown(enabled);
}

void TrackVisuals::SetShown(bool shown) {
    // Without an object the request is dropped, not stored for one set later.
    if (Engine::GameObject* visual = m_trackVisual.Get()) visual->SetActive(shown);
}
