/*
 * Tracks a running score for one placement, with its best kept in preferences and its session best
 * in a map. AddScore and SetScore touch the running score alone. UpdateScores turns it into bests,
 * so it has to run before ChangePlacement, which drops the running score.
 */
#include "gameplay/economy/ScoreManager.h"

#include "gameplay/economy/SaturatingMath.h"
#include "platform/device/Prefs.h"

namespace ZBGameplay {

void ScoreManager::Init() {
    LoadPlacement();
}

std::string ScoreManager::StoreKey(const std::string& placement) {
    return BEST_SCORE + placement;
}

void ScoreManager::LoadPlacement() {
    m_score = 0;
    const auto session = m_sessionScoreSave.find(m_scorePlacement);
    m_bestSessionScore = session != m_sessionScoreSave.end() ? session->second : 0;
    m_bestScore = Platform::Prefs::GetInt(StoreKey(m_scorePlacement), 0);
}

void ScoreManager::ChangePlacement(const std::string& newPlacement) {
    // Without this return, choosing the current placement again would reset the running score.
    if (newPlacement == m_scorePlacement) return;
    m_scorePlacement = newPlacement;
    // Loaded before the event, so subscribers read the new placement's scores.
    LoadPlacement();
    SendPlacementChanged();
}

void ScoreManager::AddScore(std::int32_t addScore) {
    m_score = SaturatingMath::Add(m_score, addScore);
    SendScoreChanged(m_score);
}

void ScoreManager::SetScore(std::int32_t newScore) {
    if (newScore == m_score) return;
    m_score = newScore;
    SendScoreChanged(m_score);
}

void ScoreManager::UpdateScores() {
    // The two bests are compared separately: with a stored best of 100 and a session best of 40, a
    // score of 70 raises only the session best. A tie writes nothing.
    if (m_score > m_bestScore) {
        m_bestScore = m_score;
        Platform::Prefs::SetInt(StoreKey(m_scorePlacement), m_bestScore);
    }
    if (m_score > m_bestSessionScore) {
        m_bestSessionScore = m_score;
        m_sessionScoreSave[m_scorePlacement] = m_bestSessionScore;
    }
    m_score = 0;
}

std::int32_t ScoreManager::GetBestScore(const std::optional<std::string>& placement) const {
    if (!placement || *placement == m_scorePlacement) return m_bestScore;
    return Platform::Prefs::GetInt(StoreKey(*placement), 0);
}

}  // namespace ZBGameplay
