/*
 * Builds the opening scene for panel tests and turns what happens in it into plain lists that a
 * test can compare. Ad requests go through ScriptedAds into the journal, haptics into hapticKinds
 * and decisions from the event hub into decisions, and the count helpers read those lists back. A
 * test runs SetUp, adds what it needs (fixture timelines, a police root, a placed template), then
 * moves time on in 60ths of a second with Seconds. The ad, text and haptics facades are given
 * objects that belong to the fixture or its scene, so these have to be in place before a panel
 * uses them.
 */
#pragma once

#include "game/chase/ChaseTestSupport.h"
#include "game/flow/GameFlowTestSupport.h"

#include "PackagedPaths.h"
#include "core/Haptics/HapticsManager.h"
#include "core/Localisation/TextManager.h"
#include "core/Services/IAdsManager.h"
#include "core/Zembra.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/HapticsAccess.h"
#include "core/Ziroduzi/LocalisationAccess.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/PopUpTransition.h"
#include "game/police/LevelRoot.h"
#include "game/police/Stage.h"
#include "game/tools/DebugSettingsManager.h"
#include "platform/audio/AudioTypes.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace PanelsTest {

// Ads that note every request ("interstitial <location>", "reward
// <location>") and end them as the test says: at once, or held until the
// test lets them go.
class ScriptedAds final : public Engine::Component, public ZBCore::Services::IAdsManager {
public:
    void CoreInitialisationCompleted() override {}
    void DoOnApplicationPause(bool) override {}
    bool CanShowIntersitial(const std::string&) override { return true; }
    // The request is noted before its callback runs, so its line comes ahead of whatever the
    // callback adds to the journal. Unless held, the ad is over before this call returns.
    void TryToShowInterstitial(const std::string& location, std::function<void()> done) override {
        journal->push_back("interstitial " + location);
        if (holdInterstitials) {
            // An empty callback is stored too, which is why ReleaseInterstitials tests each one
            // before calling it.
            heldInterstitials.push_back(std::move(done));
        } else if (done) {
            done();
        }
    }
    bool CanShowRewardAd(const std::string&) override { return true; }
    // Not affected by holdInterstitials: the video ends inside the call with the current
    // videoResult, so a test sets the result before it presses the button.
    void ShowRewardAdAd(const std::string& location,
                        std::function<void(VideoResult)> done) override {
        journal->push_back("reward " + location);
        if (done) done(videoResult);
    }
    void EnableBannerAds(bool) override {}
    void SetBannerSizeToRegular() override {}
    void SetBannerSizeToRectangular() override {}
    // Stays false even while interstitials are held; code that polls this does not see a held ad.
    bool IsAdShowing() const override { return false; }

    // Ends the held interstitials, oldest first.
    void ReleaseInterstitials() {
        // The list is moved out first because a callback may ask for another interstitial. With
        // holding still on, that one joins the emptied member list and waits for the next release,
        // instead of growing the vector being looped over.
        auto held = std::move(heldInterstitials);
        heldInterstitials.clear();
        for (auto& done : held)
            if (done) done();
    }

    // Not owned, and used without a null check, so SetUp sets it before the ads are handed to the
    // facade.
    GameFlowTest::Journal* journal = nullptr;
    VideoResult videoResult = Finished;
    bool holdInterstitials = false;
    std::vector<std::function<void()>> heldInterstitials;
};

