/*
 * Tests the simulated device, whose answers come from one shared profile that EditProfile changes
 * in place. The plug-in objects and the Permissions calls work on the same profile, so an edit
 * also reaches objects opened earlier, and their calls are recorded in a journal that the tests
 * read through Device::Calls. Answers to asynchronous requests wait for Device::Poll. The fixture
 * resets all of this around each test, which is why a test can compare the journal from its first
 * entry.
 */
#include "platform/device/Device.h"

#include "DeviceTestSupport.h"
#include "platform/device/DeviceLocation.h"
#include "platform/device/DevicePermissions.h"
#include "platform/device/Permissions.h"
#include "platform/device/Screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>

namespace Platform {
// Has to stand in the namespace of DeviceCall, because GoogleTest looks it up by the argument's
// type. With it a journal mismatch shows call names and arguments.
void PrintTo(const DeviceCall& call, std::ostream* os) {
    *os << call.name << "(" << ::testing::PrintToString(call.args) << ")"
        << (call.failed ? " failed" : "");
}
}  // namespace Platform

namespace DeviceTest {
namespace {

using Platform::Device;
using Platform::DeviceCall;
using Platform::DeviceLocation;
using Platform::DevicePermissions;
using Platform::DeviceProfile;
using Platform::Permissions;
using Platform::PluginCallError;
using ::testing::ElementsAre;

class DeviceTest : public DeviceFixture {};

TEST_F(DeviceTest, AnswersFollowTheCurrentProfile) {
    EXPECT_EQ(Device::InternetReachability(),
              Platform::NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(Device::Region(), "GB");
    EXPECT_EQ(Device::CurrentCulture().name(), "en-GB");
    EXPECT_EQ(Device::DeviceUniqueIdentifier(), "n/a");

    // The function edits the live profile, and fields it does not touch keep their values. Later
    // edits therefore add to earlier ones until Reset.
    Device::EditProfile([](DeviceProfile& p) {
        p.reachability = Platform::NetworkReachability::NotReachable;
        p.language = "sr-Latn-RS";
        p.country = "RS";
        p.systemMemorySize = 2999;
        p.deviceModel = "Phone X";
    });
    EXPECT_EQ(Device::InternetReachability(), Platform::NetworkReachability::NotReachable);
    // Only the language was set; the system language follows from "sr-Latn-RS".
    EXPECT_EQ(Device::GetSystemLanguage(), Platform::SystemLanguage::SerboCroatian);
    EXPECT_EQ(Device::CurrentCulture().name(), "sr-Latn-RS");
    EXPECT_EQ(Device::Region(), "RS");
    EXPECT_EQ(Device::SystemMemorySize(), 2999);
    EXPECT_EQ(Device::DeviceModel(), "Phone X");
    // Plain reads are not journalled.
    EXPECT_TRUE(Device::Calls().empty());

    // Reset drops the edits and brings the default profile back.
    Device::Reset();
    EXPECT_EQ(Device::Region(), "GB");
}

TEST_F(DeviceTest, TheAdvertisingIdentifierArrivesOnALaterPollNeverInsideTheRequest) {
    Device::EditProfile([](DeviceProfile& p) {
        p.advertisingIdentifier = "38400000-8cf0-11bd-b23e-10b96e40000d";
        p.trackingEnabled = true;
    });
    std::vector<std::tuple<std::string, bool, std::string>> answers;
    ASSERT_TRUE(Device::RequestAdvertisingIdentifierAsync(
        [&](const std::string& id, bool tracking, const std::string& error) {
            answers.emplace_back(id, tracking, error);
        }));
    // The request returns before its answer is given, so a caller can finish its own bookkeeping
    // first. The callback must not count on running inside this call.
    EXPECT_TRUE(answers.empty());
    Device::Poll();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::make_tuple("38400000-8cf0-11bd-b23e-10b96e40000d", true, ""));
    // A delivered answer is gone from the queue, so a second poll must not repeat it.
    Device::Poll();
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_THAT(Device::Calls(), ElementsAre(DeviceCall{"AdvertisingIdentifier", {}, false}));
    // Without a callback there is nobody to answer, and the request is turned down with false.
    EXPECT_FALSE(Device::RequestAdvertisingIdentifierAsync(nullptr));
}

TEST_F(DeviceTest, AFailingAdvertisingIdentifierAnswersWithAnErrorText) {
    Device::EditProfile([](DeviceProfile& p) { p.failingCalls = {"AdvertisingIdentifier"}; });
    // The starting values are the opposite of what is expected, so the checks prove that the
    // callback ran and set all three.
    std::string id = "unset", error;
    bool tracking = true;
    Device::RequestAdvertisingIdentifierAsync(
        [&](const std::string& i, bool t, const std::string& e) {
            id = i;
            tracking = t;
            error = e;
        });
    Device::Poll();
    EXPECT_EQ(id, "");
    EXPECT_FALSE(tracking);
    EXPECT_FALSE(error.empty());
}

TEST_F(DeviceTest, AnAnswerAskedForInsideAnAnswerWaitsForTheNextPoll) {
    int answers = 0;
    // The inner request is made while Poll is handing out answers. If the same poll served it too,
    // a callback that asks again each time would keep that poll from ever returning.
    Device::RequestAdvertisingIdentifierAsync([&](const std::string&, bool, const std::string&) {
        ++answers;
        Device::RequestAdvertisingIdentifierAsync(
            [&](const std::string&, bool, const std::string&) { ++answers; });
    });
    Device::Poll();
    EXPECT_EQ(answers, 1);
    Device::Poll();
    EXPECT_EQ(answers, 2);
}

TEST_F(DeviceTest, ScreenSizeIsAHostSettingWithSaneSides) {
    EXPECT_EQ(Platform::Screen::width(), 1080);
    EXPECT_EQ(Platform::Screen::height(), 1920);
    EXPECT_TRUE(Platform::Screen::SetSize(1920, 1080));
    EXPECT_EQ(Platform::Screen::width(), 1920);
    EXPECT_EQ(Platform::Screen::height(), 1080);
    LogCapture log;
    EXPECT_FALSE(Platform::Screen::SetSize(0, 1080));
    EXPECT_FALSE(Platform::Screen::SetSize(1080, DeviceProfile::MAX_SCREEN_SIDE + 1));
    // Neither refused call may leave a trace. The second one had a valid width of 1080, so this
    // would fail if the sides were checked and stored one at a time.
    EXPECT_EQ(Platform::Screen::width(), 1920);
    EXPECT_TRUE(log.Contains("refused"));
}

TEST_F(DeviceTest, TheLocationPlugInAnswersFromTheProfileAndJournalsEveryCall) {
    Device::EditProfile([](DeviceProfile& p) {
        p.language = "zh-Hant-TW";
        p.country = "TW";
        p.keyboards = {"zh_TW", "en_US"};
        p.storagePermission = false;
    });
    auto plugin = DeviceLocation::Open();
    EXPECT_EQ(plugin->GetLanguageCode(), "zh-Hant-TW");
    EXPECT_EQ(plugin->GetCountry(), "TW");
    EXPECT_EQ(plugin->GetNumKeyboards(), 2);
    EXPECT_EQ(plugin->GetKeyboardLanguage(1), "en_US");
    // With two keyboards the valid indexes are 0 and 1. An index past the end or below zero gives
    // an empty text; it does not throw and is not journalled as failed.
    EXPECT_EQ(plugin->GetKeyboardLanguage(2), "");
    EXPECT_EQ(plugin->GetKeyboardLanguage(-1), "");
    EXPECT_FALSE(plugin->CheckWriteExternalPermission());
    // Opening the plug-in is an entry of its own under the bare class name. Arguments are recorded
    // as text, so index -1 appears as "-1".
    EXPECT_THAT(Device::Calls(),
                ElementsAre(DeviceCall{"DeviceLocation", {}, false},
                            DeviceCall{"DeviceLocation.GetLanguageCode", {}, false},
                            DeviceCall{"DeviceLocation.GetCountry", {}, false},
                            DeviceCall{"DeviceLocation.GetNumKeyboards", {}, false},
                            DeviceCall{"DeviceLocation.GetKeyboardLanguage", {"1"}, false},
                            DeviceCall{"DeviceLocation.GetKeyboardLanguage", {"2"}, false},
                            DeviceCall{"DeviceLocation.GetKeyboardLanguage", {"-1"}, false},
                            DeviceCall{"DeviceLocation.CheckWriteExternalPermission", {}, false}));
}

TEST_F(DeviceTest, FailingPlugInCallsThrowAndAreJournalledAsFailed) {
    Device::EditProfile([](DeviceProfile& p) { p.failingCalls = {"DeviceLocation.GetCountry"}; });
    auto plugin = DeviceLocation::Open();
    // The call is journalled before the exception reaches the caller, with its failed flag set;
    // other methods of the same object go on working.
    EXPECT_THROW(plugin->GetCountry(), PluginCallError);
    EXPECT_EQ(plugin->GetLanguageCode(), "en-GB");
    EXPECT_THAT(Device::Calls(),
                ElementsAre(DeviceCall{"DeviceLocation", {}, false},
                            DeviceCall{"DeviceLocation.GetCountry", {}, true},
                            DeviceCall{"DeviceLocation.GetLanguageCode", {}, false}));

    // A class missing from the build cannot even be opened.
    Device::EditProfile([](DeviceProfile& p) { p.failingCalls = {"DeviceLocation"}; });
    EXPECT_THROW(DeviceLocation::Open(), PluginCallError);
    // This object was opened before the edit, so the failing names must be looked up at each call
    // and not only in Open.
    EXPECT_THROW(plugin->GetLanguageCode(), PluginCallError);
    EXPECT_NO_THROW(DevicePermissions::Open());
}

TEST_F(DeviceTest, PermissionDialogsAreAnsweredByTheProfile) {
    const std::string storage = DeviceProfile::WRITE_EXTERNAL_STORAGE;
    const std::string camera = "android.permission.CAMERA";
    Device::EditProfile([](DeviceProfile& p) {
        // The storage permission is held in two places: this flag answers the location plug-in,
        // while the granted list answers Permissions and DevicePermissions. Both have to be
        // cleared to start with nothing granted.
        p.storagePermission = false;
        p.grantedPermissions = {};
    });
    auto location = DeviceLocation::Open();
    auto permissions = DevicePermissions::Open();

    // Refusing user: asked, nothing changes.
    location->RequestWriteExternalStoragePermission("Title", "Body", "OK");
    Permissions::RequestUserPermission(storage);
    EXPECT_FALSE(location->CheckWriteExternalPermission());
    EXPECT_FALSE(Permissions::HasUserAuthorizedPermission(storage));

    // Granting user.
    Device::EditProfile([](DeviceProfile& p) { p.grantOnRequest = true; });
    // From here a request is granted at once, but only in the place that the asking call looks
    // after.
    Permissions::RequestUserPermission(storage);
    EXPECT_TRUE(Permissions::HasUserAuthorizedPermission(storage));
    EXPECT_TRUE(permissions->CheckPermission(storage));
    EXPECT_FALSE(location->CheckWriteExternalPermission());  // the plug-in asks its own dialog
    location->RequestWriteExternalStoragePermission("Title", "Body", "OK");
    EXPECT_TRUE(location->CheckWriteExternalPermission());
    // Asked for twice but listed once: a permission already granted must not be added again. The
    // list keeps the order in which permissions were granted.
    permissions->RequestPermission(camera);
    permissions->RequestPermission(camera);
    EXPECT_THAT(Device::Profile().grantedPermissions, ElementsAre(storage, camera));

    // Entries 0 and 1 are the two Open calls, so the first permission request is entry 2. Requests
    // that were refused are journalled too.
    const auto calls = Device::Calls();
    EXPECT_EQ(calls[2], (DeviceCall{"DeviceLocation.RequestWriteExternalStoragePermission",
                                    {"Title", "Body", "OK"},
                                    false}));
    EXPECT_EQ(calls[3], (DeviceCall{"Permissions.RequestUserPermission", {storage}, false}));
}

}  // namespace
}  // namespace DeviceTest
