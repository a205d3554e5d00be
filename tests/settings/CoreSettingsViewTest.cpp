// The sections the core reads of the settings document, copied out of it as the core sees them.

#include "tests/settings/SettingsTestSupport.h"

#include "core/json/JsonSerializer.h"
#include "settings/GameSettings.h"
#include "settings/GameSettingsManager.h"

#include <gtest/gtest.h>

namespace SettingsTest {
namespace {

using ZBGameSettings::GameSettings;
using ZBGameSettings::GameSettingsManager;

// Decodes the literal and builds the document from it. The decode check is an EXPECT, so a typo in
// the JSON reports the text and carries on. A value that is not a table becomes an empty one, so
// FromServedDocument is given a table either way.
std::shared_ptr<GameSettings> Served(const char* text) {
    bool success = false;
    JsonValue value = ZBCore::Utils::JsonSerializer::JsonDecode(text, success);
    EXPECT_TRUE(success) << text;
    return GameSettings::FromServedDocument(value.IsTable() ? *value.AsTable() : JsonTable{});
}

TEST(CoreSettingsViewTest, SectionsTheDocumentCarriesArriveWithTheirValues) {
    const auto document = Served(R"({
        "forceConnectionSettings": {"showAfterXBoots": 2, "showAfterXSessions": 3,
                                    "showAfterXGames": 4, "enabled": true},
        "idfaSettings": {"softForceAccept": false},
        "pushNotificationInfos": [
            {"timeInMilliSeconds": 86400000, "title": "PushMessage.Title1",
             "message": "PushMessage.Body1"},
            {"timeInMilliSeconds": 5000, "message": "PushMessage.Body2"}],
        "webImageSettings": {"imageCacheTimeout": 86400000}})");
    // Fatal on purpose: the next line dereferences the pointer.
    ASSERT_NE(document, nullptr);
    const auto view = GameSettingsManager::CoreSettingsOf(*document);
    ASSERT_TRUE(view.forceConnectionSettings.has_value());
    EXPECT_EQ(view.forceConnectionSettings->showAfterXBoots, 2);
    EXPECT_EQ(view.forceConnectionSettings->showAfterXSessions, 3);
    EXPECT_EQ(view.forceConnectionSettings->showAfterXGames, 4);
    EXPECT_TRUE(view.forceConnectionSettings->enabled);
    ASSERT_TRUE(view.idfaSettings.has_value());
    // The literal sends false because this key defaults to true. A view that ignored the served
    // value and kept the default would fail here.
    EXPECT_FALSE(view.idfaSettings->softForceAccept);
    ASSERT_TRUE(view.pushNotificationInfos.has_value());
    // The size is asserted before the elements are indexed, since operator[] does no range check
    // of its own.
    ASSERT_EQ(view.pushNotificationInfos->size(), 2u);
    EXPECT_EQ((*view.pushNotificationInfos)[0].timeInMilliSeconds, 86400000);
    EXPECT_EQ((*view.pushNotificationInfos)[0].title, "PushMessage.Title1");
    EXPECT_EQ((*view.pushNotificationInfos)[0].message, "PushMessage.Body1");
    EXPECT_EQ((*view.pushNotificationInfos)[1].title, "");  // absent in the document
    ASSERT_TRUE(view.webImageSettings.has_value());
    EXPECT_EQ(view.webImageSettings->imageCacheTimeout, 86400000);
}

TEST(CoreSettingsViewTest, SectionsTheDocumentLacksAreNone) {
    // A default-constructed document has consent and ratings sections only, so these four have
    // nothing to be copied from.
    const auto view = GameSettingsManager::CoreSettingsOf(GameSettings());
    EXPECT_FALSE(view.forceConnectionSettings.has_value());
    EXPECT_FALSE(view.idfaSettings.has_value());
    EXPECT_FALSE(view.pushNotificationInfos.has_value());
    EXPECT_FALSE(view.webImageSettings.has_value());
}

TEST(CoreSettingsViewTest, TheManagerAnswersForTheDocumentItHolds) {
    GameSettingsManager manager;
    EXPECT_EQ(manager.GetCoreSettings(), nullptr);  // not initialised: no document
    manager.Initialise({});
    const auto view = manager.GetCoreSettings();
    // After initialising there is a view even though no section was supplied. Callers therefore
    // have two things to test: the pointer for "no document yet", then each optional for "section
    // not sent".
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->forceConnectionSettings.has_value());
}

}  // namespace
}  // namespace SettingsTest
