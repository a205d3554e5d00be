/*
 * Names the toolkit's save bucket and registers its base keys. The class has no data members of
 * its own: GetBucketKey gives the bucket's name, and AddKeys fills the caller's dictionary with
 * one entry per constant.
 */
#pragma once

#include "core/SaveData/BucketBase.h"

// The gameplay toolkit's values (bank, score, experience, level progress, upgrades, unlocks,
// prize box, progress reward); its users append sub-keys. A toolkit key not listed here is not
// stored.
class BucketGameplaySubmodule final : public ZBCore::SaveData::BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_GAMEPLAYSUBMODULE";
    // The texts must match the toolkit's own key names exactly, since a key missing from this list
    // is not stored. None of them is used by BucketGameplay or BucketCarUpgrades; keep a new one
    // distinct from theirs too.
    static constexpr const char* SIMPLE_BANK_MONEY = "simple_bank_money";
    static constexpr const char* BEST_SCORE = "best_score";
    static constexpr const char* CURRENT_XP = "current_xp";
    static constexpr const char* CURRENT_LEVEL = "current_level";
    static constexpr const char* PROGRESS_MANAGER_LEVEL = "progress_manager_level";
    static constexpr const char* PROGRESS_MANAGER_STAGE = "progress_manager_stage";
    static constexpr const char* UPGRADE_MANAGER_UPGRADE = "upgrade_manager_upgrade";
    static constexpr const char* WHILE_AWAY_TIME_STAMP = "while_away_time_stamp";
    static constexpr const char* UPGRADE_PURCHASED = "upgrade_purchased";
    // A separate key from upgrade_afford_cost below; the two texts differ only by "un", so take
    // care when copying either.
    static constexpr const char* UPGRADE_UNAFFORD_COST = "upgrade_unafford_cost";
    static constexpr const char* UNLOCKED_ITEMS = "unlocked_items";
    static constexpr const char* SKIPPED_ITEMS = "skipped_items";
    static constexpr const char* CURRENT_COSMETIC = "current_cosmetic";
    static constexpr const char* PRIZE_BOX_KEYS = "prize_box_keys";
    static constexpr const char* PRIZE_BOX_CURRENT_INDEX = "prize_box_current_index";
    static constexpr const char* PROGRESS_REWARD_CURRENT_PROGRESS =
        "progress_reward_current_progress";
    static constexpr const char* SEEN_COSMETICS = "seen_cosmetics";
    static constexpr const char* DOUBLE_BUTTON_IGNORE_COUNT = "double_button_ignore_count";
    static constexpr const char* VISITS_TO_PRIZE_BOX_SCREEN = "visits_to_prize_box_screen";
    static constexpr const char* COSMETIC_UNLOCK_INDEX = "cosmetic_unlock_index";
    // This text begins with the whole of visits_to_prize_box_screen. As users append sub-keys to
    // base keys, "_no_cosmetic" must not be used as a sub-key of the shorter one, or the two would
    // name the same value.
    static constexpr const char* VISITS_TO_PRIZE_BOX_SCREEN_NO_COSMETIC =
        "visits_to_prize_box_screen_no_cosmetic";
    static constexpr const char* UPGRADE_AFFORD_COST = "upgrade_afford_cost";
    static constexpr const char* UPGRADE_DECAY = "upgrade_decay";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    // The dictionary is the caller's and is filled in place. The 23 calls follow the order of the
    // constants, so the two lists can be compared line by line when a key is added or removed.
    void AddKeys(ZBCore::SaveData::KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, SIMPLE_BANK_MONEY);
        RegisterKey(keyBucketDict, BEST_SCORE);
        RegisterKey(keyBucketDict, CURRENT_XP);
        RegisterKey(keyBucketDict, CURRENT_LEVEL);
        RegisterKey(keyBucketDict, PROGRESS_MANAGER_LEVEL);
        RegisterKey(keyBucketDict, PROGRESS_MANAGER_STAGE);
        RegisterKey(keyBucketDict, UPGRADE_MANAGER_UPGRADE);
        RegisterKey(keyBucketDict, WHILE_AWAY_TIME_STAMP);
        RegisterKey(keyBucketDict, UPGRADE_PURCHASED);
        RegisterKey(keyBucketDict, UPGRADE_UNAFFORD_COST);
        RegisterKey(keyBucketDict, UNLOCKED_ITEMS);
        RegisterKey(keyBucketDict, SKIPPED_ITEMS);
        RegisterKey(keyBucketDict, CURRENT_COSMETIC);
        RegisterKey(keyBucketDict, PRIZE_BOX_KEYS);
        RegisterKey(keyBucketDict, PRIZE_BOX_CURRENT_INDEX);
        RegisterKey(keyBucketDict, PROGRESS_REWARD_CURRENT_PROGRESS);
        RegisterKey(keyBucketDict, SEEN_COSMETICS);
        RegisterKey(keyBucketDict, DOUBLE_BUTTON_IGNORE_COUNT);
        RegisterKey(keyBucketDict, VISITS_TO_PRIZE_BOX_SCREEN);
        RegisterKey(keyBucketDict, COSMETIC_UNLOCK_INDEX);
        RegisterKey(keyBucketDict, VISITS_TO_PRIZE_BOX_SCREEN_NO_COSMETIC);
        RegisterKey(keyBucketDict, UPGRADE_AFFORD_COST);
        RegisterKey(keyBucketDict, UPGRADE_DECAY);
    }
};
