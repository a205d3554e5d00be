#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZBGameplay {

// The score texts of a start, game or game-over screen. On the game-over
// screen it marks a new record (best tag and the NewRecord sound) or a new
// best of this run (the daily-best tag), and keeps the score as a best.
// Every text is the number followed by m_suffix.
//
// Life cycle, as Engine::Component, and:
//   OnFirstFrame  hears placement changes (and, on the game screen, the
//                 score), fills itself, and is started;
//   OnEnable      after the first frame: fills itself again;
//   OnDestroy     stops hearing them.
// Main thread only.
class ScoreWidget final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.ScoreWidget";
    static void RegisterType();

    enum TYPE : int { START = 0, GAME = 1, GAMEOVER = 2 };

    void OnFirstFrame() override;
    void OnEnable() override;
    void OnDestroy() override;

    void Fill();

private:
    void SetNumber(const Engine::Ref<Engine::UI::Text>& text, std::int32_t number) const;

    TYPE m_where = START;
    bool m_tallyScore = true;
    Engine::Ref<Engine::UI::Text> m_score;
    Engine::Ref<Engine::UI::Text> m_bestScore;
    Engine::Ref<Engine::UI::Text> m_sessionBestScore;
    std::string m_suffix;
    bool m_tallyBests = true;
    bool m_useUpdatedRecords = false;
    Engine::Ref<Engine::GameObject> m_bestTag;
    Engine::Ref<Engine::GameObject> m_dailyBestTag;
    std::vector<Engine::Ref<Engine::GameObject>> m_toDisableOnBest;
    std::vector<Engine::Ref<Engine::GameObject>> m_toDisableOnSessionBest;
    bool m_started = false;
};

}  // namespace ZBGameplay
