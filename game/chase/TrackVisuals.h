#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

// The visible line along the chase's track: hidden in auto-drive (the
// settings skip the chase) and after a helicopter skip, and shown or hidden
// by the debug switch for the spline display.
//
// Life cycle, as Engine::Component, and:
//   OnCreate   hides the line under auto-drive; subscribes to
//              StartedSkipDrivingMinigameEvent and SplineVisualChangedEvent;
//   OnDestroy  unsubscribes.
class TrackVisuals final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "TrackVisuals";
    static void RegisterType();

    void OnCreate() override;
    void OnDestroy() override;

    Engine::GameObject* trackVisual() const { return m_trackVisual.Get(); }
    void SetTrackVisual(Engine::GameObject* visual) { m_trackVisual = visual; }

private:
    void StartedSkipDrivingMinigame();
    void SplineVisualChanged(bool enabled);
    void SetShown(bool shown);

    Engine::Ref<Engine::GameObject> m_trackVisual;
};
