/*
 * Shows how far the player has come along the chase as a bar refilled every frame, and writes the
 * level number once. The chase level is looked up on the first frame only; without one the length
 * counts as zero and the bar stays empty.
 */
#include "game/screens/LevelProgressUI.h"

#include "game/chase/ChaseLevel.h"
#include "game/flow/GameManager.h"
#include "gameplay/economy/GameProgressManager.h"
#include "platform/engine/ComponentRegistry.h"

#include <algorithm>
#include <cmath>
#include <string>

void LevelProgressUI::RegisterType() {
    Engine::ComponentRegistry::Register<LevelProgressUI>(TYPE_NAME)
        .Field("m_fillBar", &LevelProgressUI::m_fillBar)
        .Field("m_levleText", &LevelProgressUI::m_levleText);
}

void LevelProgressUI::OnFirstFrame() {
    if (GameManager::Exist()) m_chaseLvl = GameManager::Instance()->CurrentChaseLevel();
    // Levels are counted from zero, so level 0 reads "1".
    if (auto* text = m_levleText.Get())
        text->SetText(std::to_string(ZBGameplay::GameProgressManager::CurrentLevel() + 1));
}

float LevelProgressUI::Fill(float trackPosition, float trackLength) {
    // No track yet (or a broken one): an empty bar, never a division by zero.
    if (!(trackLength > 0.0f) || !std::isfinite(trackPosition)) return 0.0f;
    // For a track of 120, position 30 gives 0.25, 130 gives 1 and -5 gives 0.
    return std::clamp(trackPosition / trackLength, 0.0f, 1.0f);
}

void LevelProgressUI::OnUpdate() {
    Engine::UI::Image* fill = m_fillBar.Get();
    if (!fill) return;
    const ChaseLevel* level = m_chaseLvl.Get();
    const float length = level ? level->TraversableTrackLength() : 0.0f;
    fill->SetFillAmount(Fill(ChaseLevel::PlayerTrackPosition(), length));
}
