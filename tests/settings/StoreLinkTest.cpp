// The force-upgrade pop-up's store link comes from the settings document the facade holds:
// its links.appstoreAndroidURL, nothing without a document or a links section.

#include "tests/settings/SettingsTestSupport.h"

#include "core/ServiceFactories.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "platform/device/UrlOpener.h"
#include "platform/engine/GameObject.h"
#include "server/PopupForceUpgrade.h"
#include "settings/SettingsTypes.h"
#include "support/HeldSettings.h"

#include <gmock/gmock.h>

namespace SettingsTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class StoreLinkTest : public SettingsFixture {
protected:
    // The base set-up runs first so that its resets cannot undo what is registered here.
    void SetUp() override {
        SettingsFixture::SetUp();
        ZBGameSettings::RegisterSettingsTypes();
        ZBCore::Ziroduzi::InitialiseGameSettingsZiroduzi(&m_settings);
    }
    // The facade was given a pointer to m_settings, so it is cleared before that member is
    // destroyed.
    void TearDown() override {
        ZBCore::Ziroduzi::Reset();
        ZBCore::ServiceFactories::Reset();
        ZBServer::PopupForceUpgrade::SetStoreLinkSource({});
        Platform::UrlOpener::Reset();
        SettingsFixture::TearDown();
    }

    // Each press uses a new pop-up, so nothing carries over from an earlier press in the same
    // test.
    static void PressUpgrade() {
        Engine::GameObject::Create("PopupForceUpgrade")
            ->AddComponent<ZBServer::PopupForceUpgrade>()
            ->OnUpgradePressed();
    }

    // The facade points at this object, so a document assigned later in a test is the one the next
    // press sees.
    TestSupport::HeldSettings m_settings;
};

TEST_F(StoreLinkTest, TheUpgradeButtonOpensTheDocumentsAndroidStorePage) {
    // Both links are present, so the test also shows that the iOS one is not picked.
    m_settings.document = Served(
        R"({"links": {"appstoreIOSURL": "https://example.com/ios",
                      "appstoreAndroidURL": "https://example.com/android"}})");
    PressUpgrade();
    EXPECT_THAT(Platform::UrlOpener::Opened(), ElementsAre("https://example.com/android"));
}

TEST_F(StoreLinkTest, WithoutADocumentOrItsLinksNothingOpens) {
    // The first press finds no document, the second one without links. The single check at the end
    // covers both.
    PressUpgrade();
    m_settings.document = Served(R"({"gameID": "dunmar"})");
    ASSERT_NE(m_settings.document, nullptr);
    PressUpgrade();
    EXPECT_THAT(Platform::UrlOpener::Opened(), IsEmpty());
}

}  // namespace
}  // namespace SettingsTest
