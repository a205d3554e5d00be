#pragma once

#include "core/Services/IGDPR.h"
#include "platform/engine/Ref.h"
#include "services/gdpr/GDPRData.h"
#include "services/gdpr/GDPRInterface.h"

#include <memory>
#include <optional>
#include <string>

namespace ZBServer::Requests {
class GDPRServer;
}

namespace ZBGDPR {

class PopUpGDPR;

// The privacy-consent decision: whether the analytics and ad services may
// track the player. It joins the EU test (the device region against the
// settings' gdpr.euCountries; no region counts as EU), the device's tracking
// state (an advertising identifier that is not all zeros) and the player's
// stored answer to the current policy (`GDPRData::version`), announces
// can-track on GDPREvents, sets the engine's own usage reporting to match,
// shows the consent pop-up when its rules say so, uploads the answers and
// reconciles them with the record the backend sends with the player.
//
// Answers live in the "GDPR" bucket through GDPRAnswers: "agreed_" (0 or 1,
// -1 read as never stored) and "time_agreed_" (epoch ms) under the consent
// id, the policy's version or DEVICE_CONSENT for the tracking state.
//
// Start-up order (Initialise): the request service; the settings-updated,
// advertising-identifier and new-player subscriptions; the EU test; the
// identifier asked for; the data asset read and consent evaluated; marked
// answers queued; the load-screen-closed subscription (once a run). The pop-up
// is due at the load screen's close (or, under idfaSettings.delayGDPRshow,
// the next resume), at most once a run, never after an answer to this
// version. Main thread only.
class GDPRManager final : public ZBCore::Services::IGDPRManager {
public:
    // So spelt: the backend holds the device's answers under this id.
    static constexpr const char* DEVICE_CONSENT = "device_constent";
    static constexpr const char* CONSENTED = "consented";
    static constexpr const char* REFUSED = "refused";
    static constexpr const char* ADMIN_REVOKED = "admin_revoked";
    static constexpr float DELAYED_EVENT_SECONDS = 2.0f;

    GDPRManager();
    ~GDPRManager() override;
    GDPRManager(const GDPRManager&) = delete;
    GDPRManager& operator=(const GDPRManager&) = delete;

    void Initialise(Engine::Ref<IGDPRDelegate> myDelegate);

    void DoOnApplicationPause(bool paused) override;
    bool HasGivenConsent() const override;
    bool HasAnsweredGDPR() const override;
    bool DoesGDPRApply() const override { return m_euCountry; }
    const std::string& GetAnonIDFA() const { return m_anonymous_idfa; }
    void SetConsentRecord(std::shared_ptr<ZBServer::Requests::GDPRConsentRecord> record) override;

    // The region counts as EU: none or empty, or listed (upper-cased) in the
    // settings' euCountries (the built-in list without settings).
    static bool IsEuRegion(const std::optional<std::string>& region);

    // Handlers, public for the platform's and the hubs' calls.
    void HandleGameSettingsUpdated();
    void HandleIDFAReceived(bool);
    void HandleLoadScreenClosedEvent();
    void GotAdvertisingIdentifier(const std::string& identifier, bool trackingFlag,
                                  const std::string& error);
    void PopupClosed();

    bool popupShown() const { return m_popupShown; }
    bool trackingEnabled() const { return m_trackingEnabled; }
    bool consentGiven() const { return m_consentGiven; }
    const GDPRData* data() const { return m_data.get(); }

private:
    void CheckEUCountry();
    void RequestAdvertisingIdentifier();
    void EvaluateConsent();
    void CheckGdpr();
    void UpdateRecord();
    void ReconcileConsent(const std::string& consentId, bool localAnswer, std::int64_t localTime);
    void QueueUnsentAnswers();
    std::string PolicyId() const { return m_data ? m_data->version : std::string(); }

    Engine::Ref<IGDPRDelegate> m_delegate;
    std::shared_ptr<const GDPRData> m_data;
    std::unique_ptr<ZBServer::Requests::GDPRServer> m_server;
    std::shared_ptr<ZBServer::Requests::GDPRConsentRecord> m_record;
    bool m_popupShown = false;
    bool m_trackingEnabled = false;
    bool m_consentGiven = false;
    bool m_euCountry = false;
    bool m_hasGameSettings = false;
    bool m_subscribedToLoadScreen = false;
    std::string m_anonymous_idfa;
    // Answers of the platform that arrive after the manager is gone go nowhere.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace ZBGDPR
