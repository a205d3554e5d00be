#pragma once

// Includes nothing of the engine but Component.h, as a component file does.
#include "platform/engine/Component.h"

#include <string>

namespace EngineTest {

// Marks the objects ComponentOnlyProbe looks for; its queries on this type
// are instantiated only in ComponentOnlyProbe.cpp.
class ComponentOnlyMarker : public Engine::Component {};

// Uses, from a file that includes only Component.h, every member of Component
// that needs the object: its name, tag, transform and the component queries.
class ComponentOnlyProbe : public Engine::Component {
public:
    // "<name>/<tag>/<x>/<marker here>/<in parent>/<in children>", e.g. "A/Untagged/2/1/1/3".
    std::string Describe() const;
};

}  // namespace EngineTest
