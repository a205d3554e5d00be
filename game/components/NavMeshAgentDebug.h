#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

// The draw settings of an agent's path debug view; the view itself is an
// editor tool.
class NavMeshAgentDebug final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "NavMeshAgentDebug";

    Engine::Color m_pathColour{1.0f, 0.0f, 0.0f, 1.0f};
    Engine::Color m_targetPoscolor{0.0f, 1.0f, 0.0f, 0.5f};
    bool m_showEndPos = true;
};
