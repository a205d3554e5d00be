/*
 * Turns the trigger's place into a distance along the current chase track, at the first frame and
 * again on each update. The search result is kept together with the spline, view and position it
 * was made for, and is reused while all three still hold.
 */
#include "game/chase/EndOfLevelTrigger.h"

#include "game/chase/ChaseLevel.h"
#include "game/flow/GameManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"

void EndOfLevelTrigger::RegisterType() {
    Engine::ComponentRegistry::Register<EndOfLevelTrigger>(TYPE_NAME);
}

void EndOfLevelTrigger::OnFirstFrame() {
    Measure();
}

void EndOfLevelTrigger::OnUpdate() {
    Measure();
}

void EndOfLevelTrigger::Measure() {
    // Without a game manager, a level or a track, the last measured values stay as they were.
    if (!GameManager::Exist()) return;
    const ChaseLevel* level = GameManager::Instance()->CurrentChaseLevel();
    ZBGameplay::Spline* spline = level ? level->TrackSpline() : nullptr;
    if (!spline) return;
    const Engine::Vector3 position = transform().position();
    // The nearest-point search is the costly part and its answer changes
    // only when the trigger or the track does.
    const bool moved = m_searchedSpline.Get() != spline || !m_searchedView ||
                       !m_searchedView->Matches(*spline) || position != m_searchedPosition;
    if (moved) {
        m_searchedView.emplace(ZBGameplay::SplineArcLength::Of(*spline));
        m_searchedSpline = spline;
        m_searchedPosition = position;
        m_searchedTF = m_searchedView->NearestTF(position, m_trackPoint);
        ++m_searches;
    }
    // A TF of 0.75 on a track of length 400 gives 300.
    m_trackLength = m_searchedTF * m_searchedView->Length();
}
