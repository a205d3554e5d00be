#pragma once

#include "gameplay/economy/RankingCell.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/LayoutGroup.h"

namespace ZBGameplay {

// A leaderboard listed once: on its first frame, one copy of the cell model
// per ranked player, in ranking order, under the layout.
class RankingWidget final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.RankingWidget";
    static void RegisterType();

    void OnFirstFrame() override;

private:
    Engine::Ref<RankingCell> m_cellModel;
    Engine::Ref<Engine::UI::VerticalLayoutGroup> m_layout;
};

}  // namespace ZBGameplay
