/*
 * Holds the region flag, the tracking state and the policy answer, and turns them into one
 * can-track value in EvaluateConsent, which runs again after an identifier, a closed pop-up or a
 * reconciled record. Game settings and the backend's record may come in either order; UpdateRecord
 * waits until both are there. CheckGdpr alone opens the pop-up, from the load screen's close or a
 * resume. Initialise has to run before the handlers, because it creates the request service they
 * use.
 */
#include "services/gdpr/GDPRManager.h"

#include "core/GameCore/ZBLoadEvents.h"
#include "core/SaveData/Buckets/BucketGDPR.h"
#include "core/UI/PopUpBase.h"
#include "core/UseStats/UseStatsManager.h"
#include "core/Utils/CoroutineHelper.h"
#include "core/Utils/DeviceSettings.h"
#include "core/Utils/Encryption.h"
#include "core/Utils/TimeUtils.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "platform/device/Device.h"
#include "platform/device/EngineAnalytics.h"
#include "platform/device/Log.h"
#include "platform/engine/Routine.h"
#include "server/Requests/GDPRConsentRecord.h"
#include "server/Requests/GDPRServer.h"
#include "server/ServerEvents.h"
#include "services/gdpr/GDPRAnswers.h"
#include "services/gdpr/GDPREvents.h"
#include "services/gdpr/PopUpGDPR.h"
#include "settings/GameSettings.h"
#include "settings/GameSettingsEvents.h"

#include <algorithm>
#include <cctype>

