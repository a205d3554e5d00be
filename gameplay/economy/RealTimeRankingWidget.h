#pragma once

#include "gameplay/economy/RankingCell.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <vector>

namespace ZBGameplay {

// A fixed set of leaderboard rows kept up to date with the ranking, plus an
// extra row for the local player when it ranks below them.
//
// Life cycle, as Engine::Component, and:
//   OnCreate   hears ranking changes and fills the rows;
//   OnDestroy  stops hearing them.
class RealTimeRankingWidget final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.RealTimeRankingWidget";
    static void RegisterType();

    void OnCreate() override;
    void OnDestroy() override;

    void UpdateScore();

private:
    std::vector<Engine::Ref<RankingCell>> m_elements;
    Engine::Ref<RankingCell> m_extraElement;
};

}  // namespace ZBGameplay