// The game's opening scene (game manager, level manager, the packaged level)
// with scripted ads, noting haptics, a canvas for the panels and a note of
// every decision the hub carries.
class PanelsFixture : public GameFlowTest::GameManagerFixture {
protected:
    // GameFlowFixture's and GameManagerFixture's set-up, with these ads in
    // place of the recording ones (the facade keeps the first it is given).
    void SetUp() override {
        // Starts from ToolkitFixture and repeats the steps in between, because running the
        // parents' own set-up would register the recording ads first.
        ToolkitFixture::SetUp();
        ResetGame();
        RegisterGameTypes();
        Engine::RegisterRenderTypes();
        Engine::RegisterAudioTypes();
        ZBCore::Ziroduzi::InitialiseGameSettingsZiroduzi(&settings);
        // A component, so its game object owns it; scripted is a plain pointer for the tests to
        // steer it with.
        scripted = Engine::GameObject::Create("ScriptedAds")->AddComponent<ScriptedAds>();
        scripted->journal = &journal;
        ZBCore::Ziroduzi::InitialiseAdsZiroduzi(Engine::Ref<ZBCore::Services::IAdsManager>(
            static_cast<ZBCore::Services::IAdsManager*>(scripted)));
        m_gameCanvas =
            Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("GameCanvas");
        m_gameCanvas->transformAs<Engine::UI::RectTransform>()->Stretch();
        m_gameCanvas->AddComponent<Engine::UI::Canvas>();
        LevelManager::Instance()->SetPackagedLevels({GameFlowTest::Level("level_1")});

        // The texts are loaded before any panel is placed, as panels look up their localised
        // strings through this facade.
        m_texts.Initialise();
        ZBCore::Ziroduzi::InitialiseLocalisationZiroduzi(&m_texts);
        auto* haptics =
            Engine::GameObject::Create("Haptics")->AddComponent<ZBHaptics::HapticsManager>();
        // NotingHaptics is given the fixture's own hapticKinds to write to, which is what Pulses
        // counts.
        haptics->Initialise(std::make_unique<ChaseTest::NotingHaptics>(hapticKinds));
        ZBCore::Ziroduzi::InitialiseHapticsZiroduzi(
            Engine::Ref<ZBHaptics::HapticsManager>(haptics));
        canvas = Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("PanelCanvas");
        canvas->transformAs<Engine::UI::RectTransform>()->Stretch();
        canvas->AddComponent<Engine::UI::Canvas>();
        // Kept in the order sent, so a test can check the sequence as well as the number of
        // decisions.
        GameplayEvents::DecisionInputEvent.Subscribe(
            ZBCore::Events::SubscriberId::Key(this, 100),
            [this](Stage::StagePassStates state) { decisions.push_back(state); });
    }
    void TearDown() override {
        GameManagerFixture::TearDown();
        // Runs after the game is torn down. The overlay's entries are symbolic links, and
        // remove_all deletes the links without following them, so the packaged files and fixtures
        // stay. The path is empty when the test made no overlay.
        if (!m_overlay.empty()) std::filesystem::remove_all(m_overlay);
    }

    static void AdsOff() {
        // ToggleAds flips the setting, so it is called only while ads are on; a second AdsOff then
        // changes nothing.
        if (DebugSettingsManager::Instance()->adsEnabled())
            DebugSettingsManager::Instance()->ToggleAds();
    }

    // A police scene's root (no timelines unless given).
    static LevelRoot& Root() {
        return *Engine::GameObject::Create("PoliceRoot")->AddComponent<LevelRoot>();
    }

    // A packaged template on the panel canvas.
    Engine::GameObject& Place(const char* path) {
        Engine::GameObject* object = Engine::Templates::Instantiate(path, canvas);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }

    // The packaged files plus this folder's fixture timelines ("Timelines/…").
    void WithFixtureTimelines() {
        namespace fs = std::filesystem;
        // Taken before SetRoot replaces it. Call this once per test: a second call would find the
        // overlay as the root and delete it before reading it.
        const fs::path packaged = Platform::Resources::Root();
        // The process id keeps test processes running side by side out of each other's overlay.
        m_overlay = fs::temp_directory_path() / ("panels_overlay_" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left, since creating a link
        // over an existing entry fails.
        fs::remove_all(m_overlay);
        fs::create_directories(m_overlay);
        // The packaged timelines give way to the fixtures'.
        for (const auto& entry : fs::directory_iterator(packaged))
            if (entry.path().filename() != "Timelines")
                fs::create_directory_symlink(entry.path(), m_overlay / entry.path().filename());
        fs::create_directory_symlink(
            fs::path(POLICE_TEST_FIXTURES_DIR) / "game/police/panels/Timelines",
            m_overlay / "Timelines");
        // Comes last, once the overlay is complete. Timelines now resolve to the fixtures alone,
        // everything else to the packaged files.
        Platform::Resources::SetRoot(m_overlay.string());
    }

    long Pulses(ZBHaptics::HapticsManager::HapticType type) const {
        return std::count(hapticKinds.begin(), hapticKinds.end(), static_cast<int>(type));
    }
    long Count(const std::string& line) const {
        // Matches whole lines: "interstitial driving_lose" is counted, but "interstitial" by
        // itself would find none.
        return std::count(journal.begin(), journal.end(), line);
    }
    long Decisions(Stage::StagePassStates state) const {
        return std::count(decisions.begin(), decisions.end(), state);
    }

    void Seconds(double seconds) {
        // Rounds to the nearest frame, so a product just below a whole number does not lose one:
        // 2.9 s gives 174 frames and 1.0 / 60 gives 1. Anything under half a frame steps nothing.
        const int frames = static_cast<int>(std::lround(seconds * 60.0));
        for (int i = 0; i < frames; ++i)
            host.Step();
    }

    // Null when no cover exists, which is how the tests tell that the screen is uncovered.
    static PopUpTransition* Transition() {
        return Engine::GameObject::FindObjectOfType<PopUpTransition>(true);
    }

    ScriptedAds* scripted = nullptr;
    Engine::GameObject* canvas = nullptr;
    std::vector<int> hapticKinds;
    std::vector<Stage::StagePassStates> decisions;

private:
    // The localisation facade is given this object's address, so it is a member and not a local of
    // SetUp.
    ZBLocalisation::TextManager m_texts;
    std::filesystem::path m_overlay;
};

}  // namespace PanelsTest
