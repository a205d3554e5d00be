/*
 * Returns the saved vendor identifier, or makes one from the device identifier or from time and
 * chance, and saves it.
 */
#include "core/Utils/VendorID.h"

#include "core/SaveData/Buckets/BucketDevice.h"
#include "core/SaveData/SaveDataManager.h"
#include "core/Utils/Application.h"
#include "core/Utils/Encryption.h"
#include "core/Utils/TimeUtils.h"

#include <fmt/format.h>

#include <random>

namespace ZBCore::Utils {

std::string VendorID::Get(SaveData::SaveDataManager* saveData,
                          std::string_view deviceUniqueIdentifier) {
    constexpr const char* KEY = SaveData::BucketDevice::VENDOR_ID;
    if (saveData != nullptr) {
        std::string saved = saveData->GetString(KEY, {}, "");
        // An empty saved value counts as none and is replaced below.
        if (!saved.empty()) return saved;
    }
    // The hash of a device identifier is the same on each call, so it survives a lost save; the
    // random form does not.
    std::string id = deviceUniqueIdentifier == NO_DEVICE_IDENTIFIER
                         ? GetRandomVendorID()
                         : Encryption::CalculateMD5Hash(deviceUniqueIdentifier);
    if (saveData != nullptr) saveData->SetString(KEY, {}, id);
    return id;
}

std::string VendorID::GetRandomVendorID() {
    std::random_device device;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float random = unit(device);
    // The package identifier stays readable because only the time and the random number are
    // hashed.
    return fmt::format(
        "{}:{}", Application::PACKAGE_IDENTIFIER,
        Encryption::CalculateMD5Hash(fmt::format("{}{}", TimeUtils::GetEpochTimeMills(), random)));
}

}  // namespace ZBCore::Utils
