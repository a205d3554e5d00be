/*
 * Declares the key texts for quest, sub-quest, element and objective values and maps them to one
 * bucket through AddKeys.
 */
#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// Defined but never created: its keys have no bucket, so writes vanish and reads give the default.
class BucketQuests final : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_QUESTS";
    // These texts have no trailing separator, and FullKey joins key and sub-key directly:
    // questActive with sub-key "7" makes "questActive7". A caller that wants a separator has to
    // put it in the sub-key.
    static constexpr const char* QUEST_COMPLETE = "questComplete";
    static constexpr const char* QUEST_ACTIVE = "questActive";
    static constexpr const char* SUB_QUEST_COMPLETE = "subQuestComplete";
    static constexpr const char* SUB_QUEST_STEP = "subQuestStep";
    static constexpr const char* ELEMENT_IS_RUNNING = "elementIsRunning";
    static constexpr const char* OBJECTIVE_ACCUMULATION = "objectiveAccumulation";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, QUEST_COMPLETE);
        RegisterKey(keyBucketDict, QUEST_ACTIVE);
        RegisterKey(keyBucketDict, SUB_QUEST_COMPLETE);
        RegisterKey(keyBucketDict, SUB_QUEST_STEP);
        RegisterKey(keyBucketDict, ELEMENT_IS_RUNNING);
        RegisterKey(keyBucketDict, OBJECTIVE_ACCUMULATION);
    }
};

}  // namespace ZBCore::SaveData
