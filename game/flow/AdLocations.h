/*
 * String constants for the ad placements, grouped by ad type so that a caller picks a name instead
 * of typing the text.
 */
#pragma once

// The game's ad placement names: interstitials (Int) and rewarded videos (Reward).
class AdLocations {
public:
    // GameManager hands DRIVING_LOSE to the interstitial manager before it restarts a crashed
    // chase.
    struct Int {
        static constexpr const char* LEVEL_COMPLETE = "level_complete";
        static constexpr const char* STORY_MODE_STAGE_LOST = "story_mode_stage_lost";
        static constexpr const char* STORY_MODE_STAGE_WON = "story_mode_stage_won";
        static constexpr const char* STORY_MODE_FINISHED = "story_mode_finished";
        static constexpr const char* DRIVING_WIN = "driving_win";
        static constexpr const char* DRIVING_LOSE = "driving_lose";
    };
    // These texts do not always follow their constants: FREE_CAR_PART reads "upgradeUnlock", so
    // trace a placement by its value as well as by its name.
    struct Reward {
        static constexpr const char* FREE_CAR_PART = "upgradeUnlock";
        static constexpr const char* SKIP_DRIVING_MINIGAME = "drivingMinigame";
        static constexpr const char* LOSS_CONTINUE = "lossContinue";
        static constexpr const char* RESTARTED_DRIVING_MINIGAME = "restartedDrivingMinigame";
        static constexpr const char* TASER = "taser";
        static constexpr const char* STORY_MODE_CONTINUE = "storyModeContinue";
        static constexpr const char* GAME_OVER = "gameOver";
    };
};
