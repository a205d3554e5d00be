/*
 * Sets up a small but complete process for consent tests and gives them ways to end it, start it
 * again and inspect what it sent. SetUp registers the types, clears the process-wide hubs and
 * calls Boot, which builds the managers in order of dependency and publishes them through the core
 * access functions. Restart and Kill tear this down and call Boot again; they differ in whether a
 * pause save happens first. The free functions turn queued requests into plain consent elements,
 * or answer a request by running its callback.
 */
#pragma once

#include "core/StartupTestSupport.h"

#include "PackagedPaths.h"
#include "core/Analytics/PlayerPopupSchema.h"
#include "core/Localisation/TextManager.h"
#include "core/SaveData/SaveDataManager.h"
#include "core/Services/IAnalytics.h"
#include "core/UI/CoreUI.h"
#include "core/UI/PopUpBase.h"
#include "core/UseStats/UseStatsManager.h"
#include "core/Utils/DeviceSettingsManager.h"
#include "core/json/JsonSerializer.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/LocalisationAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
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
#include "support/FakeServer.h"
#include "support/HeldSettings.h"
#include "support/RecordingAnalytics.h"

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

    // Member-wise equality lets tests compare whole vectors of elements, and googletest finds
    // PrintTo beside the type to show them when they differ.
    friend bool operator==(const Sent&, const Sent&) = default;
    friend void PrintTo(const Sent& s, std::ostream* os) {
        *os << "{" << s.consentId << ", " << s.status << ", " << s.deviceTime << "}";
    }
};

// A queued request's arguments, as the backend would read them.
inline nlohmann::json Args(const TestSupport::FakeServer::Queued& q) {
    // Encodes with the program's own serializer and parses the text again, so tests see what is
    // really written. If encoding yields nothing, the result is an empty object and the request
    // counts as having no consent elements.
    const auto text = ZBCore::Utils::JsonSerializer::JsonEncode(q.request->requestData.args);
    return nlohmann::json::parse(text.value_or("{}"));
}

// Every consent element sent, in order.
inline std::vector<Sent> SentElements(const TestSupport::FakeServer& server) {
    std::vector<Sent> out;
    for (const auto& q : server.queued) {
        if (q.request->endpoint != "gdpr") continue;
        // A request may carry several elements, which are flattened into one list. Missing keys
        // become an empty text or 0. The call to value returns a copy, so the loop does not depend
        // on the temporary from Args.
        for (const auto& e : Args(q).value("consent_list", nlohmann::json::array()))
            out.push_back({e.value("consent_id", ""), e.value("status", ""),
                           e.value("device_time", std::int64_t{0})});
    }
    return out;
}
// Narrows the list to one id, so uploads of the device state do not disturb the count for a
// policy. The order of sending is kept.
inline std::vector<Sent> SentFor(const TestSupport::FakeServer& server,
                                 const std::string& consentId) {
    std::vector<Sent> out;
    for (const Sent& s : SentElements(server))
        if (s.consentId == consentId) out.push_back(s);
    return out;
}
// Answers request i as the backend taking it, or refusing it (an error without a code).
inline void Deliver(TestSupport::FakeServer& server, std::size_t i) {
    // The cache and the response are locals, valid during the callback. The request stays in the
    // queue, so it still counts in SentFor and the indexes of the others do not move.
    ZBServer::ServerCache cache;
    ZBServer::ResponseObjectHandler answer(cache);
    if (server.queued.at(i).finished) server.queued.at(i).finished(answer);
}
inline void Refuse(TestSupport::FakeServer& server, std::size_t i) {
    JsonTable error;
    if (server.queued.at(i).error) server.queued.at(i).error(error);
}

