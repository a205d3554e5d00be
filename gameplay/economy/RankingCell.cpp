/*
 * Fills one leaderboard row from a player and a 0-based position. Each UI part is fetched and
 * checked for null on its own, so a row works without some of them. The same row can be filled
 * again for another player.
 */
#include "gameplay/economy/RankingCell.h"

#include "core/Zembra.h"
#include "gameplay/economy/RankedPlayer.h"
#include "gameplay/economy/SaturatingMath.h"

namespace ZBGameplay {

void RankingCell::Init(const RankedPlayer& player, int position) {
    if (Engine::UI::Text* name = m_nameText.Get())
        name->SetPlainText(player.Name());  // a player's own words: no markup
    if (Engine::UI::Text* points = m_pointsText.Get())
        points->SetText(
            Zembra::GetLocalisedText(m_pointsFormat, {std::to_string(player.Points())}));
    if (m_colorLocalPlayerDifferent) {
        const bool local = player.IsLocalPlayer();
        // Both cases write a colour, so a row that showed the local player before does not keep
        // that look for the next one.
        if (Engine::UI::Image* background = m_background.Get())
            background->SetColor(local ? m_playeBackgroundrColor : m_otherBackgroundColor);
        if (Engine::UI::Text* name = m_nameText.Get())
            name->SetColor(local ? m_playerTextColor : m_otherTextColor);
    }
    // Widened to 64 bits before adding 1, so the largest int position cannot overflow.
    if (Engine::UI::Text* place = m_positionText.Get())
        place->SetText(std::to_string(static_cast<std::int64_t>(position) + 1));
    if (Engine::UI::Text* name = m_nameText.Get()) {
        // With a font size of 40 and a change of 2 per position, position 3 gives 40 - 3 * 2 = 34
        // as the upper size. The product is taken in 64 bits and the result clamped, so large
        // settings cannot wrap.
        const std::int64_t largest =
            static_cast<std::int64_t>(name->fontSize()) -
            static_cast<std::int64_t>(position) * m_fontSizeChangePerPosition;
        name->SetResizeTextSizes(name->resizeTextMinSize(), SaturatingMath::ClampToInt32(largest));
    }
    if (m_colorWinningPositions) {
        if (Engine::UI::Image* icon = m_icon.Get()) {
            icon->SetColor(position == 0   ? m_firstColor
                           : position == 1 ? m_secondColor
                           : position == 2 ? m_thirdColor
                                           : m_normalColor);
        }
    }
}

}  // namespace ZBGameplay
