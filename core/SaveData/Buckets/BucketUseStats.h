/*
 * Gathers the usage counters, times and version texts in one bucket. AddKeys maps each key to the
 * bucket, after which callers count and read through SaveDataManager. The class holds no logic of
 * its own: whoever updates a value reads it, changes it and writes it back.
 */
#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// Use statistics: boots, sessions, plays, install time and versions.
class BucketUseStats final : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_USE_STATS";
    static constexpr const char* STATS_SESSION_COUNT = "stats_session_count";
    static constexpr const char* STATS_BOOT_COUNT = "stats_boot_count";
    static constexpr const char* STATS_INSTALL_TIME = "stats_install_time";
    // The two "this version" counts stand beside the overall ones; nothing in this class resets
    // them when the version changes.
    static constexpr const char* STATS_SESSION_COUNT_THIS_VERSION =
        "stats_session_count_this_version";
    static constexpr const char* STATS_BOOT_COUNT_THIS_VERSION = "stats_boot_count_this_version";
    // Pick one accessor pair for a time and keep to it: a value written with SetLong is text, and
    // GetLong gives the default for a value held as a number.
    static constexpr const char* STATS_SESSION_FINISHED_TIME_STAMP =
        "stats_session_finished_time_stamp";
    static constexpr const char* ACCUMULATIVE_SESSION_TIME = "accumulative_session_time";
    static constexpr const char* TOTAL_NUMBER_OF_PLAYS = "total_number_of_plays";
    static constexpr const char* INTERSTITIALS_WATCHED = "interstitials_watched";
    static constexpr const char* CURRENT_INSTALL_VERSION = "current_install_version";
    static constexpr const char* ORIGINAL_INSTALL_VERSION = "original_install_version";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    // A new statistic needs both a constant above and a line here.
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, STATS_SESSION_COUNT);
        RegisterKey(keyBucketDict, STATS_BOOT_COUNT);
        RegisterKey(keyBucketDict, STATS_INSTALL_TIME);
        RegisterKey(keyBucketDict, STATS_SESSION_COUNT_THIS_VERSION);
        RegisterKey(keyBucketDict, STATS_BOOT_COUNT_THIS_VERSION);
        RegisterKey(keyBucketDict, STATS_SESSION_FINISHED_TIME_STAMP);
        RegisterKey(keyBucketDict, ACCUMULATIVE_SESSION_TIME);
        RegisterKey(keyBucketDict, TOTAL_NUMBER_OF_PLAYS);
        RegisterKey(keyBucketDict, INTERSTITIALS_WATCHED);
        RegisterKey(keyBucketDict, CURRENT_INSTALL_VERSION);
        RegisterKey(keyBucketDict, ORIGINAL_INSTALL_VERSION);
    }
};

}  // namespace ZBCore::SaveData
