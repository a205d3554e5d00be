#pragma once

#include "core/Events/HubEvent.h"
#include "core/Utils/MonoSingleton.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace ZBGameplay {

// The current score, the best score of each placement (a named score table:
// a mode, a level set) kept straight in the preferences store under
// "bestScore" + the placement's name, and this run's best of each placement
// (in memory only). The first placement is "Detaulf".
//
// Life cycle: a scene singleton (MonoSingleton); Init loads the placement's
// scores. Main thread only.
class ScoreManager final : public ZBCore::Utils::MonoSingleton<ScoreManager> {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.ScoreManager";
    static void RegisterType();

    static constexpr const char* DEFAULT = "Detaulf";
    static constexpr const char* BEST_SCORE = "bestScore";

    // The new score.
    static inline ZBCore::Events::HubEvent<std::int32_t> ScoreChanged;
    static void SendScoreChanged(std::int32_t score) { ScoreChanged.Raise(score); }
    static inline ZBCore::Events::HubEvent<> PlacementChanged;
    static void SendPlacementChanged() { PlacementChanged.Raise(); }

    void ChangePlacement(const std::string& newPlacement);
    void AddScore(std::int32_t addScore);
    void SetScore(std::int32_t newScore);
    // Keeps the score as a best where it beats one, then sets it back to 0 (no event).
    void UpdateScores();
    // The current placement's best, or another placement's stored one.
    std::int32_t GetBestScore(const std::optional<std::string>& placement = std::nullopt) const;

    std::int32_t Score() const { return m_score; }
    std::int32_t BestScore() const { return m_bestScore; }
    std::int32_t BestSessionScore() const { return m_bestSessionScore; }
    const std::string& Placement() const { return m_scorePlacement; }

protected:
    void Init() override;

private:
    void LoadPlacement();
    static std::string StoreKey(const std::string& placement);

    std::int32_t m_score = 0;
    std::int32_t m_bestScore = 0;
    std::int32_t m_bestSessionScore = 0;
    std::string m_scorePlacement = DEFAULT;
    std::map<std::string, std::int32_t> m_sessionScoreSave;
};

}  // namespace ZBGameplay
