#pragma once

#include "core/Events/HubEvent.h"
#include "core/Utils/MonoSingleton.h"

#include <vector>

namespace ZBGameplay {

class RankedPlayer;

// A live leaderboard: every RankedPlayer in play, kept sorted. Changes
// (players added, points changed) only mark it; late in the frame a marked
// ranking is sorted once and RankingChanged raised once, however many
// changes came. Order: more points first; on equal points the local player
// first, then names in descending culture-aware order (a name that sorts
// later alphabetically comes first).
//
// Life cycle: a scene singleton (MonoSingleton) doing the late-frame sort;
// Init does nothing. The list itself is static. Main thread only.
class Ranking final : public ZBCore::Utils::MonoSingleton<Ranking> {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.Ranking";
    static void RegisterType();

    static inline ZBCore::Events::HubEvent<> RankingChanged;
    static void SendRankingChanged() { RankingChanged.Raise(); }

    // Adds the player once and marks the ranking changed.
    static void RegisterElement(RankedPlayer* player);
    // Removes it (no sort, no event).
    static void DeregisterElement(RankedPlayer* player);
    static void Clear() { s_ranking.clear(); }
    // Marks the ranking changed.
    static void ScoreChanged();
    static const std::vector<RankedPlayer*>& RankedPlayers() { return s_ranking; }
    // Negative when x ranks above y, positive when below, 0 when level.
    static int Compare(const RankedPlayer& x, const RankedPlayer& y);

    void OnLateUpdate() override;
    bool changed() const { return m_scoreChanged; }

protected:
    void Init() override {}

private:
    static inline std::vector<RankedPlayer*> s_ranking;
    bool m_scoreChanged = false;
};

}  // namespace ZBGameplay
