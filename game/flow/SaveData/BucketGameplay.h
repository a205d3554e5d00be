/*
 * Names a save bucket and registers the keys for the game's flow and officer choices.
 */
#pragma once

#include "core/SaveData/BucketBase.h"

// The police game's own flow and officer choices.
class BucketGameplay final : public ZBCore::SaveData::BucketBase {
public:
    // The text, not the constant's name, is what gets registered, so changing it makes a different
    // key.
    static constexpr const char* BUCKET_KEY = "BUCKET_GAMEPLAY";
    static constexpr const char* LAST_LEVEL_UPGRADES_WAS_OPEN = "LAST_LEVEL_UPGRADES_WAS_OPEN";
    static constexpr const char* GENDER = "GENDER";
    static constexpr const char* TASER_FTUE_SHOWN = "TASER_FTUE_SHOWN";
    static constexpr const char* SKIN_TONE = "SKIN_TONE";
    static constexpr const char* IN_DRIVING_SCENE = "IN_DRIVING_SCENE";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    // Registers the five constants in the order they are declared, which makes a forgotten one
    // easy to spot.
    void AddKeys(ZBCore::SaveData::KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, LAST_LEVEL_UPGRADES_WAS_OPEN);
        RegisterKey(keyBucketDict, GENDER);
        RegisterKey(keyBucketDict, TASER_FTUE_SHOWN);
        RegisterKey(keyBucketDict, SKIN_TONE);
        RegisterKey(keyBucketDict, IN_DRIVING_SCENE);
    }
};
