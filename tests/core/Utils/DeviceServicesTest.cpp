/*
 * Sets up a simulated device profile and checks what the settings, notification and tracking
 * classes make of it. AndroidDeviceSettings asks the device plug-in and converts its answers,
 * while the base DeviceSettings gives fixed defaults; comparing the two shows where an answer came
 * from. Tests edit the profile before they query, then read results, recorded plug-in calls,
 * captured logs or raised events. The country code arrives through a static event that both
 * settings classes raise, so handlers must be attached before the request.
 */
#include "../StartupTestSupport.h"

#include "core/IDFA/ZBIDFAManager.h"
#include "core/Utils/DeviceSettings.h"
#include "core/Utils/LocalPushNotification.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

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

// The profile is edited before the settings object exists, so the new language is in place
// whenever the object reads it.
TEST_P(LanguageCodeTest, TheDeviceLanguageBecomesTheSystemsCode) {
    Platform::Device::EditProfile(
        [this](Platform::DeviceProfile& p) { p.language = GetParam().plugIn; });
    ZBCore::Utils::AndroidDeviceSettings settings;
    EXPECT_EQ(settings.GetLanguageCode(), GetParam().code);
}

// A script subtag wins over the region, so zh-Hant-TW becomes zh_Hant and sr-Latn-RS becomes
// sr_Latn. Chinese without a script, with or without CN, is taken as Simplified, while pt-BR keeps
// its region.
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
    // The base class does not look at the profile: its region stays empty although the device says
    // DE.
    ZBCore::Utils::DeviceSettings base;
    EXPECT_EQ(base.GetLanguageCode(), "en_GB");
    EXPECT_EQ(base.GetRegion(), "");
    EXPECT_FALSE(base.HasStoragePermission());
}

// The delay is given in milliseconds and cut, not rounded, to whole seconds: 1999 becomes 1
// second. A delay of 0 schedules nothing and answers -1, which cannot be mistaken for a real id,
// since those are not negative.
TEST_F(DeviceServicesTest, LocalNotificationsScheduleWholeSecondsAndResumeCancelsAll) {
    ZBCore::Utils::LocalPushNotification notifications;
    EXPECT_EQ(notifications.SendLocalPushNotification(0, "t", "m", ""), -1);
    const int id = notifications.SendLocalPushNotification(1999, "title", "body", "");
    ASSERT_GE(id, 0);
    auto pending = Platform::LocalNotifications::Pending();
    // Fatal on purpose: the next lines index the first element.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].delay, std::chrono::seconds(1));
    EXPECT_TRUE(pending[0].silent);
    // False means the application is resuming, and that clears whatever is still scheduled.
    notifications.DoOnApplicationPause(false);
    EXPECT_TRUE(Platform::LocalNotifications::Pending().empty());
    // The exact list also proves that the refused first request did not reach the plug-in.
    EXPECT_THAT(CoreTest::NotificationCalls(), ElementsAre("Send", "CancelAll"));
}

}  // namespace

// ---- keyboards, plug-in failures and the system language

namespace {

int CallsNamed(const std::string& name) {
    // Held in a local so that begin and end belong to the same container.
    const auto calls = Platform::Device::Calls();
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.name == name; }));
}

// Four keyboards are reported and two survive: the unknown culture and the empty name are dropped
// without ending the loop, so "fr" after "xx_QQ" is still read. Identifiers come out with a
// hyphen, en_US as en-US.
TEST_F(DeviceServicesTest, KeyboardsAreReadOnceAndAnUnknownCultureIsLeftOut) {
    Platform::Device::EditProfile([](Platform::DeviceProfile& p) {
        p.keyboards = {"en_US", "xx_QQ", "fr", ""};
    });
    ZBCore::Utils::AndroidDeviceSettings settings;
    const auto& first = settings.GetKeyboards();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].languageID, "en-US");
    EXPECT_EQ(first[0].languageDisplayName, "English");  // the parent culture's native name
    EXPECT_EQ(first[1].languageID, "fr");
    EXPECT_EQ(first[1].languageDisplayName, "français");  // neutral: its own
    // A second request must be served from the stored list. Reading the device again would raise
    // the counts below from 1 and 4 to 2 and 8; the 4 includes the two names that were dropped.
    settings.GetKeyboards();
    EXPECT_EQ(CallsNamed("DeviceLocation.GetNumKeyboards"), 1);
    EXPECT_EQ(CallsNamed("DeviceLocation.GetKeyboardLanguage"), 4);

    // The base class offers one fixed keyboard and writes its identifier with an underscore.
    ZBCore::Utils::DeviceSettings base;
    ASSERT_EQ(base.GetKeyboards().size(), 1u);
    EXPECT_EQ(base.GetKeyboards()[0].languageID, "en_GB");
    EXPECT_EQ(base.GetKeyboards()[0].languageDisplayName, "English");
}

struct FailingCase {
    const char* name;
    // An entry is either the plug-in class, which makes all its calls fail, or class.method for a
    // single call.
    std::vector<std::string> failingCalls;
};

void PrintTo(const FailingCase& c, std::ostream* os) {
    *os << c.name;
}

class FailingPlugInTest : public DeviceServicesTest,
                          public ::testing::WithParamInterface<FailingCase> {};

