#pragma once

#include "gameplay/GameplayTestSupport.h"
#include "gameplay/ToolkitTestSupport.h"

#include "core/Analytics/GenericEvent.h"
#include "core/Services/IAdsManager.h"
#include "core/Services/IAnalytics.h"
#include "core/UI/ScreenManager.h"
#include "core/Utils/Compression.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "game/GameTypes.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameSceneManager.h"
#include "game/flow/GameplayConfig.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/LevelData.h"
#include "game/flow/LevelManager.h"
#include "game/flow/SaveData/ProjectSaveDataInterface.h"
#include "platform/audio/AudioTypes.h"
#include "platform/device/Prefs.h"
#include "platform/engine/SceneManager.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "settings/GameSettings.h"
#include "support/HeldSettings.h"
#include "support/RecordingAnalytics.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

namespace GameFlowTest {

// One journal for everything a flow does, in order.
using Journal = std::vector<std::string>;

// Ads that end every interstitial at once and note what they were asked.
class RecordingAds final : public Engine::Component, public ZBCore::Services::IAdsManager {
public:
    void CoreInitialisationCompleted() override {}
    void DoOnApplicationPause(bool) override {}
    bool CanShowIntersitial(const std::string&) override { return true; }
    void TryToShowInterstitial(const std::string& location, std::function<void()> done) override {
        if (journal) journal->push_back("interstitial " + location);
        if (done) done();
    }
    bool CanShowRewardAd(const std::string&) override { return true; }
    void ShowRewardAdAd(const std::string&, std::function<void(VideoResult)> done) override {
        if (done) done(Finished);
    }
    void EnableBannerAds(bool enabled) override { bannersOn = enabled; }
    void SetBannerSizeToRegular() override {}
    void SetBannerSizeToRectangular() override {}
    bool IsAdShowing() const override { return showing; }

    Journal* journal = nullptr;
    bool bannersOn = false;
    bool showing = false;  // what IsAdShowing answers
};

// Ads that end interstitials at once and keep each rewarded video running
// until the test finishes or fails it.
class HeldVideoAds final : public Engine::Component, public ZBCore::Services::IAdsManager {
public:
    void CoreInitialisationCompleted() override {}
    void DoOnApplicationPause(bool) override {}
    bool CanShowIntersitial(const std::string&) override { return true; }
    void TryToShowInterstitial(const std::string& location, std::function<void()> done) override {
        interstitials.push_back(location);
        if (done) done();
    }
    bool CanShowRewardAd(const std::string&) override { return true; }
    void ShowRewardAdAd(const std::string& location,
                        std::function<void(VideoResult)> done) override {
        videos.push_back(location);
        pending = std::move(done);
    }
    void EnableBannerAds(bool) override {}
    void SetBannerSizeToRegular() override {}
    void SetBannerSizeToRectangular() override {}
    bool IsAdShowing() const override { return static_cast<bool>(pending); }

    void End(VideoResult result) {
        ASSERT_TRUE(pending) << "no video is running";
        std::exchange(pending, nullptr)(result);
    }

