#pragma once

#include "core/Services/IGDPR.h"
#include "platform/engine/Ref.h"
#include "services/gdpr/GDPRInterface.h"

#include <memory>

namespace ZBGDPR {

// The privacy-consent decision. The consent section of the settings is not
// read yet, so consent counts as switched off: no consent given, no answer,
// not an EU country.
class GDPRManager final : public ZBCore::Services::IGDPRManager {
public:
    void Initialise(Engine::Ref<GDPRInterface> myDelegate) { m_delegate = std::move(myDelegate); }

    bool HasGivenConsent() const override { return false; }
    bool HasAnsweredGDPR() const override { return false; }
    bool DoesGDPRApply() const override { return m_euCountry; }
    void SetConsentRecord(std::shared_ptr<ZBServer::Requests::GDPRConsentRecord> record) override {
        m_consentRecord = std::move(record);
    }
    void DoOnApplicationPause(bool) override {}

private:
    Engine::Ref<GDPRInterface> m_delegate;
    std::shared_ptr<ZBServer::Requests::GDPRConsentRecord> m_consentRecord;
    bool m_euCountry = false;
};

}  // namespace ZBGDPR