// The profile holds valid German answers, so a default in the results can come only from the
// failure handling and not from missing data.
TEST_P(FailingPlugInTest, FailedCallsAnswerTheBaseDefaults) {
    Platform::Device::EditProfile([this](Platform::DeviceProfile& p) {
        p.language = "de-DE";
        p.country = "DE";
        p.storagePermission = true;
        p.keyboards = {"de_DE"};
        p.failingCalls = GetParam().failingCalls;
    });
    std::vector<std::string> codes;
    ZBCore::Utils::DeviceSettings::RecievedCountryCode.Subscribe(
        ZBCore::Events::SubscriberId::Key(this), [&](const std::string& c) { codes.push_back(c); });
    // Must be open before the first failing call, or its log line would be missed.
    Platform::LogCapture log;
    ZBCore::Utils::AndroidDeviceSettings settings;
    EXPECT_EQ(settings.GetLanguageCode(), "en_GB");
    EXPECT_EQ(settings.GetRegion(), "");
    EXPECT_FALSE(settings.HasStoragePermission());
    // The request still raises the event when the country cannot be read, with GB in place of the
    // profile's DE.
    settings.RequestProductLocale("product");
    EXPECT_NO_THROW(settings.RequestStoragePermision("t", "b", "ok"));
    // A failed read leaves the list empty; it does not bring in the single en_GB keyboard of the
    // base class.
    EXPECT_TRUE(settings.GetKeyboards().empty());
    EXPECT_THAT(codes, ElementsAre("GB"));
    EXPECT_TRUE(log.Contains("failed"));
}

// The second row leaves GetNumKeyboards working, so the count succeeds and each language read
// fails on its own; the list must end up empty that way as well.
INSTANTIATE_TEST_SUITE_P(
    Calls, FailingPlugInTest,
    ::testing::Values(FailingCase{"the_whole_class", {"DeviceLocation"}},
                      FailingCase{"each_method",
                                  {"DeviceLocation.GetLanguageCode", "DeviceLocation.GetCountry",
                                   "DeviceLocation.CheckWriteExternalPermission",
                                   "DeviceLocation.RequestWriteExternalStoragePermission",
                                   "DeviceLocation.GetKeyboardLanguage"}}));

// Android and base objects raise the same static event, so one handler receives FR from the
// plug-in and then the fixed GB.
TEST_F(DeviceServicesTest, AWorkingPlugInAnswersForItself) {
    Platform::Device::EditProfile([](Platform::DeviceProfile& p) { p.country = "FR"; });
    std::vector<std::string> codes;
    ZBCore::Utils::DeviceSettings::RecievedCountryCode.Subscribe(
        ZBCore::Events::SubscriberId::Key(this), [&](const std::string& c) { codes.push_back(c); });
    ZBCore::Utils::AndroidDeviceSettings android;
    android.RequestProductLocale("p");
    ZBCore::Utils::DeviceSettings base;
    base.RequestProductLocale("p");
    EXPECT_THAT(codes, ElementsAre("FR", "GB"));
    // Reset removes the handler, so the next request leaves the recorded codes at two.
    ZBCore::Utils::DeviceSettings::Reset();
    EXPECT_NO_THROW(base.RequestProductLocale("p"));  // no handler: nothing happens
    EXPECT_THAT(codes, ElementsAre("FR", "GB"));
}

struct SystemLanguageCase {
    Platform::SystemLanguage language;
    const char* code;
};

void PrintTo(const SystemLanguageCase& c, std::ostream* os) {
    *os << Platform::ToString(c.language);
}

// The mapping is a static function of its argument alone, so no device fixture is needed.
class SystemLanguageTest : public ::testing::TestWithParam<SystemLanguageCase> {};

TEST_P(SystemLanguageTest, MapsToTheSystemsCode) {
    EXPECT_EQ(ZBCore::Utils::DeviceSettings::SystemLanguageToCode(GetParam().language),
              GetParam().code);
}

using SL = Platform::SystemLanguage;
// Languages without a code of their own fall back to en_GB. Plain Chinese is one of them here,
// although the device tag "zh" above maps to zh_Hans.
INSTANTIATE_TEST_SUITE_P(Languages, SystemLanguageTest,
                         ::testing::Values(SystemLanguageCase{SL::Portuguese, "pt_BR"},
                                           SystemLanguageCase{SL::ChineseSimplified, "zh_Hans"},
                                           SystemLanguageCase{SL::ChineseTraditional, "zh_Hant"},
                                           SystemLanguageCase{SL::Chinese, "en_GB"},
                                           SystemLanguageCase{SL::German, "de"},
                                           SystemLanguageCase{SL::Japanese, "ja"},
                                           SystemLanguageCase{SL::Finnish, "en_GB"},
                                           SystemLanguageCase{SL::Unknown, "en_GB"}));

TEST_F(DeviceServicesTest, TheTrackingPromptOnlyCallsBack) {
    ZBCore::IDFA::ZBIDFAManager manager;
    int calls = 0;
    manager.TryShowIDFAPopUp([&] { ++calls; });
    EXPECT_EQ(calls, 1);  // at once, inside the call
    manager.TryShowSoftIDFAPopUp([&] { ++calls; });
    manager.TryShowHardIDFAPopUp([&] { ++calls; });
    manager.TryShowUsingTimeDelay([&] { ++calls; });
    // One callback from the first prompt and three from the others, all run before their calls
    // return, the time-delay variant included.
    EXPECT_EQ(calls, 4);
    // A prompt without a callback is accepted.
    EXPECT_NO_THROW(manager.TryShowIDFAPopUp({}));
    int completed = 0;
    ZBCore::Events::CoreEvents::OnIDFACompleted.Subscribe(ZBCore::Events::SubscriberId::Key(this),
                                                          [&] { ++completed; });
    // Completion is announced during this call, so the subscription above has to come first. It
    // happens although no real arguments are passed.
    manager.Initialise({}, nullptr);
    EXPECT_EQ(completed, 1);
}

}  // namespace
