#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <string>

namespace ZBGameplay {

class RankedPlayer;

// One row of a leaderboard: a player's name, points and place, coloured for
// the local player and the first three places.
class RankingCell final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.RankingCell";
    static void RegisterType();

    // `position` is 0-based; the place shown is position + 1, and lower places
    // let the name grow less large.
    void Init(const RankedPlayer& player, int position);

private:
    std::string m_pointsFormat = "{0}pts";
    bool m_useLocalisation = false;
    Engine::Ref<Engine::UI::Image> m_background;
    Engine::Ref<Engine::UI::Image> m_icon;
    Engine::Ref<Engine::UI::Text> m_nameText;
    Engine::Ref<Engine::UI::Text> m_pointsText;
    Engine::Ref<Engine::UI::Text> m_positionText;
    std::int32_t m_fontSizeChangePerPosition = 0;
    bool m_colorLocalPlayerDifferent = false;
    Engine::Color m_otherBackgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    Engine::Color m_playeBackgroundrColor{0.5f, 0.5f, 0.5f, 1.0f};
    Engine::Color m_otherTextColor{0.0f, 0.0f, 0.0f, 1.0f};
    Engine::Color m_playerTextColor{0.5f, 0.5f, 0.5f, 1.0f};
    bool m_colorWinningPositions = true;
    Engine::Color m_firstColor{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
    Engine::Color m_secondColor{0.5f, 0.5f, 0.5f, 1.0f};
    Engine::Color m_thirdColor{1.0f, 0.0f, 1.0f, 1.0f};
    Engine::Color m_normalColor{0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace ZBGameplay
