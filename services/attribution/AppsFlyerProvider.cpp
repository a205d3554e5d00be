/*
 * Decides whether attribution runs for this install, then ties the SDK to the player's identity
 * and consent. Initialise checks the install, sets the user id, subscribes, and hands the listener
 * to the SDK before the first consent check may start it. From then on, consent events repeat that
 * check and player events refresh the id. The conversion value manager exists only after a start,
 * so pauses before that have no effect.
 */
#include "services/attribution/AppsFlyerProvider.h"

#include "core/Analytics/AppsFlyerStartCalledSchema.h"
#include "core/SaveData/Buckets/BucketAttribution.h"
#include "core/UseStats/UseStatsManager.h"
#include "core/Utils/TimeUtils.h"
#include "core/Utils/VendorID.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GDPRAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "core/json/JsonSerializer.h"
#include "platform/analytics/AnalyticsSdks.h"
#include "platform/device/Device.h"
#include "server/ServerEvents.h"
#include "services/attribution/AppsFlyerConversionDataListener.h"
#include "services/gdpr/GDPREvents.h"
#include "settings/GameSettings.h"

namespace ZBAttribution::Attribution {

using Bucket = ZBCore::SaveData::BucketAttribution;
using Listener = AppsFlyerConversionDataListener;
using ZBCore::Events::SubscriberId;

#ifndef POLICE_ATTRIBUTION_DEV_KEY
#define POLICE_ATTRIBUTION_DEV_KEY ""
#endif

const char* AppsFlyerProvider::DeveloperKey() {
    return POLICE_ATTRIBUTION_DEV_KEY;
}

AppsFlyerProvider::AppsFlyerProvider(std::function<std::int64_t()> now) : m_now(std::move(now)) {}

AppsFlyerProvider::~AppsFlyerProvider() {
    // Set only when Initialise got past its check; otherwise there is nothing to remove.
    if (!m_subscribed) return;
    const SubscriberId id = SubscriberId::Key(this);
    Listener::OnAppsFlyerStartedEvent.Unsubscribe(id);
    Listener::OnConversionDataSuccessEvent.Unsubscribe(id);
    Listener::OnConversionDataFailEvent.Unsubscribe(id);
    Listener::OnAppOpenAttributionSuccessEvent.Unsubscribe(id);
    Listener::OnAppOpenAttributionFailEvent.Unsubscribe(id);
    ZBGDPR::GDPREvents::GDPRCanTrackEvent.Unsubscribe(id);
    ZBServer::ServerEvents::NewPlayer.Unsubscribe(id);
    ZBServer::ServerEvents::GotPlayer.Unsubscribe(id);
}

std::int64_t AppsFlyerProvider::Now() const {
    return m_now ? m_now() : ZBCore::Utils::TimeUtils::GetEpochTimeMills();
}

void AppsFlyerProvider::Initialise() {
    if (!ShouldInitialise()) return;
    // The id is set before Init and Start so that the SDK already has it when it starts.
    SetCustomerUserID();

    m_subscribed = true;
    const SubscriberId id = SubscriberId::Key(this);
    const std::weak_ptr<int> alive = m_alive;
    Platform::IAttributionSdk& sdk = Platform::AnalyticsSdks::Attribution();
    Listener::OnAppsFlyerStartedEvent.Subscribe(id, [this, alive](int, const std::string&) {
        if (!alive.expired()) OnAppsFlyerStarted();
    });
    // The conversion data is only logged through the SDK.
    const auto success = [alive](const char* tag) {
        // The inner handler copies only the tag pointer, which is valid because the tags passed
        // below are string literals.
        return [alive, tag](const std::string& text) {
            if (alive.expired()) return;
            Platform::AnalyticsSdks::Attribution().Log(tag, text);
            Platform::AnalyticsSdks::Attribution().CallbackTextToMap(text);
        };
    };
    const auto failure = [alive](const char* tag) {
        return [alive, tag](const std::string& text) {
            if (!alive.expired()) Platform::AnalyticsSdks::Attribution().Log(tag, text);
        };
    };
    Listener::OnConversionDataSuccessEvent.Subscribe(id, success("onConversionDataSuccess"));
    Listener::OnConversionDataFailEvent.Subscribe(id, failure("onConversionDataFail"));
    Listener::OnAppOpenAttributionSuccessEvent.Subscribe(id, success("onAppOpenAttribution"));
    Listener::OnAppOpenAttributionFailEvent.Subscribe(id, failure("onAppOpenAttributionFailure"));

    // Comes after the subscriptions, so no callback is raised without a handler, and before Init,
    // which needs the instance.
    Listener::Initialise();
    sdk.Init(DeveloperKey(), "", Listener::Instance());
    CheckGDPRState();

    // The event's flag is ignored: the check reads the whole consent state again, since permission
    // also depends on whether the rules apply and whether the player has answered.
    ZBGDPR::GDPREvents::GDPRCanTrackEvent.Subscribe(id, [this, alive](bool) {
        if (!alive.expired()) CheckGDPRState();
    });
    // The player id can become known only after start-up, so the id is built again when a player
    // is created or fetched.
    const auto refreshId = [this, alive](const std::shared_ptr<ZBServer::Player>&) {
        if (!alive.expired()) SetCustomerUserID();
    };
    ZBServer::ServerEvents::NewPlayer.Subscribe(id, refreshId);
    ZBServer::ServerEvents::GotPlayer.Subscribe(id, refreshId);
}

std::int64_t AppsFlyerProvider::DisableAfterMs(
    const std::optional<std::int32_t>& systemDisableAfterHours) {
    // Widened before the multiplication because the product does not fit 32 bits: the default 2500
    // hours times 3,600,000 gives 9,000,000,000 ms.
    return static_cast<std::int64_t>(
               systemDisableAfterHours.value_or(DISABLE_AFTER_HOURS_DEFAULT)) *
           HOUR_MS;
}

bool AppsFlyerProvider::ShouldInitialise() {
    ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core();
    const ZBCore::Stats::UseStatsManager* stats = core ? core->GetUseStats() : nullptr;
    // Without the save values or the statistics the install's history is unknown, so nothing
    // starts.
    if (!core || !stats) return false;
    // An install that existed before attribution came never starts it.
    if (stats->GetNumberOfBoots() > 1 && !core->GetBool(Bucket::MIGRATED_TO_APPSFLYER, false))
        return false;
    // Written on the first boot so that later boots pass the test above. For example, boot 1
    // passes by its count and boot 2 by this flag. It is set before the age test, so an install
    // that is too old still carries it.
    core->SetBool(Bucket::MIGRATED_TO_APPSFLYER, true);
    std::optional<std::int32_t> hours;
    if (ZBCore::Ziroduzi::GameSettingsAccess* access = ZBCore::Ziroduzi::GameSettings())
        if (const auto document = access->GetGameSettings();
            document && document->appsFlyerAttributionSettings)
            hours = document->appsFlyerAttributionSettings->systemDisableAfterHours;
    // Strictly less: an install whose age equals the limit is already too old.
    return Now() - stats->GetInstallTime() < DisableAfterMs(hours);
}

std::string AppsFlyerProvider::CustomerUserId() {
    ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core();
    JsonTable id;
    id.Set("vendorID",
           JsonValue(ZBCore::Utils::VendorID::Get(core ? core->saveDataManager() : nullptr,
                                                  Platform::Device::DeviceUniqueIdentifier())));
    const ZBCore::Ziroduzi::ServerAccess* server = ZBCore::Ziroduzi::Server();
    // Left out until a player is authenticated, so the id holds just the vendor id at first. If
    // encoding fails, the result is an empty string.
    if (server && server->GetHasAuthPlayer()) id.Set("playerID", JsonValue(server->GetPlayerID()));
    return ZBCore::Utils::JsonSerializer::JsonEncode(id, true).value_or(std::string());
}

void AppsFlyerProvider::SetCustomerUserID() {
    Platform::AnalyticsSdks::Attribution().SetCustomerUserId(CustomerUserId());
}

void AppsFlyerProvider::CheckGDPRState() {
    const ZBCore::Ziroduzi::GDPRAccess* consent = ZBCore::Ziroduzi::GDPR();
    // No decision yet counts as permission.
    if (!consent || !consent->DoesGDPRApply() || !consent->HasAnsweredGDPR() ||
        consent->HasGivenConsent()) {
        StartAppsFlyer();
        return;
    }
    m_userDeclined = true;
    CheckUserDeclined();
}

void AppsFlyerProvider::StartAppsFlyer() {
    // Consent events can bring control here many times; this keeps the SDK start, its analytics
    // event and the manager to one each.
    if (m_appsFlyerStarted) return;
    Platform::AnalyticsSdks::Attribution().Start();
    m_appsFlyerStarted = true;
    if (ZBCore::Ziroduzi::AnalyticsAccess* analytics = ZBCore::Ziroduzi::Analytics())
        analytics->AddEvent(std::make_shared<ZBAnalytics::Analytics::AppsFlyerStartCalledSchema>());
    // Created after Start because its constructor may evaluate at once and send an SDK event. It
    // shares this provider's clock, so both measure the install's age alike.
    m_appsFlyerConversionValueManager = std::make_unique<AppsFlyerConversionValueManager>(m_now);
}

void AppsFlyerProvider::CheckUserDeclined() {
    // The refusal and the SDK's start notice can come in either order, so both paths call this and
    // the stop happens once the second has arrived.
    if (m_userDeclined && m_appsFlyerStartCallbackCalled)
        Platform::AnalyticsSdks::Attribution().Stop(true);
}

void AppsFlyerProvider::OnAppsFlyerStarted() {
    m_appsFlyerStartCallbackCalled = true;
    CheckUserDeclined();
}

void AppsFlyerProvider::DoOnApplicationPause(bool paused) {
    // Null until the SDK has been started.
    if (m_appsFlyerConversionValueManager)
        m_appsFlyerConversionValueManager->DoOnApplicationPause(paused);
}

}  // namespace ZBAttribution::Attribution
