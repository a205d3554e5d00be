#pragma once

#include "core/Services/IAnalytics.h"

#include <memory>

namespace ZBAttribution::Attribution {

// The install-attribution provider. No attribution service is connected yet.
class ProviderBase {
public:
    virtual ~ProviderBase() = default;
    virtual void Initialise() {}
    virtual void DoOnApplicationPause(bool) {}
};

// Creates and keeps the attribution provider.
class AttributionManager final : public ZBCore::Services::IAttributionManager {
public:
    void CreateAttributionProvider() override;
    void DoOnApplicationPause(bool paused) override {
        if (m_providerBase) m_providerBase->DoOnApplicationPause(paused);
    }
    ProviderBase* provider() const { return m_providerBase.get(); }

private:
    std::unique_ptr<ProviderBase> m_providerBase;
};

}  // namespace ZBAttribution::Attribution
