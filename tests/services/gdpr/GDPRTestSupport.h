#pragma once

#include "core/StartupTestSupport.h"

#include "PackagedPaths.h"
#include "core/Analytics/PlayerPopupSchema.h"
#include "core/Localisation/TextManager.h"
#include "core/SaveData/SaveDataManager.h"
#include "core/Services/IAnalytics.h"
#include "core/Services/IGameSettingsManager.h"
#include "core/Services/IServer.h"
#include "core/UI/CoreUI.h"
#include "core/UI/PopUpBase.h"
#include "core/UseStats/UseStatsManager.h"
#include "core/Utils/DeviceSettingsManager.h"
#include "core/json/JsonSerializer.h"
#include "platform/anim/AnimTypes.h"
#include "platform/device/Resources.h"
#include "platform/device/UrlOpener.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UITypes.h"
#include "server/Request.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerCache.h"
#include "server/ServerEvents.h"
#include "services/gdpr/GDPRAnswers.h"
#include "services/gdpr/GDPREvents.h"
#include "services/gdpr/GDPRInterface.h"
#include "services/gdpr/GDPRTypes.h"
#include "settings/GameSettings.h"
#include "settings/GameSettingsEvents.h"
#include "support/KeptRecords.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

namespace GDPRTest {

// One consent element as it went to the backend.
struct Sent {
    std::string consentId;
    std::string status;
    std::int64_t deviceTime = 0;

    friend bool operator==(const Sent&, const Sent&) = default;
    friend void PrintTo(const Sent& s, std::ostream* os) {
        *os << "{" << s.consentId << ", " << s.status << ", " << s.deviceTime << "}";
    }
};

// The backend client as far as consent goes: each queued request kept with its
// callbacks, so a test decides whether and how it is answered.
class RecordingServer final : public ZBCore::Services::IServer {
public:
    struct Queued {
        std::shared_ptr<ZBServer::Request> request;
        ErrorCallback error;
        FinishedCallback finished;
        nlohmann::json args;
    };

    std::string QueueRequest(std::shared_ptr<ZBServer::Request> request, const std::string&,
                             ErrorCallback errorCallback, FinishedCallback finishedCallback,
                             CacheCallback, std::int64_t, float) override {
        const auto text = ZBCore::Utils::JsonSerializer::JsonEncode(request->requestData.args);
        queued.push_back({request, std::move(errorCallback), std::move(finishedCallback),
                          nlohmann::json::parse(text.value_or("{}"))});
        return "key-" + std::to_string(queued.size());
    }
    void WriteOutCache(bool) override {}
    bool IsCurrentEnvironmentLive() const override { return false; }
    std::string GetAuthPlayerId() const override { return playerId; }
    std::string GetAuthInstallId() const override { return "install-1"; }
    std::string GetAuthGameEditionId() const override { return "android"; }
    void DoOnApplicationPause(bool) override {}
    void DoOnApplicationQuit() override {}

    // Every consent element sent, in order.
    std::vector<Sent> SentElements() const {
        std::vector<Sent> out;
        for (const auto& q : queued) {
            if (q.request->endpoint != "gdpr") continue;
            for (const auto& e : q.args.value("consent_list", nlohmann::json::array()))
                out.push_back({e.value("consent_id", ""), e.value("status", ""),
                               e.value("device_time", std::int64_t{0})});
        }
        return out;
    }
    std::vector<Sent> SentFor(const std::string& consentId) const {
        std::vector<Sent> out;
        for (const Sent& s : SentElements())
            if (s.consentId == consentId) out.push_back(s);
        return out;
    }
    // Answers request i as the backend taking it, or refusing it.
    void Deliver(std::size_t i) {
        ZBServer::ServerCache cache;
        ZBServer::ResponseObjectHandler answer(cache);
        if (queued.at(i).finished) queued.at(i).finished(answer);
    }
    void Refuse(std::size_t i) {
        JsonTable error;
        if (queued.at(i).error) queued.at(i).error(error);
    }

