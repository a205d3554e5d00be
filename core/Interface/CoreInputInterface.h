/*
 * Holds the values ZBInputController reads once in Initialise; a change made after that has no
 * effect until it is initialised again.
 */
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TemplateRef.h"

#include <cstdint>
#include <vector>

namespace ZBCore::Interface {

// Editor-set tuning of the input controller.
class CoreInputInterface : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBCore.Interface.CoreInputInterface";
    static void RegisterType();

    std::int32_t GetMaxFingerCount() const { return m_maxFingerCount; }
    bool GetStopInputDuringAds() const { return m_stopInputDuringAds; }
    // Returns a reference into this component, so a caller that keeps the list must copy it, as
    // the controller does.
    const std::vector<Engine::TemplateRef>& GetPopUpsToStopInput() const {
        return m_popUpsToStopInput;
    }

protected:
    std::int32_t m_maxFingerCount = 1;
    bool m_stopInputDuringAds = true;
    std::vector<Engine::TemplateRef> m_popUpsToStopInput;
};

}  // namespace ZBCore::Interface
