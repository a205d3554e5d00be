#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// Debugger settings (registered; nothing reads or writes it).
class BucketDebug final : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_DEBUG";
    static constexpr const char* DEBUGGER_SETTINGS = "debugger_settings";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, DEBUGGER_SETTINGS);
    }
};

}  // namespace ZBCore::SaveData