    std::vector<Queued> queued;
    std::string playerId = "player-7";
};

// Named events with their parameters in order, as one line each.
class RecordingAnalytics final : public ZBCore::Services::IAnalyticsHandler,
                                 public TestSupport::FreshOpenEvents {
public:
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

    void Initialize(std::optional<std::string>) override {}
    void SendEvent(const std::string& eventName) override { Note(eventName); }
    void SendEvent(const std::string& eventName, const std::string& paramName,
                   const std::string& paramVal) override {
        Note(eventName + " " + paramName + "=" + paramVal);
    }
    void SendEvent(const std::string& eventName, const std::vector<Param>& params) override {
        std::string line = eventName;
        for (std::size_t i = 0; i < params.size(); ++i)
            line += (i == 0 ? " " : ",") + params[i].name + "=" + Text(params[i].value);
        Note(line);
    }
    void SendProgressionEvent(int, int, ProgressPhase, ProgressState, int) override {}
    void SetUserId(const std::string&) override {}
    void FlushSession() override {}
    void Initialize() override {}
    void AppSuspendHasBegun(bool) override {}
    void DoOnApplicationPause(bool) override {}
    void AddInstantEvent(ClosedSchemaPtr) override {}
    void AddOpenEvent(OpenSchemaPtr) override {}
    // Pop-up records are kept open by key until closed; a close notes the close type.
    int AddOpenEventWithKey(OpenSchemaPtr schema) override {
        open[++m_lastKey] = std::move(schema);
        return m_lastKey;
    }
    OpenSchemaPtr GetOpenOrJoinEvent(std::type_index, const OpenSchemaFactory& make) override {
        return make();
    }
    OpenSchemaPtr GetOpenOrJoinEventWithKey(std::type_index, int key,
                                            const OpenSchemaFactory& make) override {
        const auto found = open.find(key);
        return found != open.end() ? found->second : make();
    }
    void CloseOpenEventWithKey(std::type_index, int key) override {
        const auto found = open.find(key);
        if (found == open.end()) return;
        if (auto popup =
                std::dynamic_pointer_cast<ZBAnalytics::Analytics::PlayerPopupSchema>(found->second))
            closeTypes.push_back(popup->CloseType());
        open.erase(found);
    }

    // Lines starting with `prefix`.
    std::vector<std::string> Named(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& line : events)
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }

    std::vector<std::string> events;
    std::map<int, OpenSchemaPtr> open;
    std::vector<std::string> closeTypes;
    // Runs before each event is noted (what the program had done by then).
    std::function<void(const std::string&)> onEvent;

private:
    void Note(std::string line) {
        if (onEvent) onEvent(line);
        events.push_back(std::move(line));
    }

    int m_lastKey = 0;
};

// The settings document the test holds.
struct HeldSettings final : ZBCore::Services::IGameSettingsManager {
    std::shared_ptr<ZBGameSettings::GameSettings> GetGameSettings() override { return document; }
    std::shared_ptr<const ZBCore::Services::CoreSettingsView> GetCoreSettings() override {
        return nullptr;
    }
    void DoOnApplicationPause(bool) override {}

    std::shared_ptr<ZBGameSettings::GameSettings> document =
        std::make_shared<ZBGameSettings::GameSettings>();
};

// Hands the core its canvas.
class CanvasDelegate final : public Engine::Component, public ZBCore::CoreUI::IDelegate {
public:
    Engine::Ref<Engine::Component> canvas;

    Engine::TemplateRef GetInfoPopUp() const override { return {"Prefabs/Popups/PopUpInfo"}; }
    Engine::Ref<Engine::Component> GetCanvas() const override { return canvas; }
    Engine::TemplateRef GetForceConnectionPopUp() const override { return {}; }
    Engine::TemplateRef GetIDFAPopUp() const override { return {}; }
    Engine::TemplateRef GetZembraIDFAPopUp() const override { return {}; }
};

// The scene's consent interface, with the data a test sets (none, or the packaged asset).
class TestGDPRInterface final : public Engine::Component, public ZBGDPR::IGDPRDelegate {
public:
    std::shared_ptr<const ZBGDPR::GDPRData> GetGDPRData() const override { return data; }
    Engine::TemplateRef GetGDPRPopUpPrefab() const override { return prefab; }

    std::shared_ptr<const ZBGDPR::GDPRData> data;
    Engine::TemplateRef prefab{"Prefabs/Popups/PopUpGDPR"};
};

