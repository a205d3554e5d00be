/*
 * Boots the core with a save manager, canvas, use statistics, analytics and audio, so that toolkit
 * code can be tested across several runs of the program. SetUp registers the types and calls Boot,
 * which builds the objects in order of dependence and hands them to the core's access points as
 * raw pointers. The fixture owns those objects, so Restart and TearDown reset the access points
 * before anything is replaced or destroyed. Restart saves, clears the static state and boots
 * again, while the analytics journal stays with the fixture.
 */
#pragma once

#include "PackagedPaths.h"
#include "core/Analytics/CurrencyTransactionSchema.h"
#include "core/Analytics/GameLevelProgressSchema.h"
#include "core/Analytics/PlayerInteractionSchema.h"
#include "core/Analytics/ProgressionSchema.h"
#include "core/Audio/AudioManager.h"
#include "core/Events/CoreEvents.h"
#include "core/SaveData/BucketBase.h"
#include "core/SaveData/SaveDataManager.h"
#include "core/Services/IAnalytics.h"
#include "core/StartupTestSupport.h"
#include "core/UI/CoreUI.h"
#include "core/UI/PopUpBase.h"
#include "core/UseStats/UseStatsManager.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/AudioAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "gameplay/common/GameBinding.h"
#include "gameplay/common/GameplayTypes.h"
#include "gameplay/economy/ExperienceManager.h"
#include "gameplay/economy/GameProgressManager.h"
#include "gameplay/economy/OfflineEarningsPopUp.h"
#include "gameplay/economy/Ranking.h"
#include "gameplay/economy/ResourcesManager.h"
#include "gameplay/economy/ScoreManager.h"
#include "gameplay/economy/SimpleBank.h"
#include "gameplay/economy/UpgradeManager.h"
#include "platform/anim/AnimTypes.h"
#include "platform/device/Prefs.h"
#include "platform/device/Resources.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UITypes.h"
#include "support/RecordingAnalytics.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace ToolkitTest {

// The toolkit's save keys, in a bucket of their own (the game's bucket declares the same ones).
class ToolkitBucket final : public ZBCore::SaveData::BucketBase {
public:
    static constexpr const char* STORE_KEY = "BUCKET_TOOLKIT_TEST";

    std::string_view GetBucketKey() const override { return STORE_KEY; }
    void AddKeys(ZBCore::SaveData::KeyBucketDict& keyBucketDict) override {
        for (const char* key :
             {"simple_bank_money", "best_score", "current_xp", "current_level",
              "progress_manager_level", "progress_manager_stage", "upgrade_manager_upgrade",
              "while_away_time_stamp", "upgrade_purchased", "upgrade_unafford_cost",
              "upgrade_afford_cost", "upgrade_decay"})
            RegisterKey(keyBucketDict, key);
    }
};

// The default project delegate, adding the toolkit's test bucket alone. A derived fixture swaps it
// by overriding ProjectBuckets.
class ToolkitSaveData final : public ZBCore::SaveData::SaveDataManager::IDelegate {
public:
    void CreateProjectBuckets(
        std::vector<std::unique_ptr<ZBCore::SaveData::BucketBase>>& bucketsToAdd) override {
        bucketsToAdd.push_back(std::make_unique<ToolkitBucket>());
    }
};

// How the toolkit's records show in the analytics journal: the name, then what each record
// type carries.
inline std::string Describe(const ZBAnalytics::Analytics::BaseSchema& schema) {
    using namespace ZBAnalytics::Analytics;
    // The event name and a space open every line, whatever the record type. Tests compare these
    // strings, so a change of separator or order here changes what they must expect.
    std::string line = schema.GetEventName() + " ";
    if (const auto* p = dynamic_cast<const GameLevelProgressSchema*>(&schema)) {
        // Integer level 3 and stage 1 with context "win" give the event name, then "3,1,win".
        return line + std::to_string(p->Level()) + "," + std::to_string(p->Stage()) + "," +
               p->StageContext();
    }
    if (const auto* c = dynamic_cast<const CurrencyTransactionSchema*>(&schema)) {
        // A space follows the currency and commas separate the rest, as in "coins 50,150,shop" for
        // integer amounts. Floating amounts would print with six decimals, since std::to_string is
        // used.
        return line + c->GameCurrencyType() + " " + std::to_string(c->Adjustment()) + "," +
               std::to_string(c->Balance()) + "," + c->Context();
    }
    if (const auto* p = dynamic_cast<const ProgressionSchema*>(&schema)) {
        return line + p->ActionType() + "," + p->Description() + "," + std::to_string(p->Value());
    }
    if (const auto* i = dynamic_cast<const PlayerInteractionSchema*>(&schema)) {
        return line + i->SystemInteractWith() + "," +
               PlayerInteractionSchema::ActionName(i->Action()) + "," +
               std::to_string(i->Value());
    }
    // A record type not handled above still leaves a line in the journal, ending in "?", so it can
    // be noticed and counted.
    return line + "?";
}

// Hands the core its canvas.
class CanvasDelegate final : public Engine::Component, public ZBCore::CoreUI::IDelegate {
public:
    // Set by Boot before the delegate is handed to the core; until then GetCanvas returns an empty
    // reference.
    Engine::Ref<Engine::Component> canvas;

    // The pop-up templates are left empty, so this delegate supplies a canvas and nothing else.
    Engine::TemplateRef GetInfoPopUp() const override { return {}; }
    Engine::Ref<Engine::Component> GetCanvas() const override { return canvas; }
    Engine::TemplateRef GetForceConnectionPopUp() const override { return {}; }
    Engine::TemplateRef GetIDFAPopUp() const override { return {}; }
    Engine::TemplateRef GetZembraIDFAPopUp() const override { return {}; }
};