// Hands the core its canvas.
class CanvasDelegate final : public Engine::Component, public ZBCore::CoreUI::IDelegate {
public:
    // Set by Boot, because the canvas component is added to the object after this delegate.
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
    // Returns null when a test has cleared the data, which stands for a scene without a consent
    // asset.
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
    // The hubs are cleared and the component types registered before Boot, which creates objects
    // and managers. Consent is switched on in the settings by default, so a test for the disabled
    // state has to turn it off itself.
    void SetUp() override {
        StartupFixture::SetUp();
        Platform::Resources::SetRoot(POLICE_DEFAULT_RESOURCES_DIR);
        Engine::RegisterAnimTypes();
        Engine::UI::RegisterUITypes();
        ZBGDPR::RegisterGDPRTypes();
        ResetHubs();
        Platform::UrlOpener::Reset();
        server.live = false;
        settings.document->gdpr->enabled = true;
        Boot();
    }
    // The published core pointers go before the engine objects and hubs, and the base fixture
    // last. The managers held by unique_ptr are destroyed later, together with the fixture.
    void TearDown() override {
        ZBCore::Ziroduzi::Reset();
        Engine::HeadlessHost::Reset();
        ResetHubs();
        Platform::UrlOpener::Reset();
        StartupFixture::TearDown();
    }

    // These hubs are static and outlive a test, so without this the subscribers and marks of one
    // run could reach the next.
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

    // The save manager comes first because the use statistics and the core access are both given
    // its pointer. The canvas must be in place before the core UI takes its delegate, and the text
    // manager is initialised after the core is published. Calling this again replaces the managers
    // of the previous run.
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
        // Null during the first Boot unless a test has set it earlier. In later runs this is how
        // the interface gets its asset, so a new policy must be in m_policy before Restart.
        m_interface->data = m_policy;
    }

    // The packaged consent data asset.
    static std::shared_ptr<const ZBGDPR::GDPRData> PackagedData() {
        // The interface is a throwaway local; the returned shared_ptr keeps the data alive after
        // it is gone.
        ZBGDPR::GDPRInterface packaged;
        packaged.m_gdprData = "Configs/GDPRData";
        return packaged.GetGDPRData();
    }

    // Saves as a pause does, ends the run and starts the next one.
    void Restart() {
        // The save has to come first, while the core is still published. This step is the one
        // difference from Kill.
        m_save->DoOnApplicationPause(true);
        ZBCore::Ziroduzi::Reset();
        Engine::HeadlessHost::Reset();
        ResetHubs();
        Platform::Prefs::Reset();
        // Emptied so that counts and indexes cover the new run alone. The settings document is not
        // rebuilt, so a test's changes to it carry over.
        server.queued.clear();
        analytics.journal.clear();
        Boot();
    }

    // Ends the run as a kill does: nothing more is saved.
    void Kill() {
        ZBCore::Ziroduzi::Reset();
        Engine::HeadlessHost::Reset();
        ResetHubs();
        // Discards the preferences held in the process, so the new run starts from what was really
        // stored, not from values left in memory.
        Platform::Prefs::Reset();
        server.queued.clear();
        analytics.journal.clear();
        Boot();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            host.Step();
    }

    // The fixture owns these three and Boot publishes their addresses, so they stay the same
    // objects through each Restart and Kill.
    TestSupport::RecordingAnalytics analytics;
    TestSupport::FakeServer server;
    TestSupport::HeldSettings settings{std::make_shared<ZBGameSettings::GameSettings>()};
    std::unique_ptr<ZBCore::SaveData::SaveDataManager> m_save;
    std::unique_ptr<ZBCore::CoreUI> m_coreUI;
    std::unique_ptr<ZBCore::Stats::UseStatsManager> m_useStats;
    std::unique_ptr<ZBLocalisation::TextManager> m_text;
    // Not owned: this component and the interface below belong to engine objects, which the host's
    // Reset destroys. Boot assigns new ones, so a copy of either pointer must not be kept across
    // runs.
    ZBCore::Utils::DeviceSettingsManager* m_device = nullptr;
    TestGDPRInterface* m_interface = nullptr;
    // The data asset every run's interface hands over.
    std::shared_ptr<const ZBGDPR::GDPRData> m_policy;
};

}  // namespace GDPRTest