// A process with the core's saves, use statistics, a canvas, the device's
// settings, the English texts, recording analytics and backend, and a
// settings document the test changes; the packaged resources. Restart is the
// next run of the program: only what was saved is seen.
class GDPRFixture : public CoreTest::StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        Platform::Resources::SetRoot(POLICE_DEFAULT_RESOURCES_DIR);
        Engine::RegisterAnimTypes();
        Engine::UI::RegisterUITypes();
        ZBGDPR::RegisterGDPRTypes();
        ResetHubs();
        Platform::UrlOpener::Reset();
        settings.document->gdpr->enabled = true;
        Boot();
    }
    void TearDown() override {
        ZBCore::Ziroduzi::Reset();
        Engine::HeadlessHost::Reset();
        ResetHubs();
        Platform::UrlOpener::Reset();
        StartupFixture::TearDown();
    }

    static void ResetHubs() {
        ZBGDPR::GDPREvents::Reset();
        ZBGDPR::GDPRAnswers::Reset();
        ZBGameSettings::GameSettingsEvents::Reset();
        ZBServer::ServerEvents::Reset();
        ZBCore::UI::PopUpBase::Reset();
    }

    static void SetCountry(const std::string& country) {
        Platform::Device::EditProfile([&](Platform::DeviceProfile& p) { p.country = country; });
    }

    void Boot() {
        m_save = std::make_unique<ZBCore::SaveData::SaveDataManager>();
        m_save->Initialise(nullptr);
        auto* canvasObject =
            Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("CoreCanvas");
        canvasObject->transformAs<Engine::UI::RectTransform>()->Stretch();
        auto* canvasDelegate = canvasObject->AddComponent<CanvasDelegate>();
        canvasDelegate->canvas = canvasObject->AddComponent<Engine::UI::Canvas>();
        m_coreUI = std::make_unique<ZBCore::CoreUI>();
        m_coreUI->SetDelegate(Engine::Ref<ZBCore::CoreUI::IDelegate>(canvasDelegate));
        m_useStats = std::make_unique<ZBCore::Stats::UseStatsManager>();
        m_useStats->Initialise(m_save.get());
        m_device = Engine::GameObject::Create(ZBCore::Utils::DeviceSettingsManager::OBJECT_NAME)
                       ->AddComponent<ZBCore::Utils::DeviceSettingsManager>();
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(m_save.get(), m_useStats.get(), m_device, nullptr,
                                                 m_coreUI.get(), nullptr, nullptr, {}, nullptr);
        ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(&analytics, &analytics);
        ZBCore::Ziroduzi::InitialiseGameSettingsZiroduzi(&settings);
        ZBCore::Ziroduzi::InitialiseServerZiroduzi(&server, nullptr, nullptr);
        m_text = std::make_unique<ZBLocalisation::TextManager>();
        m_text->Initialise();
        ZBCore::Ziroduzi::InitialiseLocalisationZiroduzi(m_text.get());
        m_interface = Engine::GameObject::Create("Interfaces")->AddComponent<TestGDPRInterface>();
        m_interface->data = m_policy;
    }

    // The packaged consent data asset.
    static std::shared_ptr<const ZBGDPR::GDPRData> PackagedData() {
        ZBGDPR::GDPRInterface packaged;
        packaged.m_gdprData = "Configs/GDPRData";
        return packaged.GetGDPRData();
    }

    // Saves as a pause does, ends the run and starts the next one.
    void Restart() {
        m_save->DoOnApplicationPause(true);
        ZBCore::Ziroduzi::Reset();
        Engine::HeadlessHost::Reset();
        ResetHubs();
        Platform::Prefs::Reset();
        server.queued.clear();
        analytics.events.clear();
        Boot();
    }

    // Ends the run as a kill does: nothing more is saved.
    void Kill() {
        ZBCore::Ziroduzi::Reset();
        Engine::HeadlessHost::Reset();
        ResetHubs();
        Platform::Prefs::Reset();
        server.queued.clear();
        analytics.events.clear();
        Boot();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            host.Step();
    }

    RecordingAnalytics analytics;
    RecordingServer server;
    HeldSettings settings;
    std::unique_ptr<ZBCore::SaveData::SaveDataManager> m_save;
    std::unique_ptr<ZBCore::CoreUI> m_coreUI;
    std::unique_ptr<ZBCore::Stats::UseStatsManager> m_useStats;
    std::unique_ptr<ZBLocalisation::TextManager> m_text;
    ZBCore::Utils::DeviceSettingsManager* m_device = nullptr;
    TestGDPRInterface* m_interface = nullptr;
    // The data asset every run's interface hands over.
    std::shared_ptr<const ZBGDPR::GDPRData> m_policy;
};

}  // namespace GDPRTest
