#pragma once

#include <memory>

namespace ZBServer::Requests {
class GDPRConsentRecord;
}

namespace ZBCore::Services {

// What the core asks of the consent manager.
class IGDPRManager {
public:
    virtual ~IGDPRManager() = default;
    virtual bool HasGivenConsent() const = 0;
    virtual bool HasAnsweredGDPR() const = 0;
    // The EU-country flag.
    virtual bool DoesGDPRApply() const = 0;
    // The backend's consent record, or none.
    virtual void SetConsentRecord(
        std::shared_ptr<ZBServer::Requests::GDPRConsentRecord> record) = 0;
    virtual void DoOnApplicationPause(bool paused) = 0;
};

// What the core asks of the rate prompt.
class IRatingsManager {
public:
    virtual ~IRatingsManager() = default;
    virtual void TryShowRatingsPopUp() = 0;
};

}  // namespace ZBCore::Services
