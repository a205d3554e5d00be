/*
 * Plays the settings pop-up inside a real App::Run. The checks sit in the afterFrames callback,
 * which steps further frames itself, queues pointer input, and reads the canvas, the draw list and
 * the saved switch between those frames. Closing events and the closed callback write to one
 * shared journal, so their order and number can be compared at the end. Once the run is over, a
 * fresh save data manager reads the switch again.
 */
#include "app/InProcessReset.h"
#include "app/PoliceApp.h"
#include "core/Events/CoreEvents.h"
#include "core/Events/UIEvents.h"
#include "core/SaveData/SaveDataManager.h"
#include "core/UI/PopUpSettings.h"
#include "core/UI/UIAnimator.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/device/Resources.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UISystem.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;
using ZBCore::Events::CoreEvents;
using ZBCore::Events::SubscriberId;
using ZBCore::Events::UIEvents;

namespace {

class HeadlessUITest : public ::testing::Test {
protected:
    void SetUp() override { AppTest::ResetInProcessApp(); }
    void TearDown() override { AppTest::ResetInProcessApp(); }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Engine::Runtime::Frame(1.0 / 60.0);
    }

    TestSupport::TempDir m_dir{"police-ui"};
};

// The game as it runs headless: the settings pop-up opened from code sits on
// the core canvas, its sound toggle changes the saved switch, and closing it
// plays its outro before the closed callback and events, once each.
TEST_F(HeadlessUITest, TheSettingsPopUpOverTheCoreCanvas) {
    std::vector<std::string> journal;
    // A failed ASSERT inside the callback returns only from the lambda, and App::Run may still
    // give 0. This flag is set on the callback's last line, so it shows that the checks ran to the
    // end.
    bool checked = false;
    App::RunOptions options;
    options.frames = 5;
    options.backend = "off";
    options.dataDir = m_dir.Path().string();
    options.afterFrames = [&] {
        auto* core = ZBCore::Ziroduzi::Core();
        ASSERT_NE(core, nullptr);
        auto* canvas = dynamic_cast<Engine::UI::Canvas*>(core->GetCanvas().Get());
        ASSERT_NE(canvas, nullptr);
        EXPECT_TRUE(canvas->isRootCanvas());
        const bool sfxBefore = core->GetBool("SFX_ENABLED", true);

        // Both handlers build their key from the journal's address, and the number keeps the two
        // keys apart. They hold the journal by reference, so it is declared outside the callback.
        CoreEvents::PopupClosed.Subscribe(
            SubscriberId::Key(&journal, 1), [&journal](ZBCore::UI::PopUpBase* p) {
                journal.push_back("CoreEvents.PopupClosed " + p->name());
            });
        UIEvents::PopUpClosed.Subscribe(SubscriberId::Key(&journal, 2), [&journal](int n) {
            journal.push_back("UIEvents.PopUpClosed " + std::to_string(n));
        });
        auto* popup = ZBCore::UI::PopUpBase::ShowPopup<ZBUserInterface::PopUpSettings>(
            ZBUserInterface::PopUpSettings::PREFAB_PATH,
            [&journal] { journal.push_back("closed callback"); });
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->gameObject().parent(), &canvas->gameObject());
        Frames(30);  // the intro

        // Drawn over the core canvas, on top of what it held before.
        auto& ui = Engine::UI::UISystem::Instance();
        ui.LayoutNow();
        bool onCanvas = false;
        for (const auto& batch : ui.batches())
            onCanvas = onCanvas || batch.canvas.Get() == canvas;
        EXPECT_TRUE(onCanvas);
        ASSERT_FALSE(ui.drawList().empty());
        // The last entry in the draw list is drawn last, so it has to belong to the pop-up. back()
        // needs the non-empty check before it.
        EXPECT_TRUE(ui.drawList().back().graphic->transform().IsChildOf(popup->transform()));

        Engine::GameObject& toggle =
            popup->transform().Find("Panel/Rows/SoundRow/SoundToggle")->gameObject();
        Engine::UI::EventSystem::QueuePointerDown(Engine::UI::EventSystem::CenterOf(toggle));
        Engine::UI::EventSystem::QueuePointerUp(Engine::UI::EventSystem::CenterOf(toggle));
        Frames(1);
        // The fallback is the old value, so a missing key counts as unchanged and fails: with
        // sfxBefore true, an unwritten switch reads true where false is expected.
        EXPECT_EQ(core->GetBool("SFX_ENABLED", sfxBefore), !sfxBefore);

        Engine::GameObject& close = popup->transform().Find("Panel/CloseButton")->gameObject();
        Engine::UI::EventSystem::Click(Engine::UI::EventSystem::CenterOf(close));
        Frames(2);
        EXPECT_EQ(popup->uiAnimator()->GetCurrentAnim(), "Outro");
        EXPECT_TRUE(journal.empty()) << "nothing before the outro has run";
        // The Ref turns empty when the pop-up is destroyed, which ends the loop early; the limit
        // is 120 frames, or 2 seconds. The raw popup pointer must not be used after this.
        const Engine::Ref<ZBCore::UI::PopUpBase> ref(popup);
        for (int i = 0; i < 120 && ref; ++i)
            Frames(1);
        EXPECT_FALSE(ref);
        // Another half second gives a repeated callback or event time to show up, and ElementsAre
        // then accepts exactly these three entries in this order.
        Frames(30);
        EXPECT_THAT(journal, ElementsAre("closed callback", "CoreEvents.PopupClosed PopUpSettings",
                                         "UIEvents.PopUpClosed 0"));
        checked = true;
    };
    ASSERT_EQ(App::Run(options), 0);
    EXPECT_TRUE(checked);

    // The next run reads the switch back from the store.
    Platform::Prefs::Reset();
    // The fallback in the check below is true, so false can only come from the stored value.
    ZBCore::SaveData::SaveDataManager saved;
    saved.Initialise(nullptr);
    EXPECT_FALSE(saved.GetBool("SFX_ENABLED", {}, true));
}

}  // namespace
