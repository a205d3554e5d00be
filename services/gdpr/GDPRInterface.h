#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TemplateRef.h"
#include "services/gdpr/GDPRData.h"

#include <memory>
#include <string>

namespace ZBGDPR {

// What the consent manager asks of the scene: the consent data asset and the
// pop-up's template.
class IGDPRDelegate {
public:
    virtual ~IGDPRDelegate() = default;
    // None when no asset is set or it cannot be read (logged by the loader).
    virtual std::shared_ptr<const GDPRData> GetGDPRData() const = 0;
    virtual Engine::TemplateRef GetGDPRPopUpPrefab() const = 0;
};

// Editor-set interface object of the consent service: `m_gdprData` is the
// path of the data asset, `m_prefabGDPR` the pop-up template.
class GDPRInterface : public Engine::Component, public IGDPRDelegate {
public:
    static constexpr const char* TYPE_NAME = "ZBGDPR.GDPRInterface";
    static void RegisterType();

    std::shared_ptr<const GDPRData> GetGDPRData() const override;
    Engine::TemplateRef GetGDPRPopUpPrefab() const override { return m_prefabGDPR; }

    std::string m_gdprData;
    Engine::TemplateRef m_prefabGDPR;
};

}  // namespace ZBGDPR
