/*
 * Checks that a vendor id is the MD5 hash of the device identifier, or random when there is none,
 * and that the first one stored in the save data wins from then on.
 */
#include "core/Utils/Encryption.h"
#include "core/Utils/VendorID.h"
#include "tests/core/SaveData/SaveDataTestSupport.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using ZBCore::Utils::Encryption;
using ZBCore::Utils::VendorID;

using VendorIDTest = CoreTest::SaveDataFixture;

TEST_F(VendorIDTest, BuiltOnceFromTheDeviceAndThenKept) {
    const std::string id = VendorID::Get(&Boot(), "device-1");
    EXPECT_EQ(id, Encryption::CalculateMD5Hash("device-1"));
    EXPECT_EQ(m_manager->GetString("vendor_id", "", ""), id);
    // Saved with the bucket: the next run and a changed device identifier keep it.
    SaveAndReboot();
    // The manager is fetched again because the reboot may have replaced it. Since device-2 would
    // hash to another id, equality shows that the stored one was used.
    EXPECT_EQ(VendorID::Get(m_manager.get(), "device-2"), id);
}

TEST_F(VendorIDTest, WithoutADeviceIdentifierItIsRandomButKept) {
    const std::string id = VendorID::Get(&Boot(), VendorID::NO_DEVICE_IDENTIFIER);
    EXPECT_TRUE(std::regex_match(id, std::regex("com\\.dunmar\\.police:[0-9A-F]{32}"))) << id;
    // Two fresh random ids differ, as the next line shows, so the same id here must have come from
    // the store.
    EXPECT_EQ(VendorID::Get(m_manager.get(), VendorID::NO_DEVICE_IDENTIFIER), id);
    EXPECT_NE(VendorID::GetRandomVendorID(), VendorID::GetRandomVendorID());
}

TEST_F(VendorIDTest, WithoutASaveDataManagerNothingIsKept) {
    // A null manager is allowed: the id is still computed, there is just nowhere to keep it.
    EXPECT_EQ(VendorID::Get(nullptr, "device-1"), Encryption::CalculateMD5Hash("device-1"));
}

}  // namespace
