/*
 * Tests the profile that holds a simulated device's answers: its defaults, loading it from JSON,
 * changing one key with a "key=value" text, and matching the calls that are to fail. An entry that
 * cannot be used is logged and leaves its key as it was, while other entries still apply; the
 * boolean result tells whether everything was usable. ToJson gives the tests one form in which a
 * single key or the whole profile can be compared.
 */
#include "platform/device/DeviceProfile.h"

#include "DeviceTestSupport.h"
#include "PackagedPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

namespace DeviceTest {
namespace {

using Platform::DeviceProfile;
using Platform::NetworkReachability;
using Platform::SystemLanguage;
using ::testing::ElementsAre;

fs::path Profiles() {
    return fs::path(POLICE_TEST_FIXTURES_DIR) / "platform/device/profiles";
}

class DeviceProfileTest : public DeviceFixture {};

TEST_F(DeviceProfileTest, DefaultsAreAPlainDesktopPhoneScreen) {
    DeviceProfile p;
    EXPECT_EQ(p.reachability, NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(p.screenWidth, 1080);
    EXPECT_EQ(p.screenHeight, 1920);
    EXPECT_EQ(p.language, "en-GB");
    EXPECT_EQ(p.country, "GB");
    // Nothing sets a system language here; with the default language "en-GB" the effective one
    // comes out as English.
    EXPECT_EQ(p.EffectiveSystemLanguage(), SystemLanguage::English);
    EXPECT_EQ(p.deviceUniqueIdentifier, DeviceProfile::NO_DEVICE_IDENTIFIER);
    EXPECT_EQ(p.advertisingIdentifier, DeviceProfile::ZERO_ADVERTISING_IDENTIFIER);
    EXPECT_FALSE(p.trackingEnabled);
    EXPECT_TRUE(p.storagePermission);
    EXPECT_THAT(p.grantedPermissions, ElementsAre(DeviceProfile::WRITE_EXTERNAL_STORAGE));
    EXPECT_FALSE(p.launchUrls);
    EXPECT_TRUE(p.failingCalls.empty());
}

TEST_F(DeviceProfileTest, AFileSetsEveryKeyItNames) {
    LogCapture log;
    DeviceProfile p;
    ASSERT_TRUE(p.LoadFile(Profiles() / "phone.json"));
    // A file in which every entry is usable must load without a single log line, so a message can
    // be taken as a sign of a bad entry.
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(p.reachability, NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(p.deviceModel, "samsung SM-G991B");
    EXPECT_EQ(p.systemMemorySize, 7398);
    EXPECT_EQ(p.screenHeight, 2400);
    EXPECT_FLOAT_EQ(p.screenDpi, 421.0f);
    EXPECT_EQ(p.language, "zh-Hant-TW");
    EXPECT_EQ(p.EffectiveSystemLanguage(), SystemLanguage::ChineseTraditional);
    EXPECT_THAT(p.keyboards, ElementsAre("zh_TW", "en_US"));
    EXPECT_FALSE(p.storagePermission);
    EXPECT_TRUE(p.grantedPermissions.empty());
    EXPECT_TRUE(p.grantOnRequest);
    EXPECT_EQ(p.advertisingIdentifier, "38400000-8cf0-11bd-b23e-10b96e40000d");
    EXPECT_TRUE(p.trackingEnabled);
    // Naming one method makes that call fail and leaves others of the same class working.
    EXPECT_TRUE(p.Fails("DeviceLocation.GetNumKeyboards"));
    EXPECT_FALSE(p.Fails("DeviceLocation.GetCountry"));
}

TEST_F(DeviceProfileTest, UnusableEntriesAreLoggedAndSkippedTheRestApplies) {
    LogCapture log;
    DeviceProfile p;
    // False does not mean that nothing changed: the height and the country below come from this
    // same file. A caller that needs all or nothing cannot rely on the result alone.
    EXPECT_FALSE(p.LoadFile(Profiles() / "mixed.json"));
    EXPECT_EQ(p.reachability, NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(p.systemMemorySize, 8192);
    EXPECT_EQ(p.screenWidth, 1080);  // 0 is not a screen
    EXPECT_EQ(p.screenHeight, 1280);
    EXPECT_THAT(p.keyboards, ElementsAre("en_GB"));
    EXPECT_EQ(p.country, "FR");
    // Each skipped entry has to be named in the log, or nobody could tell which line of the file
    // had no effect.
    for (const char* key :
         {"reachability", "systemMemorySize", "screenWidth", "keyboards", "batteryLevel"}) {
        EXPECT_TRUE(log.Contains(key)) << key;
    }
}

TEST_F(DeviceProfileTest, AnUnreadableFileKeepsEveryDefault) {
    for (const char* file : {"broken.json", "array.json", "missing.json"}) {
        // Made anew for each file, so that a message about an earlier file cannot satisfy the
        // check for a later one.
        LogCapture log;
        DeviceProfile p;
        EXPECT_FALSE(p.LoadFile(Profiles() / file)) << file;
        // Comparing with a fresh profile covers every key of the JSON form at once, so a partly
        // applied file would show.
        EXPECT_EQ(p.ToJson(), DeviceProfile{}.ToJson()) << file;
        EXPECT_TRUE(log.Contains(file)) << file;
    }
}

// The key to read back need not be the key in the setting: "language = pt-BR" is checked through
// systemLanguage. For a refused setting the expected value is the default that must still be
// there.
struct SettingCase {
    const char* setting;
    bool accepted;
    const char* key;
    nlohmann::json expected;  // the key's value afterwards
};

void PrintTo(const SettingCase& c, std::ostream* os) {
    *os << c.setting;
}

// DeviceFixture already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class DeviceSettingTest : public DeviceFixture,
                          public ::testing::WithParamInterface<SettingCase> {};

TEST_P(DeviceSettingTest, ReadsTheValueAsTheKeysKind) {
    const auto& c = GetParam();
    LogCapture log;
    DeviceProfile p;
    EXPECT_EQ(p.ApplySetting(c.setting), c.accepted);
    EXPECT_EQ(p.ToJson()[c.key], c.expected);
    // Checks both directions: an accepted setting logs nothing, and a refused one must leave a
    // message.
    EXPECT_EQ(log.Lines().empty(), c.accepted);
}

// The rows fix the parsing rules. Blanks around the first "=" are dropped and later ones belong to
// the value, so the model becomes "Pixel 7 = test". A list skips empty parts, which turns "en_US,
// fr_FR,,de_DE" into three entries, and an empty list is accepted. Numbers must be used up whole
// and lie in range: "3GB" and -1 both leave 8192.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, DeviceSettingTest,
    ::testing::Values(
        SettingCase{"reachability=none", true, "reachability", "none"},
        SettingCase{"reachability=offline", false, "reachability", "localNetwork"},
        SettingCase{
            "keyboards=en_US, fr_FR,,de_DE", true, "keyboards", {"en_US", "fr_FR", "de_DE"}},
        SettingCase{"keyboards=", true, "keyboards", nlohmann::json::array()},
        SettingCase{"systemMemorySize=2999", true, "systemMemorySize", 2999},
        SettingCase{"systemMemorySize=3GB", false, "systemMemorySize", 8192},
        SettingCase{"systemMemorySize=-1", false, "systemMemorySize", 8192},
        SettingCase{"screenWidth=99999", false, "screenWidth", 1080},
        SettingCase{"screenDpi=326.5", true, "screenDpi", 326.5},
        SettingCase{"platform=iPhone", true, "platform", "iPhone"},
        SettingCase{"platform=Windows", false, "platform", "Android"},
        SettingCase{"storeVisitSeconds=0", true, "storeVisitSeconds", 0.0},
        SettingCase{"storeVisitSeconds=-1", false, "storeVisitSeconds", 2.0},
        SettingCase{.setting = "storagePermission=false",
                    .accepted = true,
                    .key = "storagePermission",
                    .expected = false},
        SettingCase{.setting = "storagePermission=maybe",
                    .accepted = false,
                    .key = "storagePermission",
                    .expected = true},
        SettingCase{"language = pt-BR", true, "systemLanguage", "Portuguese"},
        SettingCase{"systemLanguage=Korean", true, "systemLanguage", "Korean"},
        SettingCase{"systemLanguage=Elvish", false, "systemLanguage", "English"},
        SettingCase{"deviceModel=Pixel 7 = test", true, "deviceModel", "Pixel 7 = test"},
        SettingCase{"failingCalls=DeviceLocation", true, "failingCalls", {"DeviceLocation"}},
        SettingCase{"colour=blue", false, "country", "GB"},
        SettingCase{"reachability", false, "reachability", "localNetwork"}));

TEST_F(DeviceProfileTest, TheFileFormRoundTrips) {
    DeviceProfile p;
    // Starts from a file that differs from the defaults in many keys, since a key lost on the way
    // would go unnoticed if it held its default.
    ASSERT_TRUE(p.LoadFile(Profiles() / "phone.json"));
    DeviceProfile copy;
    EXPECT_TRUE(copy.Apply(p.ToJson(), "copy"));
    EXPECT_EQ(copy.ToJson(), p.ToJson());
}

TEST_F(DeviceProfileTest, FailingCallsNameAClassOrOneMethod) {
    DeviceProfile p;
    // A bare class name covers the class and its methods; a dotted name covers that one call and
    // not the class.
    p.failingCalls = {"DevicePermissions", "DeviceLocation.GetCountry", "AdvertisingIdentifier"};
    EXPECT_TRUE(p.Fails("DevicePermissions"));
    EXPECT_TRUE(p.Fails("DevicePermissions.CheckPermission"));
    EXPECT_TRUE(p.Fails("DeviceLocation.GetCountry"));
    EXPECT_FALSE(p.Fails("DeviceLocation"));
    // GetCountry is a prefix of GetCountryCode, so this fails if names are compared by their
    // beginning alone.
    EXPECT_FALSE(p.Fails("DeviceLocation.GetCountryCode"));
    EXPECT_TRUE(p.Fails("AdvertisingIdentifier"));
}

}  // namespace
}  // namespace DeviceTest