    std::vector<std::string> interstitials;
    std::vector<std::string> videos;
    std::function<void(VideoResult)> pending;
};

// Keyed records as the game's tests read them from the recording analytics (a join of a key
// with no open record makes a new record there, as the real manager does, counted as a stray
// join): a closed one's name and parameters, the open ones of a name.
struct ClosedRecord {
    std::string name;
    std::map<std::string, ZBAnalytics::Analytics::GenericEvent::Value> params;
};
inline ClosedRecord AsClosed(const ZBCore::Services::IAnalyticsManager::OpenSchemaPtr& record) {
    const auto* generic = dynamic_cast<const ZBAnalytics::Analytics::GenericEvent*>(record.get());
    return generic ? ClosedRecord{generic->GetEventName(), generic->Params()}
                   : ClosedRecord{record ? record->GetEventName() : std::string(), {}};
}
inline std::vector<ClosedRecord> ClosedNamed(const TestSupport::RecordingAnalytics& records,
                                             const std::string& name) {
    std::vector<ClosedRecord> out;
    for (const auto& record : records.closed) {
        ClosedRecord c = AsClosed(record);
        if (c.name == name) out.push_back(std::move(c));
    }
    return out;
}
inline std::vector<std::shared_ptr<ZBAnalytics::Analytics::GenericEvent>> OpenNamed(
    const TestSupport::RecordingAnalytics& records, const std::string& name) {
    std::vector<std::shared_ptr<ZBAnalytics::Analytics::GenericEvent>> out;
    for (const auto& [key, record] : records.open) {
        auto generic = std::dynamic_pointer_cast<ZBAnalytics::Analytics::GenericEvent>(record);
        if (generic && generic->GetEventName() == name) out.push_back(generic);
    }
    return out;
}
// A parameter of a closed record; -1 or "<none>" when it is not there.
inline std::int32_t Int(const ClosedRecord& record, const std::string& wireName) {
    const auto found = record.params.find(wireName);
    const auto* value =
        found == record.params.end() ? nullptr : std::get_if<std::int32_t>(&found->second);
    return value ? *value : -1;
}
inline std::string Str(const ClosedRecord& record, const std::string& wireName) {
    const auto found = record.params.find(wireName);
    const auto* value =
        found == record.params.end() ? nullptr : std::get_if<std::string>(&found->second);
    return value ? *value : "<none>";
}

// A level of the packaged placeholder scenes (or the scenes given).
inline LevelData Level(const std::string& id, int decisions = 1,
                       const std::string& chase = "Level1Chase",
                       const std::string& police = "Level1Police") {
    LevelData level;
    level.clientID = id;
    level.chaseScene.m_name = chase;
    level.policeScene.m_name = police;
    level.decisionsList.resize(static_cast<std::size_t>(decisions));
    return level;
}

// A run of the game: the toolkit's process with the game's buckets, types
// and packaged resources, recording ads and a settings document the test
// sets.
class GameFlowFixture : public ToolkitTest::ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        ResetGame();
        RegisterGameTypes();
        // The packaged levels carry render data (a lighting asset's sky material).
        Engine::RegisterRenderTypes();
        Engine::RegisterAudioTypes();
        RegisterServices();
    }
    void TearDown() override {
        ResetGame();
        ToolkitFixture::TearDown();
    }

    ZBCore::SaveData::SaveDataManager::IDelegate* ProjectBuckets() override {
        return Engine::GameObject::Create("Interfaces")->AddComponent<ProjectSaveDataInterface>();
    }

    static void ResetGame() {
        GameplayEvents::Reset();
        GameSceneManager::LevelSceneLoadFailed.Clear();
        GameplayConfig::Reset();
    }

    void RegisterServices() {
        ZBCore::Ziroduzi::InitialiseGameSettingsZiroduzi(&settings);
        ads = Engine::GameObject::Create("AdsManager")->AddComponent<RecordingAds>();
        ads->journal = &journal;
        ZBCore::Ziroduzi::InitialiseAdsZiroduzi(Engine::Ref<ZBCore::Services::IAdsManager>(
            static_cast<ZBCore::Services::IAdsManager*>(ads)));
    }

    // Notes the hub's flow events and the engine's scene loads in the journal.
    void JournalFlow() {
        using ZBCore::Events::SubscriberId;
        GameplayEvents::RestartingDrivingMinigameEvent.Subscribe(
            SubscriberId::Key(this, 1), [this] { journal.push_back("restarting"); });
        GameplayEvents::RestartedDrivingMinigameEvent.Subscribe(
            SubscriberId::Key(this, 2), [this] { journal.push_back("restarted"); });
        GameplayEvents::LevelGeneratedEvent.Subscribe(SubscriberId::Key(this, 3),
                                                      [this] { journal.push_back("generated"); });
        GameplayEvents::KeldorCopSceneLoadedEvent.Subscribe(
            SubscriberId::Key(this, 4), [this] { journal.push_back("police loaded"); });
        GameplayEvents::GameStarted.Subscribe(SubscriberId::Key(this, 5),
                                              [this] { journal.push_back("started"); });
        Engine::SceneManager::sceneLoaded().Subscribe(
            [this](Engine::Scene s, Engine::LoadSceneMode) {
                journal.push_back("loaded " + s.name());
            });
        Engine::SceneManager::sceneUnloaded().Subscribe(
            [this](Engine::Scene s) { journal.push_back("unloaded " + s.name()); });
    }

    // A settings document with a gameplay section.
    ZBGameSettings::GameSettings::GameplaySettings& GameplaySection() {
        if (!settings.document)
            settings.document = std::make_shared<ZBGameSettings::GameSettings>();
        if (!settings.document->gameplaySettings)
            settings.document->gameplaySettings =
                std::make_unique<ZBGameSettings::GameSettings::GameplaySettings>();
        return *settings.document->gameplaySettings;
    }

    // Frames for scene loads and fades to finish.
    void Settle(int frames = 90) {
        for (int i = 0; i < frames; ++i)
            host.Step();
    }

    // Names of the loaded scenes, in load order (the test's own scene first).
    static std::vector<std::string> LoadedScenes() {
        std::vector<std::string> names;
        for (const Engine::Scene& scene : Engine::SceneManager::GetLoadedScenes())
            names.push_back(scene.name());
        return names;
    }

    // The name of the top screen's object; "" for none.
    static std::string TopScreen() {
        auto* screen = ZBCore::UI::ScreenManager::Instance()->GetCurrentScreen();
        return screen ? screen->gameObject().name() : std::string();
    }

    // The stored record of a bucket, decoded, after a save.
    nlohmann::json StoredBucket(const std::string& storeKey) {
        m_save->DoOnApplicationPause(true);
        const nlohmann::json envelope =
            nlohmann::json::parse(Platform::Prefs::GetString(storeKey), nullptr, false);
        if (!envelope.is_object() || !envelope.value("compressed", false)) return nullptr;
        const auto plain =
            ZBCore::Utils::Compression::DecompressStringGZip(envelope.value("data", std::string()));
        return nlohmann::json::parse(plain.value_or(""), nullptr, false);
    }

    TestSupport::HeldSettings settings;
    RecordingAds* ads = nullptr;
    Journal journal;
};

// The game's opening scene: its stretched canvas, the one packaged level
// "level_1", and the game manager placed as that scene places it.
class GameManagerFixture : public GameFlowFixture {
protected:
    void SetUp() override {
        GameFlowFixture::SetUp();
        m_gameCanvas =
            Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("GameCanvas");
        m_gameCanvas->transformAs<Engine::UI::RectTransform>()->Stretch();
        m_gameCanvas->AddComponent<Engine::UI::Canvas>();
        LevelManager::Instance()->SetPackagedLevels({Level("level_1")});
    }

    // Its Init runs the start-up.
    GameManager& StartManager() {
        return GameplayTest::Build<GameManager>(
            "GameManager", R"({"m_canvas": {"ref": "GameCanvas", "component": "UI.Canvas"}})",
            {m_gameCanvas});
    }

    Engine::GameObject* m_gameCanvas = nullptr;
};

}  // namespace GameFlowTest