namespace ZBGDPR {

namespace {

constexpr const char* CATEGORY = "gdpr";

using ZBCore::Events::SubscriberId;

std::shared_ptr<ZBGameSettings::GameSettings> Settings() {
    auto* access = ZBCore::Ziroduzi::GameSettings();
    return access ? access->GetGameSettings() : nullptr;
}

// Missing settings count as switched off.
bool GdprEnabled() {
    auto settings = Settings();
    return settings && settings->gdpr && settings->gdpr->enabled;
}

// The value is a copy in the routine, so the late event repeats what was decided at its own
// evaluation. Two evaluations within the 2 s give two late events, each with its own value.
Engine::Routine DelayedCanTrack(bool canTrack) {
    co_await Engine::WaitForSeconds(GDPRManager::DELAYED_EVENT_SECONDS);
    GDPREvents::SendDelayedGDPRCanTrackEvent(canTrack);
}

// An identifier made only of zeros and dashes (or none) is a device that limits tracking.
bool IsTrackingIdentifier(const std::string& identifier) {
    // "0000-0000" and an empty string both give false, "0000-00A0" gives true: one other character
    // is enough.
    return std::any_of(identifier.begin(), identifier.end(),
                       [](char c) { return c != '0' && c != '-'; });
}

}  // namespace

GDPRManager::GDPRManager() = default;

GDPRManager::~GDPRManager() {
    ZBGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(SubscriberId::Key(this));
    ZBCore::Utils::DeviceSettings::IDFAReceived.Unsubscribe(SubscriberId::Key(this));
    ZBServer::ServerEvents::NewPlayer.Unsubscribe(SubscriberId::Key(this));
    // HandleLoadScreenClosedEvent drops this subscription itself and clears the flag, so it is
    // removed here only if that has not happened yet.
    if (m_subscribedToLoadScreen)
        ZBGameCore::Events::ZBLoadEvents::LoadScreenClosedEvent.Unsubscribe(
            SubscriberId::Key(this));
}

void GDPRManager::Initialise(Engine::Ref<IGDPRDelegate> myDelegate) {
    m_delegate = std::move(myDelegate);
    // Made before the subscriptions, since the settings and new-player handlers dereference it
    // without a test.
    m_server = std::make_unique<ZBServer::Requests::GDPRServer>();

    ZBGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe(
        SubscriberId::Key(this), [this] { HandleGameSettingsUpdated(); });
    ZBCore::Utils::DeviceSettings::IDFAReceived.Subscribe(
        SubscriberId::Key(this), [this](bool tracking) { HandleIDFAReceived(tracking); });
    // An answer the backend refused for want of a player goes again once there is one.
    ZBServer::ServerEvents::NewPlayer.Subscribe(
        SubscriberId::Key(this),
        [this](const std::shared_ptr<ZBServer::Player>&) { QueueUnsentAnswers(); });

    CheckEUCountry();
    // The identifier comes through a callback. If that is still to come, the evaluation below runs
    // with tracking off, and GotAdvertisingIdentifier evaluates once more.
    RequestAdvertisingIdentifier();

    if (IGDPRDelegate* del = m_delegate.Get()) {
        m_data = del->GetGDPRData();
        // Read from storage, so that an agreement from an earlier run counts from the first
        // evaluation on.
        if (m_data) m_consentGiven = GDPRAnswers::Agreed(PolicyId());
        EvaluateConsent();
        ZBGameCore::Events::ZBLoadEvents::LoadScreenClosedEvent.Subscribe(
            SubscriberId::Key(this), [this] { HandleLoadScreenClosedEvent(); });
        m_subscribedToLoadScreen = true;
    }
    // Comes after the data is read, because the policy's id is taken from it; without data only
    // the device's answer is queued.
    QueueUnsentAnswers();
}

bool GDPRManager::IsEuRegion(const std::optional<std::string>& region) {
    if (!region || region->empty()) return true;
    std::string upper = *region;
    // "de" becomes "DE". The list's entries are compared as they stand, so they must be in upper
    // case to match. The unsigned char parameter keeps std::toupper defined for bytes above 127.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    auto settings = Settings();
    const std::vector<std::string> fallback = ZBGameSettings::GDPR::DefaultEuCountries();
    const std::vector<std::string>* countries = &fallback;
    if (settings && settings->gdpr) {
        // A gdpr section without a country list means that no named region is EU, while a missing
        // section falls back to the built-in list.
        if (!settings->gdpr->euCountries) return false;
        countries = &*settings->gdpr->euCountries;
    }
    return std::find(countries->begin(), countries->end(), upper) != countries->end();
}

void GDPRManager::CheckEUCountry() {
    auto* core = ZBCore::Ziroduzi::Core();
    m_euCountry = IsEuRegion(core ? core->DeviceGetRegion() : std::nullopt);
}

void GDPRManager::RequestAdvertisingIdentifier() {
    // The callback carries a bare this, so it tests the weak copy before touching the manager.
    std::weak_ptr<int> alive = m_alive;
    Platform::Device::RequestAdvertisingIdentifierAsync(
        [this, alive](const std::string& id, bool tracking, const std::string& error) {
            if (!alive.expired()) GotAdvertisingIdentifier(id, tracking, error);
        });
}

void GDPRManager::GotAdvertisingIdentifier(const std::string& identifier, bool,
                                           const std::string&) {
    // The platform's own flag and error text are ignored: a failed request that brings an empty
    // identifier simply counts as tracking off.
    m_trackingEnabled = IsTrackingIdentifier(identifier);
    const std::string source = m_trackingEnabled
                                   ? identifier
                                   : std::to_string(ZBCore::Utils::TimeUtils::GetEpochTimeMills());
    // Without a usable identifier the current time is hashed, so devices that limit tracking do
    // not all share the hash of the zero identifier; the value then changes from one call to a
    // later one.
    m_anonymous_idfa = ZBCore::Utils::Encryption::CalculateMD5Hash(source);

    const std::int32_t stored = GDPRAnswers::ReadAgreed(DEVICE_CONSENT);
    // Writes only a first or changed state, so the stored time stays that of the last change,
    // which ReconcileConsent compares with the record. Stored 1 with tracking on writes nothing;
    // stored 0 with tracking on writes 1 and a new time.
    if (stored == GDPRAnswers::NEVER_STORED || (stored == 1) != m_trackingEnabled) {
        if (auto* core = ZBCore::Ziroduzi::Core()) {
            using Bucket = ZBCore::SaveData::BucketGDPR;
            core->SetInt(Bucket::AGREED, m_trackingEnabled ? 1 : 0, DEVICE_CONSENT);
            core->SetLong(Bucket::TIME_AGREED, ZBCore::Utils::TimeUtils::GetEpochTimeMills(),
                          DEVICE_CONSENT);
            core->SaveBucketData();
        }
    }
    EvaluateConsent();
}

void GDPRManager::EvaluateConsent() {
    // Outside the EU neither the identifier nor the answer matters. Inside it both are needed: a
    // player who agreed on a device that limits tracking still gives false.
    const bool canTrack = !m_euCountry || (m_trackingEnabled && m_consentGiven);
    GDPREvents::SendGDPRCanTrackEvent(canTrack);
    ZBCore::Utils::CoroutineHelper::Instance()->Run(DelayedCanTrack(canTrack));
    // Each switch on its own: one that fails leaves the others to be set.
    Platform::EngineAnalytics::SetEnabled(canTrack);
    Platform::EngineAnalytics::SetDeviceStatsEnabled(canTrack);
    Platform::EngineAnalytics::SetLimitUserTracking(!canTrack);
    Platform::EngineAnalytics::SetPerformanceReportingEnabled(canTrack);
}

bool GDPRManager::HasGivenConsent() const {
    // Tells of the player's answer, not of can-track: outside the EU this may be false while
    // tracking is allowed.
    if (!GdprEnabled()) return false;
    // Without the policy there is nothing the player could have agreed to.
    if (!m_data) return false;
    return GDPRAnswers::Agreed(PolicyId());
}

bool GDPRManager::HasAnsweredGDPR() const {
    if (!m_data) return false;
    return GDPRAnswers::ReadAgreed(PolicyId()) != GDPRAnswers::NEVER_STORED;
}

void GDPRManager::DoOnApplicationPause(bool paused) {
    if (paused || !m_delegate.Get()) return;
    // The tracking choice may have changed in the system settings while the game was in the
    // background, so the identifier is asked for again on each resume.
    RequestAdvertisingIdentifier();
    CheckGdpr();
}

void GDPRManager::CheckGdpr() {
    if (m_popupShown || !m_data) return;
    auto settings = Settings();
    if (!settings || !settings->gdpr || !settings->gdpr->enabled || !m_euCountry) return;
    auto* core = ZBCore::Ziroduzi::Core();
    const auto* stats = core ? core->GetUseStats() : nullptr;
    const int boots = stats ? stats->GetNumberOfBoots() : 0;
    const int sessions = stats ? stats->GetNumberOfSessions() : 0;
    // Both counts must be reached: with 3 boots and 5 sessions required, 3 boots and 4 sessions
    // are not enough. Without statistics both count as 0.
    if (boots < settings->gdpr->bootsRequired || sessions < settings->gdpr->sessionsRequired)
        return;
    if (HasAnsweredGDPR()) return;

    IGDPRDelegate* del = m_delegate.Get();
    if (!del) return;
    const Engine::TemplateRef prefab = del->GetGDPRPopUpPrefab();
    if (prefab.empty()) return;
    std::weak_ptr<int> alive = m_alive;
    auto* popup = ZBCore::UI::PopUpBase::ShowPopup<PopUpGDPR>(prefab, [this, alive] {
        // The pop-up may outlive the manager, hence the same test as for the identifier.
        if (!alive.expired()) PopupClosed();
    });
    if (!popup) return;
    popup->Configure(*m_data);
    // Set only once a pop-up really opened, so a missing template or a failed opening leaves the
    // next resume free to try again.
    m_popupShown = true;
    Platform::Log::Info(CATEGORY, "consent pop-up shown for {}", m_data->version);
}

void GDPRManager::HandleLoadScreenClosedEvent() {
    auto settings = Settings();
    // The delay flag counts only while the idfa settings themselves are enabled.
    const bool delayed = settings && settings->idfaSettings && settings->idfaSettings->enabled &&
                         settings->idfaSettings->delayGDPRshow;
    if (!delayed) CheckGdpr();
    ZBGameCore::Events::ZBLoadEvents::LoadScreenClosedEvent.Unsubscribe(SubscriberId::Key(this));
    m_subscribedToLoadScreen = false;
}

void GDPRManager::HandleIDFAReceived(bool) {
    // The event's flag is not used, since the tracking state is worked out from the identifier
    // alone.
    RequestAdvertisingIdentifier();
}

void GDPRManager::PopupClosed() {
    // The pop-up passes no result; it has stored the answer before it closes. Closed without an
    // answer, the id still reads as never stored, which gives false here.
    m_consentGiven = GDPRAnswers::Agreed(PolicyId());
    EvaluateConsent();
}

void GDPRManager::SetConsentRecord(std::shared_ptr<ZBServer::Requests::GDPRConsentRecord> record) {
    m_record = std::move(record);
    // A record that comes before the settings is kept, and HandleGameSettingsUpdated reconciles it
    // later.
    if (m_hasGameSettings) UpdateRecord();
}

void GDPRManager::HandleGameSettingsUpdated() {
    GDPRAnswers::Upload(*m_server, DEVICE_CONSENT, m_trackingEnabled,
                        GDPRAnswers::ReadTime(DEVICE_CONSENT));
    CheckEUCountry();
    m_hasGameSettings = true;
    if (m_record) UpdateRecord();
}

void GDPRManager::UpdateRecord() {
    if (!m_data) return;
    const std::string policy = PolicyId();
    const bool policyAnswer = GDPRAnswers::Agreed(policy);
    const std::int64_t policyTime = GDPRAnswers::ReadTime(policy);
    const std::int64_t deviceTime = GDPRAnswers::ReadTime(DEVICE_CONSENT);
    ReconcileConsent(policy, policyAnswer, policyTime);
    // The device is compared by its live tracking state, not by the stored one, so a revocation in
    // the record resets what is stored but leaves m_trackingEnabled alone.
    ReconcileConsent(DEVICE_CONSENT, m_trackingEnabled, deviceTime);
    // Read again, because reconciling may just have stored a revocation over an earlier agreement.
    m_consentGiven = GDPRAnswers::Agreed(policy);
    EvaluateConsent();
}

void GDPRManager::ReconcileConsent(const std::string& consentId, bool localAnswer,
                                   std::int64_t localTime) {
    // An answer still on its way is newer than anything the record can hold.
    if (GDPRAnswers::IsUnsent(consentId)) return;
    using Element = ZBServer::Requests::GDPRConsentRecord::Element;
    std::vector<const Element*> matching;
    if (m_record && m_record->consents) {
        for (const auto& element : *m_record->consents) {
            if (!element) continue;
            if (!element->consentID || !element->status) {
                Platform::Log::Warning(CATEGORY, "consent record element without {} skipped",
                                       element->consentID ? "a status" : "an id");
                continue;
            }
            if (*element->consentID == consentId) matching.push_back(element.get());
        }
    }
    // The record knows nothing of this id, or there is no list at all, so the local answer is sent
    // to fill the gap.
    if (matching.empty()) {
        GDPRAnswers::Upload(*m_server, consentId, localAnswer, localTime);
        return;
    }
    // Lives across the loop: an element with an unknown status is compared using the answer of the
    // element before it, or false if it is the first.
    bool serverAnswer = false;
    for (const Element* element : matching) {
        const std::string& status = *element->status;
        if (status == CONSENTED) {
            serverAnswer = true;
        } else if (status == REFUSED) {
            serverAnswer = false;
        } else if (status == ADMIN_REVOKED) {
            GDPRAnswers::StoreRevoked(consentId);
            serverAnswer = false;
            localAnswer = false;
            localTime = 0;
            // A revocation is taken over and not answered with an upload. Later elements are then
            // compared with a local refusal at time 0, so an element with a time of 0 or more
            // cannot trigger one either.
            continue;
        }
        // Only a differing and strictly newer local answer goes up: agreed at 2000 against refused
        // at 1000 is uploaded, against refused at 3000 it is not. The stored answer stays as it is
        // in both cases.
        if (serverAnswer != localAnswer && element->deviceTime < localTime)
            GDPRAnswers::Upload(*m_server, consentId, localAnswer, localTime);
    }
}

void GDPRManager::QueueUnsentAnswers() {
    std::vector<std::string> ids = {DEVICE_CONSENT};
    if (m_data && !m_data->version.empty()) ids.push_back(m_data->version);
    GDPRAnswers::QueueUnsent(*m_server, ids);
}

}  // namespace ZBGDPR
