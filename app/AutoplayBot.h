#pragma once

#include "app/AutoplayReport.h"
#include "platform/engine/Host.h"
#include "platform/engine/Vector2.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::UI {
class Button;
}

namespace App {

// Plays the level loop headless the way a player would, for `police
// --autoplay N`: it looks at the screen stack, the game's objects, the hub's
// events and the bank, and answers only with touches queued into Input (a
// tap at the middle of a button's rectangle, the accelerate button held, a
// joystick drag), so each press goes wherever the UI routes it. One line per
// step goes to `out`; the run is over once N levels reached the next start
// screen, or a level ran out of its budget or a step stalled (failure()).
//
// As a host event source it is pumped before every frame; it must be added
// after the opening scene was asked for and removed before the host shuts
// down. Main thread only.
class AutoplayBot final : public Engine::HostEventSource {
public:
    struct Options {
        int levels = 1;
        std::uint32_t seed = 1;
        // One seeded stage a level is failed first, then continued or restarted.
        bool mixed = false;
        // Off: the debug ads switch goes off, so rewarded videos pay at once.
        bool adsOn = false;
        double frameTime = 1.0 / 60.0;
        // Simulated seconds a level may take to reach the next start screen (a level
        // of the packaged content plays in well under a minute).
        double levelBudgetSeconds = 180;
        // Simulated seconds a step may go without any change the bot sees.
        double stallSeconds = 30;
    };

    AutoplayBot(const Options& options, std::ostream& out);
    ~AutoplayBot() override;

    void Pump(std::int64_t frame) override;

    // All levels played, or a failure.
    bool done() const { return m_done; }
    // "" when the run went through; else "level L/N STEP: why".
    const std::string& failure() const { return m_failure; }
    // The figures so far (wall time and memory are filled by the caller).
    AutoplayReport Report() const;

private:
    enum class Step { Select, Start, Chase, Police, Complete, Reward };
    static const char* StepName(Step step);

    void Say(const std::string& what);
    void Fail(const std::string& why);
    // Where a player would press the shown button that calls `method`.
    std::optional<Engine::Vector2> PressPoint(std::string_view method) const;
    // The same press has been on offer for the reaction time (`what` names it).
    bool Ready(const std::string& what);
    // Queues a tap at the point (down now, up on the next pump).
    void Tap(Engine::Vector2 at);
    void ReleaseFinger();
    bool Act();
    bool ActOnPopUps();
    // The consent pop-up: ticked, agreed, and its revoke view closed.
    bool ActOnConsent();
    // A promotion over the game: its close (or skip) pressed once it shows.
    bool ActOnPromotion();
    // A promotion page (the scripted web view): its close or skip used once the page
    // was told they show.
    bool ActOnPromotionPage();
    // A promotion pop-up (the boot cross-promotion among them): closed once its close shows.
    bool ActOnPromotionPopUp();
    bool ActOnCharacterSelect();
    bool ActOnStartScreen();
    bool ActOnChase();
    bool ActOnPoliceScene();
    bool ActOnTaser();
    bool ActOnLevelEnd();
    void Watch();
    void Subscribe();
    void Unsubscribe();
    void EnterStep(Step step);
    void BeginLevel();
    void ResetLevelState();

    Options m_options;
    std::ostream& m_out;
    std::mt19937 m_random;

    std::int64_t m_frame = 0;
    double m_now = 0;  // simulated seconds at this pump
    bool m_done = false;
    std::string m_failure;

    int m_level = 0;  // one-based, 0 before the first
    int m_completed = 0;
    bool m_skipTaken = false;  // the helicopter skip, once a run
    Step m_step = Step::Select;
    double m_levelStart = 0;
    double m_lastChange = 0;
    std::string m_lastKey;
    std::string m_levelId;

    std::string m_cosmeticWorn;  // equipped when the run began, then as last said
    std::optional<std::int64_t> m_bankAtStart;
    std::int64_t m_bank = 0;

    // The one finger the bot uses.
    bool m_fingerDown = false;
    bool m_tapPending = false;  // up on the next pump
    Engine::Vector2 m_fingerAt;
    bool m_holdingAccelerate = false;
    bool m_dragging = false;
    Engine::Vector2 m_dragOrigin;

    // Per level.
    bool m_chaseEnded = false;
    bool m_crashed = false;
    int m_restarts = 0;
    bool m_skipped = false;
    double m_waitingSince = -1.0;     // GO let go for traffic since then; -1 while driving
    double m_intoTrafficUntil = 0.0;  // mixed: GO held into a car until then
    bool m_crashGivenUp = false;      // mixed: no car met in a long wait
    bool m_crashCameraSaid = false;
    bool m_levelCompleted = false;  // the story ended: the level-complete screen came
    bool m_collected = false;
    bool m_rewardClaimTried = false;  // the progress reward's video was asked for this level
    int m_failStage = -1;             // mixed: the stage failed first
    bool m_failRestart = false;
    bool m_failDone = false;
    bool m_continuePressed = false;  // on the fail panel; cleared when the stage went on
    int m_lastStageSaid = -1;
    bool m_taserFired = false;
    double m_taserFiredAt = 0;
    int m_taserShots = 0;
    bool m_taserHit = false;
    int m_taserTriedStage = -1;
    double m_nextActionAt = 0;
    std::string m_seen;
    bool m_loadingGone = false;
    std::vector<Engine::UI::Button*> m_buttons;  // the shown ones, at the last look
    double m_seenSince = 0;
    // The promotion page shown and since when (a player reads its timers from then).
    const void* m_page = nullptr;
    double m_pageSince = 0;
};

}  // namespace App
