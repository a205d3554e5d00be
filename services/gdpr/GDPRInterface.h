#pragma once

#include "platform/engine/Component.h"

namespace ZBGDPR {

// Editor-set interface object of the consent service.
class GDPRInterface : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGDPR.GDPRInterface";
    static void RegisterType();
};

}  // namespace ZBGDPR
