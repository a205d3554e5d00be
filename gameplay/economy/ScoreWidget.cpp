/*
 * Fills the score texts from ScoreManager and, on the game-over screen, compares the finished
 * score with the stored bests before handing it over through UpdateScores. Fill does the whole
 * refresh; the first frame, later enables and PlacementChanged lead to it. On the game screen
 * ScoreChanged writes the running score straight to its text, without a Fill.
 */
#include "gameplay/economy/ScoreWidget.h"

#include "core/Audio/AudioSoundList.h"
#include "core/Zembra.h"
#include "gameplay/economy/ScoreManager.h"
#include "platform/engine/GameObject.h"
#include "core/Ziroduzi/AudioAccess.h"

namespace ZBGameplay {

using ZBCore::Events::SubscriberId;

void ScoreWidget::OnFirstFrame() {
    // The callbacks hold a bare this, so OnDestroy must unsubscribe with the same key.
    ScoreManager::PlacementChanged.Subscribe(SubscriberId::Key(this), [this] { Fill(); });
    if (m_where == GAME) {
        ScoreManager::ScoreChanged.Subscribe(
            SubscriberId::Key(this), [this](std::int32_t score) { SetNumber(m_score, score); });
    }
    Fill();
    m_started = true;
}

void ScoreWidget::OnEnable() {
    if (m_started) Fill();
}

void ScoreWidget::OnDestroy() {
    ScoreManager::PlacementChanged.Unsubscribe(SubscriberId::Key(this));
    ScoreManager::ScoreChanged.Unsubscribe(SubscriberId::Key(this));
}

void ScoreWidget::SetNumber(const Engine::Ref<Engine::UI::Text>& text, std::int32_t number) const {
    if (Engine::UI::Text* t = text.Get()) t->SetText(std::to_string(number) + m_suffix);
}

void ScoreWidget::Fill() {
    ScoreManager* scores = ScoreManager::Instance();
    if (!scores) return;
    if (m_where != GAMEOVER) {
        // The score text starts at 0 here; on the game screen ScoreChanged then carries it.
        SetNumber(m_score, 0);
        SetNumber(m_bestScore, scores->BestScore());
        SetNumber(m_sessionBestScore, scores->BestSessionScore());
        return;
    }

    const std::int32_t score = scores->Score();
    const std::int32_t best = scores->BestScore();
    const std::int32_t sessionBest = scores->BestSessionScore();
    // A tie is no record. With a best of 50 and a session best of 30, a score of 40 shows the
    // daily-best tag and hides just the session list, while 60 shows the best tag and hides both
    // lists.
    const bool newRecord = score > best;
    if (Engine::GameObject* tag = m_bestTag.Get()) tag->SetActive(newRecord);
    if (newRecord) {
        if (auto* audio = ZBCore::Ziroduzi::Audio(); audio && audio->AudioSoundList())
            Zembra::PlaySFX(&audio->AudioSoundList()->NewRecord);
    }
    if (Engine::GameObject* tag = m_dailyBestTag.Get())
        tag->SetActive(!newRecord && score > sessionBest);
    for (const auto& object : m_toDisableOnBest) {
        if (Engine::GameObject* o = object.Get()) o->SetActive(!newRecord);
    }
    for (const auto& object : m_toDisableOnSessionBest) {
        if (Engine::GameObject* o = object.Get()) o->SetActive(score <= sessionBest);
    }
    if (m_useUpdatedRecords) scores->UpdateScores();
    SetNumber(m_score, score);
    SetNumber(m_bestScore, best);
    SetNumber(m_sessionBestScore, sessionBest);
    if (!m_useUpdatedRecords) scores->UpdateScores();
}

}  // namespace ZBGameplay
