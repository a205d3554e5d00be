#pragma once

#include <string>
#include <string_view>

namespace ZBCore::SaveData {
class SaveDataManager;
}

namespace ZBCore::Utils {

// The per-install vendor identifier, kept under "vendor_id" (bucket "BUCKET_DEVICE"). Main
// thread: it goes through the save buckets.
class VendorID {
public:
    // The device has no unique identifier.
    static constexpr const char* NO_DEVICE_IDENTIFIER = "n/a";

    // The saved identifier; when there is none, one is made (the upper-case MD5 of the
    // device's unique identifier, or GetRandomVendorID when the device has none) and saved in
    // the bucket (it reaches the disk with the next save). Without a save-data manager the
    // identifier is made afresh on every call.
    static std::string Get(SaveData::SaveDataManager* saveData,
                           std::string_view deviceUniqueIdentifier);
    // The package identifier, ":", and the MD5 of the current epoch milliseconds followed by a
    // uniform random number between 0 and 1.
    static std::string GetRandomVendorID();
};

}  // namespace ZBCore::Utils
