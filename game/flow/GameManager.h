#pragma once

#include "core/Utils/MonoSingleton.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/ui/Canvas.h"

#include <cstdint>
#include <string>

class ChaseLevel;
class LevelCompleteAnalytics;
class SceneLighting;

// The game's flow: what the player sees at start-up (character selection on
// a first run, else the start screen over the loaded chase, or straight back
// into an unfinished police scene), starting a play, restarting a crashed
// chase behind an interstitial, the end of a level with its earnings, and the
// step to the next level behind a fade. It also holds the chase scene's root
// and the editor values the chase reads.
//
// While an ad or promotion is on screen the game waits, as a phone's game
// does behind one: the game clock holds still (scaled time, timelines and
// the story's waits), and goes on at its own scale once the ad has gone;
// real-time waits and the ad's own timers run on.
//
// Scene singleton: Init runs the start-up choice once. The steps after a
// fade or a scene load run from their callbacks, later in the frame loop;
// OnLateUpdate holds the clock while an ad shows. Main thread only.
class GameManager final : public ZBCore::Utils::MonoSingleton<GameManager> {
public:
    static constexpr const char* TYPE_NAME = "GameManager";
    static void RegisterType();

    // Earnings without the settings' gameplay section: BASE + PER_LEVEL × level.
    static constexpr float FALLBACK_BASE_EARNINGS = 100.0f;
    static constexpr float FALLBACK_EARNINGS_PER_LEVEL = 2.0f;

    // Counts a play and shows the game screen (behind a fade, which also
    // reports the stage's start, when doTransition).
    void StartGame(bool doTransition);
    // The crash restart: the "driving_lose" interstitial, then RestartDriving.
    void RestartDrivingMinigame();
    void RestartDriving();
    void OnLevelRestartedCallback();
    // The end of the police story: the level-complete screen with the earnings.
    void LevelComplete();
    // baseEarnings + earningsModifier × current level from the settings;
    // 100 + 2 × level without a document or its gameplay section.
    float CalculateEarnings() const;
    // What the level-complete screen pays for those earnings: their ceiling.
    static std::int64_t PaidAmount(float earnings);
    // The earnings of the last LevelComplete (unrounded).
    float levelEarnings() const { return m_levelEarnings; }
    // Reloads the current level's police scene.
    void KeldorCopFailed();
    // Completes the level and loads the next one behind a fade.
    void ResetGame();
    // True only on the first level with no officer ever chosen (saved
    // "GENDER" empty): start-up shows character selection then.
    static bool NoGenderSelected();
    // The level-complete screen's settled button, for the level's record.
    void SetLevelCompleteButton(const std::string& button);
    // A Ref, made where the chase level is known: the flow only names it.
    void OnChaseLevelLoaded(Engine::Ref<ChaseLevel> level);

    ChaseLevel* CurrentChaseLevel() const { return m_currentChaseLevel.Get(); }
    void SetCurrentChaseLevel(Engine::Ref<ChaseLevel> level);
    Engine::Vector3 CarStartScreenPos() const;
    bool DrivingRestarted() const { return m_drivingRestarted; }
    float StoppingDistanceBetweenCars() const { return m_stoppingDistanceBetweenCars; }
    float StartPositionOfPlayerCar() const { return m_startPositionOfPlayerCar; }
    // The main scene's lighting (set in the scene); null without one.
    SceneLighting* Lighting() const { return m_sceneLighting.Get(); }

    void OnLateUpdate() override;
    void OnDisable() override;

protected:
    void Init() override;

private:
    Engine::Ref<LevelCompleteAnalytics> m_levelCompleteAnalytics;
    Engine::Ref<ChaseLevel> m_currentChaseLevel;
    Engine::Ref<Engine::UI::Canvas> m_canvas;
    float m_stoppingDistanceBetweenCars = 10.0f;
    float m_startPositionOfPlayerCar = 0.0f;
    Engine::Ref<SceneLighting> m_sceneLighting;
    Engine::Ref<Engine::GameObject> m_carStartScreenPlacement;
    bool m_drivingRestarted = false;
    float m_levelEarnings = 0.0f;
    // The clock's scale when an ad came on screen; held at 0 until it has gone.
    bool m_heldForAd = false;
    float m_timeScaleBeforeAd = 1.0f;
};