// A process with the core's saves, a canvas and recording analytics, the toolkit's types
// registered and the packaged resources; Restart is the next run of the program, which
// sees only what was saved.
class ToolkitFixture : public CoreTest::StartupFixture {
protected:
    void SetUp() override {
        // The base is set up first, and the types are registered before Boot creates canvas
        // objects. ResetToolkit runs ahead of Boot so that nothing left in the statics reaches the
        // first run.
        StartupFixture::SetUp();
        Platform::Resources::SetRoot(POLICE_DEFAULT_RESOURCES_DIR);
        Engine::RegisterAnimTypes();
        Engine::UI::RegisterUITypes();
        ZBGameplay::RegisterGameplayTypes();
        ResetToolkit();
        Boot();
    }
    void TearDown() override {
        // The access points are reset while the objects they were given still exist; the fixture's
        // members are destroyed only after TearDown. The base is torn down last, the reverse of
        // SetUp.
        ZBCore::Ziroduzi::Reset();
        Engine::HeadlessHost::Reset();
        ResetToolkit();
        StartupFixture::TearDown();
    }

    static void ResetToolkit() {
        // Events and singletons here are static and outlive a run. Clearing the events drops their
        // subscribers, so a handler from an earlier run isn't called in the next. A new static
        // event in the toolkit needs its line here.
        ZBGameplay::GameBinding::Reset();
        ZBGameplay::OfflineEarningsPopUp::Reset();
        ZBGameplay::Ranking::Clear();
        ZBGameplay::Ranking::RankingChanged.Clear();
        ZBGameplay::GameProgressManager::LevelCompleted.Clear();
        ZBGameplay::SimpleBank::MoneyValueChanged.Clear();
        ZBGameplay::UpgradeManager::UpgradeUpgraded.Clear();
        ZBGameplay::UpgradeManager::Configured.Clear();
        ZBGameplay::ResourcesManager::ResourceValueChanged.Clear();
        ZBGameplay::ExperienceManager::XPChanged.Clear();
        ZBGameplay::ExperienceManager::LevelUp.Clear();
        ZBGameplay::ScoreManager::ScoreChanged.Clear();
        ZBGameplay::ScoreManager::PlacementChanged.Clear();
        ZBCore::UI::PopUpBase::Reset();
    }

    // The project's buckets for this run (the toolkit's test bucket unless a test says otherwise).
    virtual ZBCore::SaveData::SaveDataManager::IDelegate* ProjectBuckets() { return &m_buckets; }

    void Boot() {
        // On a restart the assignment destroys the previous manager, which is why Restart resets
        // the access points before it calls Boot.
        m_save = std::make_unique<ZBCore::SaveData::SaveDataManager>();
        // ProjectBuckets is virtual, so a derived fixture's keys are in place before anything
        // below uses the saves.
        m_save->Initialise(ProjectBuckets());
        m_canvas = Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("CoreCanvas");
        m_canvas->transformAs<Engine::UI::RectTransform>()->Stretch();
        auto* canvasDelegate = m_canvas->AddComponent<CanvasDelegate>();
        // The canvas is stored before SetDelegate, so the core never holds a delegate without one.
        canvasDelegate->canvas = m_canvas->AddComponent<Engine::UI::Canvas>();
        m_coreUI = std::make_unique<ZBCore::CoreUI>();
        m_coreUI->SetDelegate(Engine::Ref<ZBCore::CoreUI::IDelegate>(canvasDelegate));
        m_useStats = std::make_unique<ZBCore::Stats::UseStatsManager>();
        // Use statistics take the save manager by pointer, so it must be initialised first and
        // must live longer.
        m_useStats->Initialise(m_save.get());
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(m_save.get(), m_useStats.get(), {}, nullptr,
                                                 m_coreUI.get(), nullptr, nullptr, {}, nullptr);
        // Set before the analytics are registered, so that records are described from the first
        // one on. The same recorder fills both arguments of the call below.
        analytics.describe = Describe;
        ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(&analytics, &analytics);
        ZBCore::Ziroduzi::InitialiseAudioZiroduzi(&m_audio);
    }

    // Saves as a pause does, ends the run and starts the next one.
    void Restart() {
        // The pause comes first, while the save manager is still registered and the engine still
        // runs. Anything a test changes after this call is not part of that save. The order that
        // follows is access points, engine, statics, preferences and then a new Boot.
        m_save->DoOnApplicationPause(true);
        ZBCore::Ziroduzi::Reset();
        Engine::HeadlessHost::Reset();
        ResetToolkit();
        Platform::Prefs::Reset();
        Boot();
    }

    // Frames until `done` holds, at most `max`; the number run.
    int RunUntil(const std::function<bool()>& done, int max = 600) {
        int n = 0;
        // The condition is tested before each frame, so 0 means it already held, and 3 means it
        // first held after the third frame. A result equal to max doesn't tell success from giving
        // up, so check the condition itself as well. With a max of 0 no frame runs.
        while (!done() && n < max) {
            host.Step();
            ++n;
        }
        return n;
    }

    // Not remade by Boot, so the journal can span a restart.
    TestSupport::RecordingAnalytics analytics;
    ToolkitSaveData m_buckets;
    // Declared before m_useStats, which points at it: members are destroyed in reverse order, so
    // the statistics go first. Keep this order.
    std::unique_ptr<ZBCore::SaveData::SaveDataManager> m_save;
    std::unique_ptr<ZBCore::CoreUI> m_coreUI;
    std::unique_ptr<ZBCore::Stats::UseStatsManager> m_useStats;
    ZBAudio::AudioManager m_audio;
    // Not owned here. Boot points it at a new object each run, so a pointer copied before Restart
    // is out of date.
    Engine::GameObject* m_canvas = nullptr;
};

}  // namespace ToolkitTest
