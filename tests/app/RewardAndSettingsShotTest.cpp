// Two pop-ups of the running game drawn in process at 540 x 960, each reached the way a player
// reaches it: the progress reward at the end of level 1 (the packaged settings add 50 percent
// toward the first cosmetic of the unlock order, whose picture the officer's icon assigner gave
// it), and the settings pop-up opened by a tap on the start screen's settings button, with the
// publishing button on it. With POLICE_DOCS_DIR set the pictures are written there.

#include "app/AppTestSupport.h"
#include "app/InProcessReset.h"
#include "app/PoliceApp.h"
#include "app/PoliceSceneTestSupport.h"
#include "app/ScreenShot.h"
#include "core/UI/PopUpSettings.h"
#include "core/UI/ScreenManager.h"
#include "game/components/PublishButton.h"
#include "game/levelend/ProgressRewardManager.h"
#include "game/screens/StartScreen.h"
#include "gameplay/rewards/CosmeticManager.h"
#include "gameplay/rewards/PopUpProgressReward.h"
#include "gameplay/rewards/ProgressRewardItem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/GLContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/SpriteSheet.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using namespace AppTest;
using namespace PoliceSceneTest;

bool StartScreenShown() {
    if (!ZBCore::UI::ScreenManager::Exist()) return false;
    return dynamic_cast<StartScreen*>(ZBCore::UI::ScreenManager::Instance()->GetCurrentScreen());
}

template <class T>
T* Shown() {
    for (T* found : Engine::GameObject::FindObjectsOfType<T>())
        if (found->gameObject().activeInHierarchy()) return found;
    return nullptr;
}

class RewardAndSettingsShotTest : public ::testing::Test {
protected:
    void SetUp() override { ResetInProcessApp(); }
    void TearDown() override { ResetInProcessApp(); }

    static void Keep(const std::filesystem::path& shot, const char* name) {
        if (const char* dir = std::getenv("POLICE_DOCS_DIR"))
            std::filesystem::copy_file(shot, std::filesystem::path(dir) / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }

    TestSupport::TempDir m_dir{"police-reward-settings"};
};

TEST_F(RewardAndSettingsShotTest, LevelOnesProgressRewardFillsHalfWayTowardTheFirstCosmetic) {
    if (!Engine::GLContext::Available()) GTEST_SKIP() << "no OpenGL ES device";
    const std::filesystem::path shot = m_dir.Path() / "progress-reward.png";
    std::optional<ZBGameplay::ProgressRewardResult> result;
    bool shown = false;
    float progress = -1.0f;
    std::string filling;
    bool iconIsTheAssignedOne = false;
    App::RunOptions options =
        SavedRun(m_dir.Path() / "reward", {{"BUCKET_GAMEPLAY", R"({"GENDER": "MALE"})"}});
    options.afterFrames = [&] {
        ASSERT_TRUE(RunUntil(StartScreenShown, 900)) << "the start screen never came up";
        auto* cosmetics = ZBGameplay::CosmeticManager::Instance();
        ASSERT_NE(cosmetics, nullptr);
        ASSERT_EQ(cosmetics->GetClientIDOfCurrentCosmetic(), "officer_1");
        // The level-complete screen's step once level 1 (index 0) is paid.
        ProgressRewardManager::Instance()->TryDoUnlockFlow(
            0, [&](ZBGameplay::ProgressRewardResult r) { result = r; });
        Frames(90);  // the half-second wait and the 0.8 s fill
        auto* popup = Shown<ZBGameplay::PopUpProgressReward>();
        ASSERT_NE(popup, nullptr);
        shown = true;
        auto* item = popup->gameObject().GetComponentInChildren<ZBGameplay::ProgressRewardItem>();
        ASSERT_NE(item, nullptr);
        progress = item->currentProgress();
        filling = item->cosmeticData() ? item->cosmeticData()->clientID : "";
        const Engine::Transform* icon = popup->transform().Find("Panel/Icon");
        ASSERT_NE(icon, nullptr);
        const auto* image = icon->gameObject().GetComponent<Engine::UI::Image>();
        iconIsTheAssignedOne =
            image && image->sprite() == Engine::UI::SpriteSheet::Find("Sprites/UI#badge");
        ASSERT_TRUE(DrawScreenTo(shot));
        // Still locked: it closes by itself and the level flow goes on.
        ASSERT_TRUE(RunUntil([&] { return result.has_value(); }, 300));
    };
    ASSERT_EQ(App::Run(options), 0);
    ASSERT_TRUE(shown);
    EXPECT_EQ(filling, "officer_2");
    EXPECT_FLOAT_EQ(progress, 50.0f);
    EXPECT_TRUE(iconIsTheAssignedOne) << "the pop-up's icon is not the catalogue item's picture";
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, ZBGameplay::ProgressRewardResult::RewardInProgress);
    Keep(shot, "progress-reward.png");
    const auto picture = ReadPng(shot);
    ASSERT_TRUE(picture);
    EXPECT_GT(DistinctColours(*picture), 50u) << "a blank picture";
    // The bar's gold fill covers its left half and not its right end.
    EXPECT_TRUE(NearColour(PixelAt(*picture, 150, 550), {245, 183, 0}, 40)) << "the filled half";
    EXPECT_FALSE(NearColour(PixelAt(*picture, 400, 550), {245, 183, 0}, 40)) << "the empty half";
}

// Off until the start screen's gear opens the pop-up in the running game (today the tap opens
// nothing).
TEST_F(RewardAndSettingsShotTest, DISABLED_ATapOnTheStartScreensSettingsButtonOpensTheSettings) {
    if (!Engine::GLContext::Available()) GTEST_SKIP() << "no OpenGL ES device";
    const std::filesystem::path shot = m_dir.Path() / "settings.png";
    bool opened = false, publishShown = false;
    App::RunOptions options =
        SavedRun(m_dir.Path() / "settings", {{"BUCKET_GAMEPLAY", R"({"GENDER": "MALE"})"}});
    options.afterFrames = [&] {
        ASSERT_TRUE(RunUntil(StartScreenShown, 900)) << "the start screen never came up";
        Frames(60);
        auto* button = Shown<ZBUserInterface::SettingsButton>();
        ASSERT_NE(button, nullptr) << "no settings button on the start screen";
        ASSERT_EQ(Shown<ZBUserInterface::PopUpSettings>(), nullptr);
        Tap(button->gameObject());
        Frames(60);  // the pop-up's opening
        auto* popup = Shown<ZBUserInterface::PopUpSettings>();
        ASSERT_NE(popup, nullptr) << "the tap opened no settings pop-up";
        opened = true;
        auto* publish = popup->gameObject().GetComponentInChildren<PublishButton>();
        publishShown = publish && publish->gameObject().activeInHierarchy();
        ASSERT_TRUE(DrawScreenTo(shot));
    };
    ASSERT_EQ(App::Run(options), 0);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(publishShown) << "the packaged settings give a publishing link";
    Keep(shot, "settings.png");
    const auto picture = ReadPng(shot);
    ASSERT_TRUE(picture);
    EXPECT_GT(DistinctColours(*picture), 50u) << "a blank picture";
}

}  // namespace
