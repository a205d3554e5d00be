#pragma once

#include "platform/engine/Component.h"

// Registers its object with the scene's indicators before its first frame
// and takes it off again when it goes: how a scene file marks the objects
// the edge indicators follow.
class OnScreenIndicatorTarget final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "OnScreenIndicatorTarget";

    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    bool m_added = false;
};
