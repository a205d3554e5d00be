#pragma once

#include "platform/engine/Component.h"

// Marks an object as part of a chase scene's environment (scene data); it
// does nothing itself.
class EnvironmentData final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "EnvironmentData";
    static void RegisterType();
};
