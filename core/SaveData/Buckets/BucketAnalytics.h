/*
 * Keeps one saved value in a bucket of its own, which the manager finds through the key that
 * AddKeys enters in the shared key dictionary.
 */
#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// Whether the install event went out.
class BucketAnalytics final : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_ANALYTICS";
    static constexpr const char* SENT_PLAYER_INSTALL_EVENT = "sent_player_install_event";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, SENT_PLAYER_INSTALL_EVENT);
    }
};

}  // namespace ZBCore::SaveData
