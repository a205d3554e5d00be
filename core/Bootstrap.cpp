/*
 * Builds the program's services in a fixed order when the start-up object is created, publishes
 * them through the Ziroduzi accesses, and later passes pause, quit and memory-warning events on to
 * them. The order follows what the steps need: save data before use statistics, the backend client
 * before analytics and ads, and the cross links after the services they join. Steps run inside
 * Guarded, so one that throws is logged and the rest go on; later code therefore tests whether a
 * service is there. Scene objects are switched on last, when the accesses have been set up.
 */
#include "core/Bootstrap.h"

#include "core/Debugger.h"
#include "core/Events/CoreEvents.h"
#include "core/ServiceFactories.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/AudioAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/CrossPromotionAccess.h"
#include "core/Ziroduzi/GDPRAccess.h"
#include "core/Ziroduzi/GameCoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/HapticsAccess.h"
#include "core/Ziroduzi/LocalisationAccess.h"
#include "core/Ziroduzi/MarketAccess.h"
#include "core/Ziroduzi/RatingAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "platform/device/Permissions.h"
#include "platform/device/Prefs.h"
#include "platform/engine/Templates.h"

#include <fmt/format.h>

#include <exception>
#include <stdexcept>
#include <string>

namespace ZBCore {

namespace {

void Note(std::string_view text) {
    Debugger::Log(fmt::format("Bootstrap: {}", text), SharedSystems::CORE);
}

// A service is named as it is constructed, so a log shows the start-up order.
void Constructed(std::string_view service) {
    Debugger::Log(fmt::format("Bootstrap: constructed {}", service), SharedSystems::CORE);
}

// Returns nothing, which lets an init method write `return Missing(...)` as its whole early exit.
// It logs a warning and does not throw, so Guarded does not report the step as failed.
void Missing(std::string_view what) {
    Debugger::Warning(fmt::format("Bootstrap: no {} registered; that service stays absent", what),
                      SharedSystems::CORE);
}

// A kind without a case becomes std::monostate, so the parameter keeps its name but has no value.
// Text is returned as a std::string of its own, independent of the JSON value it was read from.
Services::IAnalyticsHandler::Param::Value ToParamValue(const JsonValue& value) {
    switch (value.Kind()) {
        case JsonKind::String:
            return std::string(value.AsString());
        case JsonKind::Int32:
            return value.AsInt32();
        case JsonKind::Int64:
            return value.AsInt64();
        case JsonKind::Bool:
            return value.AsBool();
        case JsonKind::Double:
            return value.AsDouble();
        default:
            return std::monostate{};
    }
}

// What the use statistics need of the other services, reached through the facade.
Stats::UseStatsManager::Services UseStatsServices() {
    Stats::UseStatsManager::Services services;
    // These functions look the services up on each call and capture nothing, because the use
    // statistics start before ads and analytics exist. Until there is an ads service the answer is
    // false.
    services.isAdShowing = [] {
        auto* ads = Ziroduzi::Ads();
        return ads && ads->IsAdShowing();
    };
    services.sendEvent = [](std::string_view eventName,
                            const std::vector<Stats::UseStatsManager::EventParam>& params) {
        auto* analytics = Ziroduzi::Analytics();
        // An event sent before analytics are ready is dropped here, not queued.
        if (!analytics) return;
        std::vector<Services::IAnalyticsHandler::Param> out;
        out.reserve(params.size());
        for (const auto& p : params)
            out.emplace_back(p.name, ToParamValue(p.value));
        analytics->SendEvent(std::string(eventName), out);
    };
    services.newPlayRecorded = [] { Events::CoreEvents::SendNewPlayRecordedEvent(); };
    return services;
}

}  // namespace

// The start-up object that owns the services. It is empty before the first OnCreate and again
// after that object's OnDestroy.
Engine::Ref<Bootstrap> Bootstrap::s_instance;

// ---- creation

void Bootstrap::OnCreate() {
    if (s_instance) {
        Note("a start-up object already ran; this one goes");
        Engine::GameObject::Destroy(&gameObject());
        return;
    }
    // Set before the sequence runs, so that another start-up object created during start-up
    // already takes the branch above and does not build a second set of services.
    s_instance = this;
    Engine::GameObject::DontDestroyOnLoad(&gameObject());
    RunStartupSequence();
}

void Bootstrap::OnDestroy() {
    // A surplus start-up object is not s_instance, so its end must leave the first object's
    // subscriptions and the accesses untouched.
    if (s_instance.Get() != this) return;
    // InitBroadcaster runs twice in the sequence and subscribes each time, so the counter normally
    // stands at 2 here and the loop unsubscribes twice.
    for (; m_memoryWarningSubscriptions > 0; --m_memoryWarningSubscriptions) {
        Utils::AppDelegateLoudspeaker::ReceivedMemoryWarning.Unsubscribe(
            this, &Bootstrap::HandleRecievedMemoryWarning);
    }
    // The accesses point at services that go with this object.
    Ziroduzi::Reset();
    // With the reference empty, a start-up object created later passes the check in OnCreate and
    // runs the whole sequence again.
    s_instance.Reset();
}

// Runs one step and turns an exception into an error line, so a failing service does not keep the
// following ones from starting. Nothing is rolled back here: whatever the step stored or published
// before it threw stays, and for that reason several steps build into locals and fill the members
// at the end.
void Bootstrap::Guarded(std::string_view step, const std::function<void()>& run) {
    try {
        run();
    } catch (const std::exception& e) {
        Debugger::Error(
            fmt::format("Bootstrap: step '{}' failed: {}; going on without it", step, e.what()),
            SharedSystems::CORE);
    } catch (...) {
        // Something thrown that is not a std::exception has no text to show, so only the step's
        // name is logged.
        Debugger::Error(fmt::format("Bootstrap: step '{}' failed; going on without it", step),
                        SharedSystems::CORE);
    }
}

// With underParent the new object becomes a sibling of this one, not its child. If this object has
// no parent, the result is the same as without underParent.
Engine::GameObject* Bootstrap::CreatePersistentObject(const char* name, bool underParent) {
    Engine::GameObject* parent = underParent ? gameObject().parent() : nullptr;
    Engine::GameObject* object = Engine::GameObject::Create(name, parent);
    Engine::GameObject::DontDestroyOnLoad(object);
    return object;
}

// ---- the start-up sequence

void Bootstrap::RunStartupSequence() {
    // The debugger comes first because the later steps log through it, Guarded's own error lines
    // included.
    Guarded("debugger", [] {
        Debugger::Init(typeid(SharedSystems::Systems));
        Note("debugger initialised");
    });
    // Not wrapped, because InitCore guards each of its steps separately. One guard around the
    // whole would lose all later core services to the first failure.
    InitCore();
    Guarded("game core", [this] { InitGameCore(); });
    // Must stay ahead of analytics, which ask the server for the player's id, and of advertising,
    // which hands the server to the cross-promotion manager.
    Guarded("backend client", [this] { InitServer(); });
    Guarded("remote settings", [this] { InitGameSettings(); });
    Guarded("analytics", [this] { InitAnalytics(); });
    Guarded("consent", [this] { InitGDPR(); });
    Guarded("attribution", [this] { InitAttribution(); });
    Guarded("localisation", [this] { InitLocalisation(); });
    Guarded("local notifications", [this] { InitLocalNotifications(); });
    Guarded("advertising", [this] { InitAds(); });
    Guarded("cross-promotion", [this] { InitCrossPromotion(); });
    Guarded("broadcaster (second)", [this] { InitBroadcaster(); });
    Guarded("store", [this] { InitMarket(); });
    Guarded("rating", [this] { InitRating(); });
    Guarded("audio", [this] { InitAudio(); });
    Guarded("haptics", [this] { InitHaptics(); });
    // Follows the ads, store and analytics steps, because it passes the handler of one to another.
    // Run earlier, it would find empty members and skip the links.
    Guarded("cross links", [this] { SetCrossLinks(); });
    // Activating an object can run its scripts at once, so this waits until the steps above have
    // set up the accesses those scripts may use.
    EnableSceneObjects();
    Note("start-up complete");
}

// Save data leads because the use statistics are built on it. RegisterCore has to be last: it
// copies the pointers as they are at that moment, so a service made after it would stay unknown to
// the core access.
void Bootstrap::InitCore() {
    Guarded("save data", [this] { InitSaveData(); });
    Guarded("use statistics", [this] { InitUseStats(); });
    Guarded("broadcaster", [this] { InitBroadcaster(); });
    Guarded("device settings", [this] { InitDeviceSettings(); });
    Guarded("core UI", [this] { InitCoreUI(); });
    Guarded("input", [this] { InitInput(); });
    Guarded("network", [this] { InitNetwork(); });
    Guarded("advertising identifier", [this] { InitIDFA(); });
    Guarded("web resources", [this] { InitWebResources(); });
    Guarded("local push notification", [this] { InitLocalPushNotification(); });
    Guarded("core access", [this] { RegisterCore(); });
}

void Bootstrap::InitSaveData() {
    m_saveDataManager = std::make_unique<SaveData::SaveDataManager>();
    Constructed("SaveDataManager");
    // The exception is passed on after the clean-up, so that Guarded can log the step as failed.
    // The same pattern is used in the other steps with a catch block.
    try {
        m_saveDataManager->Initialise(m_saveDataInterface.Get());
    } catch (...) {
        Abandon(m_saveDataManager);
        throw;
    }
}

void Bootstrap::InitUseStats() {
    // Reached when the save-data step did not leave a manager behind. The statistics are then not
    // built at all, and the pause handler skips them.
    if (!m_saveDataManager) {
        Missing("save-data manager for the use statistics");
        return;
    }
    m_useStatsManager = std::make_unique<Stats::UseStatsManager>();
    Constructed("UseStatsManager");
    try {
        m_useStatsManager->Initialise(m_saveDataManager.get(), UseStatsServices());
    } catch (...) {
        Abandon(m_useStatsManager);
        throw;
    }
}

// Called twice during start-up. Each call makes a new object and subscribes once more, while the
// member refers to the newest loudspeaker only.
void Bootstrap::InitBroadcaster() {
    Engine::GameObject* object = CreatePersistentObject(Utils::AppDelegateLoudspeaker::OBJECT_NAME,
                                                        /*underParent=*/false);
    m_appDelegateLoudspeaker = object->AddComponent<Utils::AppDelegateLoudspeaker>();
    Constructed("AppDelegateLoudspeaker");
    if (auto* speaker = m_appDelegateLoudspeaker.Get()) speaker->SetReadyForMessages();
    Utils::AppDelegateLoudspeaker::ReceivedMemoryWarning.Subscribe(
        this, &Bootstrap::HandleRecievedMemoryWarning);
    // Counted after the subscription has succeeded, so OnDestroy undoes exactly the ones that were
    // made.
    ++m_memoryWarningSubscriptions;
}

void Bootstrap::InitDeviceSettings() {
    Engine::GameObject* object = CreatePersistentObject(Utils::DeviceSettingsManager::OBJECT_NAME,
                                                        /*underParent=*/true);
    m_deviceSettingsManager = object->AddComponent<Utils::DeviceSettingsManager>();
    Constructed("DeviceSettingsManager");
}

void Bootstrap::InitCoreUI() {
    m_coreUI = std::make_unique<CoreUI>();
    Constructed("CoreUI");
    // The CoreUI object is made even without an interface object and then gets an empty delegate;
    // only a warning marks the difference.
    m_coreUI->SetDelegate(Engine::Ref<CoreUI::IDelegate>(m_coreUIInterface.Get()));
    if (!m_coreUIInterface) Missing("core-UI interface object; no canvas, no loading screen");
}

void Bootstrap::InitInput() {
    // Input is optional: without an interface object the step ends with no log line, and
    // RegisterCore passes on an empty reference.
    if (!m_inputInterface) return;
    Engine::GameObject* object =
        CreatePersistentObject(ZBInputController::OBJECT_NAME, /*underParent=*/false);
    m_inputController = object->AddComponent<ZBInputController>();
    Constructed("ZBInputController");
    if (auto* input = m_inputController.Get()) input->Initialise(m_inputInterface);
}

void Bootstrap::InitNetwork() {
    m_networkSettingsManager = std::make_unique<Network::NetworkSettingsManager>();
    Constructed("NetworkSettingsManager");
    m_networkSettingsManager->Initialise(Engine::Ref<CoreUI::IDelegate>(m_coreUIInterface.Get()));
}

void Bootstrap::InitIDFA() {
    m_idfaManager = std::make_unique<IDFA::ZBIDFAManager>();
    Constructed("ZBIDFAManager");
    // Sent within the step that makes the manager, before RegisterCore has run, so a listener
    // cannot count on the core access at this point of start-up.
    Events::CoreEvents::SendOnIDFACompleted();
}

void Bootstrap::InitWebResources() {
    m_webResourcesManager = std::make_unique<WebResources::WebResourcesManager>();
    Constructed("WebResourcesManager");
    m_webResourcesManager->Initialise();
}

void Bootstrap::InitLocalPushNotification() {
    m_localPushNotification = std::make_unique<Utils::LocalPushNotification>();
    Constructed("LocalPushNotification");
}

// Hands out plain pointers for the services this object owns, and references for those that are
// components on engine objects. A service whose step failed may be passed as null. The pointers
// hold only while this object lives, which is why OnDestroy resets the accesses.
void Bootstrap::RegisterCore() {
    Ziroduzi::InitialiseCoreZiroduzi(
        m_saveDataManager.get(), m_useStatsManager.get(), m_deviceSettingsManager,
        m_localPushNotification.get(), m_coreUI.get(), m_networkSettingsManager.get(),
        m_webResourcesManager.get(), m_inputController, m_idfaManager.get());
}

void Bootstrap::InitGameCore() {
    m_loadManager = std::make_unique<ZBGameCore::ZBLoadManager>();
    Constructed("ZBLoadManager");
    // No core-UI interface or canvas: no loading screen.
    Engine::GameObject* canvasObject = nullptr;
    if (auto* coreUI = m_coreUIInterface.Get()) {
        if (Engine::Component* canvas = coreUI->GetCanvas().Get())
            canvasObject = &canvas->gameObject();
    }
    // Runs with or without a canvas. The canvas object stays null if either the interface object
    // or its canvas is absent.
    m_loadManager->Initialise(m_gameCoreInterface, canvasObject);
    Ziroduzi::InitialiseGameCoreZiroduzi(m_loadManager.get());
}

void Bootstrap::InitServer() {
    const ServiceFactories& f = ServiceFactories::Get();
    // All three factories are needed. If one is not registered, none of the parts is built and no
    // server access is published.
    if (!f.buildClientABTestSystem || !f.buildServer || !f.buildPlayerHandler) {
        Missing("backend client");
        return;
    }
    // Built in hand and kept only once the whole step has worked.
    std::unique_ptr<Services::IClientABTestSystem> clientAB;
    std::unique_ptr<Services::IServer> server;
    std::unique_ptr<Services::IPlayerHandler> playerHandler;
    try {
        clientAB = f.buildClientABTestSystem(m_serverInterface.Get());
        Constructed("ClientABTestSystem");
        server = f.buildServer(m_serverInterface.Get());
        Constructed("Server");
        // Tested before the next call, which dereferences both. The throw goes through the catch
        // block below like a failure inside a factory.
        if (!clientAB || !server) throw std::runtime_error("the backend client was not built");
        playerHandler = f.buildPlayerHandler(*server, m_deviceSettingsManager.Get(), *clientAB);
        Constructed("PlayerHandler");
    } catch (...) {
        // Given up in the reverse of the order they were built in, because the player handler was
        // handed the other two by reference.
        Abandon(playerHandler);
        Abandon(server);
        Abandon(clientAB);
        throw;
    }
    m_clientABTestSystem = std::move(clientAB);
    m_server = std::move(server);
    m_playerHandler = std::move(playerHandler);
    Ziroduzi::InitialiseServerZiroduzi(m_server.get(), m_clientABTestSystem.get(),
                                       m_playerHandler.get());
}

void Bootstrap::InitGameSettings() {
    const ServiceFactories& f = ServiceFactories::Get();
    if (!f.buildGameSettingsManager) return Missing("settings manager");
    // The manager arrives from its factory ready to publish, so there is no separate initialising
    // call as there is for analytics or the store.
    m_gameSettingsManager = f.buildGameSettingsManager(m_gameSettingsInterface.Get());
    Constructed("GameSettingsManager");
    Ziroduzi::InitialiseGameSettingsZiroduzi(m_gameSettingsManager.get());
}

void Bootstrap::InitAnalytics() {
    const ServiceFactories& f = ServiceFactories::Get();
    if (!f.makeAnalyticsHandler || !f.makeAnalyticsManager) return Missing("analytics");
    auto handler = f.makeAnalyticsHandler();
    Constructed("AnalyticsHandler");
    auto manager = f.makeAnalyticsManager();
    Constructed("AnalyticsManager");
    if (!handler || !manager) throw std::runtime_error("analytics were not built");
    // Stays unset when there is no server or the id is empty, so the handler can tell a missing id
    // from a real one and never receives an empty string.
    std::optional<std::string> userId;
    if (m_server) {
        std::string playerId = m_server->GetAuthPlayerId();
        if (!playerId.empty()) userId = std::move(playerId);
    }
    try {
        handler->Initialize(userId);
        manager->Initialize();
    } catch (...) {
        Abandon(handler);
        Abandon(manager);
        throw;
    }
    // The members are filled only after both parts have initialised. After a failure they stay
    // null, and the cross links, pause and quit code skip analytics.
    m_analyticsHandler = std::move(handler);
    m_analyticsManager = std::move(manager);
    Ziroduzi::InitialiseAnalyticsZiroduzi(m_analyticsHandler.get(), m_analyticsManager.get());
}

void Bootstrap::InitGDPR() {
    const ServiceFactories& f = ServiceFactories::Get();
    if (!f.buildGDPRManager) return Missing("consent manager");
    m_gdprManager = f.buildGDPRManager(m_gdprInterface.Get());
    Constructed("GDPRManager");
    Ziroduzi::InitialiseGDPRZiroduzi(m_gdprManager.get());
}

void Bootstrap::InitAttribution() {
    const ServiceFactories& f = ServiceFactories::Get();
    if (!f.makeAttributionManager) return Missing("attribution manager");
    auto manager = f.makeAttributionManager();
    Constructed("AttributionManager");
    // A factory that returns null is accepted quietly here, while the analytics step treats the
    // same result as an error.
    if (!manager) return;
    try {
        manager->CreateAttributionProvider();
    } catch (...) {
        Abandon(manager);
        throw;
    }
    m_attributionManager = std::move(manager);
}

void Bootstrap::InitLocalisation() {
    m_textManager = std::make_unique<ZBLocalisation::TextManager>();
    Constructed("TextManager");
    m_textManager->Initialise();
    Ziroduzi::InitialiseLocalisationZiroduzi(m_textManager.get());
}

void Bootstrap::InitLocalNotifications() {
    // The object was constructed during InitCore and is initialised only now, after the backend,
    // consent and localisation steps. It is skipped if its construction failed.
    if (m_localPushNotification) m_localPushNotification->Initialise();
}

void Bootstrap::InitAds() {
    const ServiceFactories& f = ServiceFactories::Get();
    if (!f.addAdsManager || !f.buildXPromoManager || !f.initialiseAdsManager)
        return Missing("ads manager");
    Engine::GameObject* object = CreatePersistentObject("AdsManager", /*underParent=*/true);
    // The ads manager is a component that belongs to the engine object, so it is held by a Ref and
    // not by a unique_ptr. The Ref also shows when the component has gone.
    Engine::Ref<Services::IAdsManager> adsManager(f.addAdsManager(*object));
    Constructed("AdsManager");
    // Built ahead of the ads manager's initialisation, which takes it as an argument. The server
    // pointer is null when the backend step did not complete.
    m_xPromoManager = f.buildXPromoManager(m_server.get());
    Constructed("XPromoManager");
    if (!adsManager) throw std::runtime_error("the ads manager component was not added");
    f.initialiseAdsManager(*adsManager, m_adsInterface.Get(), m_xPromoManager.get());
    // Stored only after initialisation has returned. If that throws, the member stays empty, so
    // neither the cross links nor the pause handler touch a half-started ads manager.
    m_adsManager = adsManager;
    Ziroduzi::InitialiseAdsZiroduzi(m_adsManager);
}

void Bootstrap::InitCrossPromotion() {
    const ServiceFactories& f = ServiceFactories::Get();
    if (!f.buildCrossPromotionManager || !f.buildCrossPromotionDisplay)
        return Missing("cross-promotion");
    auto manager = f.buildCrossPromotionManager();
    Constructed("CrossPromotionManager");
    // The display factory takes the manager by reference, so a null one has to be caught before
    // that call.
    if (!manager) throw std::runtime_error("no cross-promotion manager was built");
    std::unique_ptr<Services::ICrossPromotionDisplay> display;
    try {
        display = f.buildCrossPromotionDisplay(m_crossPromotionInterface.Get(), *manager);
        Constructed("CrossPromotionDisplay");
    } catch (...) {
        Abandon(manager);
        throw;
    }
    // Moving the owning pointer does not move the manager itself, so a reference the display keeps
    // to it stays valid.
    m_crossPromotionManager = std::move(manager);
    m_crossPromotionDisplay = std::move(display);
    Ziroduzi::InitialiseCrossPromotionZiroduzi(m_crossPromotionManager.get(),
                                               m_crossPromotionDisplay.get());
}

void Bootstrap::InitMarket() {
    const ServiceFactories& f = ServiceFactories::Get();
    if (!f.makeMarketManager || !f.initialiseMarketManager) return Missing("store");
    m_marketManager = f.makeMarketManager();
    Constructed("MarketManager");
    if (!m_marketManager) return;
    // The store access exists while the store initialises.
    Ziroduzi::InitialiseMarketZiroduzi(m_marketManager.get());
    // Since the access is published before this call, a failure here leaves both the store manager
    // and its access in place, unlike the steps that publish at the end.
    f.initialiseMarketManager(*m_marketManager, m_marketInterface.Get());
}

void Bootstrap::InitRating() {
    const ServiceFactories& f = ServiceFactories::Get();
    if (!f.buildRatingsManager) return Missing("rating manager");
    m_ratingsManager = f.buildRatingsManager(m_ratingInterface.Get());
    Constructed("RatingsManager");
    Ziroduzi::InitialiseRatingZiroduzi(m_ratingsManager.get());
}

void Bootstrap::InitAudio() {
    m_audioManager = std::make_unique<ZBAudio::AudioManager>();
    Constructed("AudioManager");
    // Called even when there is no audio interface object, as the manager then still reads the
    // saved switches. It reads them through the core access, so this step has to follow InitCore.
    m_audioManager->Initialise(
        Engine::Ref<ZBAudio::AudioManager::IDelegate>(m_audioInterface.Get()));
    Ziroduzi::InitialiseAudioZiroduzi(m_audioManager.get());
}

void Bootstrap::InitHaptics() {
    Engine::GameObject* object =
        CreatePersistentObject(ZBHaptics::HapticsManager::OBJECT_NAME, /*underParent=*/true);
    m_hapticsManager = object->AddComponent<ZBHaptics::HapticsManager>();
    Constructed("HapticsManager");
    // The component may be absent if it could not be added; the reference is then published empty.
    if (auto* haptics = m_hapticsManager.Get()) haptics->Initialise();
    Ziroduzi::InitialiseHapticsZiroduzi(m_hapticsManager);
}

void Bootstrap::SetCrossLinks() {
    if (auto* ads = m_adsManager.Get()) ads->CoreInitialisationCompleted();
    // The handler is null when analytics did not start, so the store is told that as well.
    if (m_marketManager) m_marketManager->SetAnalyticsHandler(m_analyticsHandler.get());
}

void Bootstrap::EnableSceneObjects() {
    for (std::size_t i = 0; i < m_sceneExecutionOrder.size(); ++i) {
        // The reference is read anew for each entry, so an object destroyed by the activation of
        // an earlier one shows up as empty and is skipped. The list's order is the order of
        // activation.
        Engine::GameObject* object = m_sceneExecutionOrder[i].Get();
        if (!object) {
            Debugger::Warning(
                fmt::format("Bootstrap: entry {} of the scene execution order is empty; skipped",
                            i),
                SharedSystems::CORE);
            continue;
        }
        // Each object has its own guard, so one whose activation throws does not keep those after
        // it from being switched on.
        Guarded(fmt::format("scene object '{}'", object->name()),
                [object] { object->SetActive(true); });
    }
}

// ---- first frame

void Bootstrap::OnFirstFrame() {
    // Looks the service up at this moment; if the cross-promotion step was skipped or failed,
    // nothing is shown. The permission step below runs in either case.
    Guarded("boot promotion", [] {
        if (auto* crossPromotion = Ziroduzi::CrossPromotion())
            crossPromotion->TryShowCrossPromotionBootInterstitial();
    });
    Guarded("storage permission", [this] { TryAskStoragePermission(); });
}

void Bootstrap::TryAskStoragePermission() {
    // On the first start the flag reads 0 and the method goes on. Once it has been set to 1, later
    // starts return here.
    if (Platform::Prefs::GetInt(PERMISSIONS_ASKED_KEY, 0) != 0) return;
    // Returning here leaves the flag at 0, so if the permission is gone at a later start the
    // player can still be asked once.
    if (auto* device = m_deviceSettingsManager.Get();
        device && device->Settings().HasStoragePermission())
        return;
    // Set before asking (not flushed here): a refusal is never asked again.
    Platform::Prefs::SetInt(PERMISSIONS_ASKED_KEY, 1);
    // The flag is already set by now, so finding the permission granted here also uses up the one
    // request.
    if (Platform::Permissions::HasUserAuthorizedPermission(STORAGE_PERMISSION)) return;
    Platform::Permissions::RequestUserPermission(STORAGE_PERMISSION);
}

// ---- pause and quit

void Bootstrap::OnApplicationPause(bool paused) {
    // Runs for both pausing and resuming, with the flag telling which. Each call has its own
    // guard, because on a pause the app may not run again and one failing service must not cost
    // the others their turn.
    Note(paused ? "application paused" : "application resumed");
    Guarded("analytics suspension", [this, paused] {
        if (m_analyticsManager) m_analyticsManager->AppSuspendHasBegun(paused);
    });
    // Listeners of this event are told before most services and those of the low-priority event
    // after all of them, so a listener picks its side by whether it must act before or after the
    // services.
    Guarded("high-priority pause event",
            [paused] { Events::CoreEvents::SendHighPriorityOnApplicationPauseEvent(paused); });
    Guarded("use statistics", [this, paused] {
        if (m_useStatsManager) m_useStatsManager->DoOnApplicationPause(paused);
    });
    Guarded("attribution", [this, paused] {
        if (m_attributionManager) m_attributionManager->DoOnApplicationPause(paused);
    });
    Guarded("named-event flush", [this, paused] {
        // Flushes only on the way out; on resuming, this step does nothing.
        if (paused && m_analyticsHandler) m_analyticsHandler->FlushSession();
    });
    Guarded("typed events", [this, paused] {
        if (m_analyticsManager) m_analyticsManager->DoOnApplicationPause(paused);
    });
    // Placed after the use statistics, which work on the same save-data manager, so that whatever
    // they store on a pause is there before save data gets its turn.
    Guarded("save data", [this, paused] {
        if (m_saveDataManager) m_saveDataManager->DoOnApplicationPause(paused);
    });
    Guarded("ads", [this, paused] {
        if (auto* ads = m_adsManager.Get()) ads->DoOnApplicationPause(paused);
    });
    Guarded("game settings", [this, paused] {
        if (m_gameSettingsManager) m_gameSettingsManager->DoOnApplicationPause(paused);
    });
    Guarded("consent", [this, paused] {
        if (m_gdprManager) m_gdprManager->DoOnApplicationPause(paused);
    });
    Guarded("backend client", [this, paused] {
        if (m_server) m_server->DoOnApplicationPause(paused);
    });
    Guarded("local notifications", [this, paused] {
        if (m_localPushNotification) m_localPushNotification->DoOnApplicationPause(paused);
    });
    Guarded("low-priority pause event",
            [paused] { Events::CoreEvents::SendLowPriorityOnApplicationPauseEvent(paused); });
}

// A shorter round than for a pause: save data, analytics and the backend client are called
// directly, and other code has to use the two quit events. Save data goes before the analytics
// flushes here, whereas on a pause the named events are flushed first.
void Bootstrap::OnApplicationQuit() {
    Note("application quitting");
    Guarded("analytics suspension", [this] {
        // Quitting is announced to analytics in the same way as the start of a pause, and before
        // the quit listeners run.
        if (m_analyticsManager) m_analyticsManager->AppSuspendHasBegun(true);
    });
    Guarded("high-priority quit event",
            [] { Events::CoreEvents::SendHighPriorityOnApplicationQuitEvent(); });
    Guarded("save data", [this] {
        if (m_saveDataManager) m_saveDataManager->DoOnApplicationQuit();
    });
    Guarded("named-event flush", [this] {
        if (m_analyticsHandler) m_analyticsHandler->FlushSession();
    });
    Guarded("typed-event flush", [this] {
        if (m_analyticsManager) m_analyticsManager->FlushSession();
    });
    Guarded("backend client", [this] {
        if (m_server) m_server->DoOnApplicationQuit();
    });
    Guarded("low-priority quit event",
            [] { Events::CoreEvents::SendLowPriorityOnApplicationQuitEvent(); });
}

// Subscribed by InitBroadcaster and unsubscribed in OnDestroy. It lets go of assets that are not
// in use and leaves the services as they are.
void Bootstrap::HandleRecievedMemoryWarning() {
    Note("memory warning: unloading unused assets");
    Engine::Templates::UnloadUnusedAssets();
}

}  // namespace ZBCore
