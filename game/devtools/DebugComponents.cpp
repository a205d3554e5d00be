/*
 * Two per-frame debug helpers. One fails the running police scene from the keyboard, the other
 * writes its object's place along the chase track into its own fields, and each does nothing while
 * the root or track it needs is absent.
 */
#include "game/devtools/DebugComponents.h"

#include "game/chase/CurrentChase.h"
#include "game/police/LevelRoot.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/input/Input.h"

void DebugGameplayResetter::OnUpdate() {
    if (!Engine::Input::GetKeyDown(Engine::KeyCode::Space)) return;
    if (LevelRoot* root = LevelRoot::Instance()) root->FailLevel();
}

void DebugSplinePosition::RegisterType() {
    Engine::ComponentRegistry::Register<DebugSplinePosition>(TYPE_NAME)
        .Field("m_splineTF", &DebugSplinePosition::m_splineTF)
        .Field("m_trackPos", &DebugSplinePosition::m_trackPos);
}

void DebugSplinePosition::OnUpdate() {
    ChaseLevel* chase = CurrentChaseLevel();
    const ZBGameplay::Spline* spline = chase ? chase->TrackSpline() : nullptr;
    if (!spline) return;
    spline->FindClosestPoint(transform().position(), m_splineTF);
    // The parameter acts as a fraction of the whole length: 0.25 on a track 400 long gives 100.
    m_trackPos = spline->GetLengthApproximately(0.0f, 1.0f) * m_splineTF;
}
