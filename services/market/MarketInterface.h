#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TemplateRef.h"

#include <functional>

namespace ZBMarket {

// Editor-set interface object of the store: the special-offer pop-up's template. It also gives
// the store its once-a-frame step (the journal's retry timer), since the store itself is a
// plain object.
class MarketInterface : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBMarket.MarketInterface";
    static void RegisterType();

    Engine::TemplateRef GetSpecialOfferPrefab() const { return m_prefabSpecialOffer; }

    void SetFrameStep(std::function<void()> step) { m_frameStep = std::move(step); }
    void OnUpdate() override {
        if (m_frameStep) m_frameStep();
    }

    Engine::TemplateRef m_prefabSpecialOffer;

private:
    std::function<void()> m_frameStep;
};

}  // namespace ZBMarket
