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
#include "core/Ziroduzi.h"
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
#include "support/KeptRecords.h"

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

class ToolkitSaveData final : public ZBCore::SaveData::SaveDataManager::IDelegate {
public:
    void CreateProjectBuckets(
        std::vector<std::unique_ptr<ZBCore::SaveData::BucketBase>>& bucketsToAdd) override {
        bucketsToAdd.push_back(std::make_unique<ToolkitBucket>());
    }
};

// Both analytics services in one, noting every call in one journal, in order.
class RecordingAnalytics final : public ZBCore::Services::IAnalyticsHandler,
                                 public TestSupport::FreshOpenEvents {
public:
    std::vector<std::string> journal;
    std::vector<ClosedSchemaPtr> records;
    // Runs as each record arrives, before it is noted (what was saved by then, say).
    std::function<void()> onRecord;

    static std::string Text(const Param::Value& value) {
        return std::visit(
            [](const auto& v) -> std::string {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                    return "null";
                } else if constexpr (std::is_same_v<T, std::string>) {
                    return v;
                } else if constexpr (std::is_same_v<T, bool>) {
                    return v ? "true" : "false";
                } else {
                    return std::to_string(v);
                }
            },
            value);
    }

    // The dispatcher.
    void Initialize(std::optional<std::string>) override {}
    void SendEvent(const std::string& eventName) override {
        journal.push_back("event " + eventName);
    }
    void SendEvent(const std::string& eventName, const std::string& paramName,
                   const std::string& paramVal) override {
        journal.push_back("event " + eventName + " " + paramName + "=" + paramVal);
    }
    void SendEvent(const std::string& eventName, const std::vector<Param>& params) override {
        std::string line = "event " + eventName;
        for (std::size_t i = 0; i < params.size(); ++i)
            line += (i == 0 ? " " : ",") + params[i].name + "=" + Text(params[i].value);
        journal.push_back(line);
    }
    void SendProgressionEvent(int level, int stage, ProgressPhase phase, ProgressState state,
                              int score) override {
        static constexpr const char* STATES[] = {"START", "COMPLETE", "FAIL"};
        journal.push_back("progression " + std::to_string(level) + "," + std::to_string(stage) +
                          "," + STATES[state] + "," + std::to_string(score) +
                          (phase == LEVEL_PROGRESS ? "" : " (other phase)"));
    }
    void SetUserId(const std::string&) override {}
    void FlushSession() override {}

    // The typed-event manager.
    void Initialize() override {}
    void AppSuspendHasBegun(bool) override {}
    void DoOnApplicationPause(bool) override {}
    void AddInstantEvent(ClosedSchemaPtr schema) override {
        if (onRecord) onRecord();
        journal.push_back("record " + Describe(*schema));
        records.push_back(std::move(schema));
    }
    void AddOpenEvent(OpenSchemaPtr) override {}
    int AddOpenEventWithKey(OpenSchemaPtr) override { return 0; }
    OpenSchemaPtr GetOpenOrJoinEvent(std::type_index, const OpenSchemaFactory& make) override {
        journal.push_back("open record joined");
        return make();
    }

    static std::string Describe(const ZBAnalytics::Analytics::ClosedSchema& schema) {
        using namespace ZBAnalytics::Analytics;
        std::string line = schema.GetEventName() + " ";
        if (const auto* p = dynamic_cast<const GameLevelProgressSchema*>(&schema)) {
            return line + std::to_string(p->Level()) + "," + std::to_string(p->Stage()) + "," +
                   p->StageContext();
        }
        if (const auto* c = dynamic_cast<const CurrencyTransactionSchema*>(&schema)) {
            return line + c->GameCurrencyType() + " " + std::to_string(c->Adjustment()) + "," +
                   std::to_string(c->Balance()) + "," + c->Context();
        }
        if (const auto* p = dynamic_cast<const ProgressionSchema*>(&schema)) {
            return line + p->ActionType() + "," + p->Description() + "," +
                   std::to_string(p->Value());
        }
        if (const auto* i = dynamic_cast<const PlayerInteractionSchema*>(&schema)) {
            return line + i->SystemInteractWith() + "," +
                   PlayerInteractionSchema::ActionName(i->Action()) + "," +
                   std::to_string(i->Value());
        }
        return line + "?";
    }

    // Lines starting with `prefix`.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& line : journal) {
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        }
        return out;
    }
};

// Hands the core its canvas.
class CanvasDelegate final : public Engine::Component, public ZBCore::CoreUI::IDelegate {
public:
    Engine::Ref<Engine::Component> canvas;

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
        StartupFixture::SetUp();
        Platform::Resources::SetRoot(POLICE_DEFAULT_RESOURCES_DIR);
        Engine::RegisterAnimTypes();
        Engine::UI::RegisterUITypes();
        ZBGameplay::RegisterGameplayTypes();
        ResetToolkit();
        Boot();
    }
    void TearDown() override {
        ZBCore::Ziroduzi::Reset();
        Engine::HeadlessHost::Reset();
        ResetToolkit();
        StartupFixture::TearDown();
    }

    static void ResetToolkit() {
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
        m_save = std::make_unique<ZBCore::SaveData::SaveDataManager>();
        m_save->Initialise(ProjectBuckets());
        m_canvas = Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("CoreCanvas");
        m_canvas->transformAs<Engine::UI::RectTransform>()->Stretch();
        auto* canvasDelegate = m_canvas->AddComponent<CanvasDelegate>();
        canvasDelegate->canvas = m_canvas->AddComponent<Engine::UI::Canvas>();
        m_coreUI = std::make_unique<ZBCore::CoreUI>();
        m_coreUI->SetDelegate(Engine::Ref<ZBCore::CoreUI::IDelegate>(canvasDelegate));
        m_useStats = std::make_unique<ZBCore::Stats::UseStatsManager>();
        m_useStats->Initialise(m_save.get());
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(m_save.get(), m_useStats.get(), {}, nullptr,
                                                 m_coreUI.get(), nullptr, nullptr, {}, nullptr);
        ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(&analytics, &analytics);
        ZBCore::Ziroduzi::InitialiseAudioZiroduzi(&m_audio);
    }

    // Saves as a pause does, ends the run and starts the next one.
    void Restart() {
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
        while (!done() && n < max) {
            host.Step();
            ++n;
        }
        return n;
    }

    RecordingAnalytics analytics;
    ToolkitSaveData m_buckets;
    std::unique_ptr<ZBCore::SaveData::SaveDataManager> m_save;
    std::unique_ptr<ZBCore::CoreUI> m_coreUI;
    std::unique_ptr<ZBCore::Stats::UseStatsManager> m_useStats;
    ZBAudio::AudioManager m_audio;
    Engine::GameObject* m_canvas = nullptr;
};

}  // namespace ToolkitTest
