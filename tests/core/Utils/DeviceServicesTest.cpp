#include "../StartupTestSupport.h"

#include "core/Utils/DeviceSettings.h"
#include "core/Utils/LocalPushNotification.h"

#include <gmock/gmock.h>

#include <ostream>

using ::testing::ElementsAre;

namespace {

class DeviceServicesTest : public CoreTest::StartupFixture {};

struct LanguageCase {
    const char* plugIn;
    const char* code;
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.plugIn;
}

class LanguageCodeTest : public DeviceServicesTest,
                         public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageCodeTest, TheDeviceLanguageBecomesTheSystemsCode) {
    Platform::Device::EditProfile(
        [this](Platform::DeviceProfile& p) { p.language = GetParam().plugIn; });
    ZBCore::Utils::AndroidDeviceSettings settings;
    EXPECT_EQ(settings.GetLanguageCode(), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, LanguageCodeTest,
    ::testing::Values(LanguageCase{"zh-Hant-TW", "zh_Hant"}, LanguageCase{"zh-CN", "zh_Hans"},
                      LanguageCase{"zh", "zh_Hans"}, LanguageCase{"pt-BR", "pt_BR"},
                      LanguageCase{"sr-Latn-RS", "sr_Latn"}, LanguageCase{"en", "en"}));

TEST_F(DeviceServicesTest, RegionAndStoragePermissionComeFromTheDevicePlugIn) {
    Platform::Device::EditProfile([](Platform::DeviceProfile& p) {
        p.country = "DE";
        p.storagePermission = false;
    });
    ZBCore::Utils::AndroidDeviceSettings settings;
    EXPECT_EQ(settings.GetRegion(), "DE");
    EXPECT_FALSE(settings.HasStoragePermission());
    ZBCore::Utils::DeviceSettings base;
    EXPECT_EQ(base.GetLanguageCode(), "en_GB");
    EXPECT_EQ(base.GetRegion(), "");
    EXPECT_FALSE(base.HasStoragePermission());
}

TEST_F(DeviceServicesTest, LocalNotificationsScheduleWholeSecondsAndResumeCancelsAll) {
    ZBCore::Utils::LocalPushNotification notifications;
    EXPECT_EQ(notifications.SendLocalPushNotification(0, "t", "m", ""), -1);
    const int id = notifications.SendLocalPushNotification(1999, "title", "body", "");
    ASSERT_GE(id, 0);
    auto pending = Platform::LocalNotifications::Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].delay, std::chrono::seconds(1));
    EXPECT_TRUE(pending[0].silent);
    notifications.DoOnApplicationPause(false);
    EXPECT_TRUE(Platform::LocalNotifications::Pending().empty());
    EXPECT_THAT(CoreTest::NotificationCalls(), ElementsAre("Send", "CancelAll"));
}

}  // namespace
