#pragma once

#include "core/Services/IAnalytics.h"

#include <memory>

namespace ZBAttribution::Attribution {

// An install-attribution provider: started once at start-up, told of pauses.
class ProviderBase {
public:
    virtual ~ProviderBase() = default;
    virtual void Initialise() {}
    virtual void DoOnApplicationPause(bool) {}
};

// Creates and keeps the attribution provider (the install-attribution SDK's).
class AttributionManager final : public ZBCore::Services::IAttributionManager {
public:
    void Initialise() { CreateAttributionProvider(); }
    void CreateAttributionProvider() override;
    void DoOnApplicationPause(bool paused) override {
        if (m_providerBase) m_providerBase->DoOnApplicationPause(paused);
    }
    ProviderBase* provider() const { return m_providerBase.get(); }

private:
    std::unique_ptr<ProviderBase> m_providerBase;
};

}  // namespace ZBAttribution::Attribution
