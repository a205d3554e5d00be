#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

namespace ZBGameplay {

// Marks where a piece scene starts and ends, in the root's local frame. When
// its scene is built it places itself so that its start point sits on the
// end of the piece placed before it (turned to that piece's end direction
// when the handler uses orientation) and announces its own end as the next
// attachment point. Without a scene handler it stays where it is.
//
// Life cycle, as Engine::Component, and:
//   OnCreate   (after its scene file is built) placed and registered with
//              the scene handler.
class SceneRoot final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.SceneRoot";
    static void RegisterType();

    void OnCreate() override;

    // The local vectors turned by the root's current rotation.
    Engine::Vector3 StartPoint() const;
    Engine::Vector3 EndPoint() const;
    Engine::Vector3 EndPointForward() const;

    // Editor helpers: points in world space (root position + local vector;
    // writing stores world - root position, without rotation) and the local
    // end direction.
    Engine::Vector3 StartPointEditor() const;
    void SetStartPointEditor(const Engine::Vector3& world);
    Engine::Vector3 EndPointEditor() const;
    void SetEndPointEditor(const Engine::Vector3& world);
    const Engine::Vector3& EndPointForwardEditor() const { return m_endPointForward; }
    void SetEndPointForwardEditor(const Engine::Vector3& local) { m_endPointForward = local; }

    void SetStartPoint(const Engine::Vector3& local) { m_startPosition = local; }
    void SetEndPoint(const Engine::Vector3& local) { m_endPosition = local; }
    void SetEndPointForward(const Engine::Vector3& local) { m_endPointForward = local; }

private:
    Engine::Vector3 m_endPosition;
    Engine::Vector3 m_startPosition;
    Engine::Vector3 m_endPointForward = Engine::Vector3::forward();
};

}  // namespace ZBGameplay
