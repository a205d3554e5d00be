#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TemplateRef.h"

#include <cstdint>

namespace ZBGameplay {

class Spline;

// Places copies of a template along a spline, once, on its first frame, as
// children of its own object: m_density of them over the whole spline, at
// equal steps of the spline's parameter from its start (the end itself is not
// used). The copies stand at the spline's world points and, with
// m_faceDirection, look along the spline there, up taken from one of this
// object's axes. They are not tracked afterwards.
//
// Life cycle:
//   OnFirstFrame   the one pass.
class SplinePlacer final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.SplinePlacer";
    static void RegisterType();  // GameplayTypes.cpp

    enum class DirectionVector : std::int32_t {
        UP = 0,
        DOWN = 1,
        FORWARD = 2,
        BACKWARD = 3,
        LEFT = 4,
        RIGHT = 5,
    };

    void OnFirstFrame() override;

private:
    Engine::Ref<Spline> m_spline;
    float m_density = 3.0f;  // objects per whole spline
    Engine::TemplateRef m_objectToSpawn;
    bool m_faceDirection = false;
    DirectionVector m_rotationDirection = DirectionVector::UP;
};

}  // namespace ZBGameplay
