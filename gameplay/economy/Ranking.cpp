/*
 * Collects ranked players in one static list of plain pointers and puts it in order late in the
 * frame. RankedPlayer adds itself in OnCreate and takes itself out in OnDestroy, which keeps the
 * list from pointing at a destroyed player. Point changes reach the list through a flag on the
 * Ranking instance, which OnLateUpdate reads.
 */
#include "gameplay/economy/Ranking.h"

#include "gameplay/economy/RankedPlayer.h"
#include "gameplay/economy/SaturatingMath.h"
#include "platform/device/TextComparison.h"

#include <algorithm>

namespace ZBGameplay {

void Ranking::RegisterElement(RankedPlayer* player) {
    if (!player) return;
    if (std::find(s_ranking.begin(), s_ranking.end(), player) == s_ranking.end())
        s_ranking.push_back(player);
    ScoreChanged();
}

void Ranking::DeregisterElement(RankedPlayer* player) {
    // Erasing keeps the others in their relative order, so no new sort is needed.
    std::erase(s_ranking, player);
}

void Ranking::ScoreChanged() {
    // When Instance() gives null the mark is dropped, although the list itself, being static,
    // still takes new players.
    if (Ranking* ranking = Instance()) ranking->m_scoreChanged = true;
}

int Ranking::Compare(const RankedPlayer& x, const RankedPlayer& y) {
    if (x.Points() != y.Points()) return x.Points() > y.Points() ? -1 : 1;
    if (&x == &y) return 0;
    if (x.IsLocalPlayer() != y.IsLocalPlayer()) return x.IsLocalPlayer() ? -1 : 1;
    // Descending: the name that sorts later comes first.
    return -Platform::TextComparison::Compare(x.Name(), y.Name());
}

void Ranking::OnLateUpdate() {
    if (!m_scoreChanged) return;
    // A stable sort keeps players that compare level in their earlier order, so their rows do not
    // swap places from one sort to the next.
    std::stable_sort(
        s_ranking.begin(), s_ranking.end(),
        [](const RankedPlayer* a, const RankedPlayer* b) { return Compare(*a, *b) < 0; });
    SendRankingChanged();
    m_scoreChanged = false;
}

void RankedPlayer::OnCreate() {
    Ranking::RegisterElement(this);
}

void RankedPlayer::OnDestroy() {
    Ranking::DeregisterElement(this);
}

void RankedPlayer::Init(std::string name, bool isLocalPlayer) {
    m_name = std::move(name);
    m_isLocalPlayer = isLocalPlayer;
    m_points = 0;
}

void RankedPlayer::AddPoints(std::int32_t points) {
    m_points = SaturatingMath::Add(m_points, points);
    Ranking::ScoreChanged();
}

void RankedPlayer::SetPoints(std::int32_t points) {
    m_points = points;
    Ranking::ScoreChanged();
}

}  // namespace ZBGameplay
