#pragma once

#include "core/Interface/CoreInputInterface.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace ZBCore {

// Touch and mouse buttons for game code, on the persistent object OBJECT_NAME.
// Input is not wired to the platform yet: no button is ever down.
class ZBInputController final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBCore.ZBInputController";
    static constexpr const char* OBJECT_NAME = "ZBInputController";

    void Initialise(Engine::Ref<Interface::CoreInputInterface> inputInterface) {
        m_inputInterface = std::move(inputInterface);
    }

    bool GetMouseButtonDown(int /*fingerIndex*/) const { return false; }
    bool GetMouseButtonUp(int /*fingerIndex*/) const { return false; }
    bool GetMouseButton(int /*fingerIndex*/) const { return false; }

    static void RegisterType();

private:
    Engine::Ref<Interface::CoreInputInterface> m_inputInterface;
};

}  // namespace ZBCore
