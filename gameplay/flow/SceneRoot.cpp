/*
 * Joins piece scenes end to end: on creation a root asks the scene handler for the next attachment
 * pose, moves there and registers last, with its pose final.
 */
#include "gameplay/flow/SceneRoot.h"

#include "gameplay/flow/SceneHandler.h"
#include "platform/engine/Quaternion.h"

namespace ZBGameplay {

// Without a handler, or when the handler does not accept it, the root is neither moved nor
// registered.
void SceneRoot::OnCreate() {
    if (!SceneHandler::Exist()) return;
    SceneHandler* handler = SceneHandler::Instance();
    if (!handler || !handler->AcceptsRoot(*this)) return;
    // Turn before moving, because StartPoint() uses the current rotation. Unturned, an attachment
    // point at z = 50 and a start point at z = -5 put the root at z = 55.
    if (handler->IsUsingOrientation())
        transform().SetRotation(
            Engine::Quaternion::LookRotation(handler->OrientationForNextRoot()));
    // The start point with the new rotation lands on the attachment point.
    transform().SetPosition(handler->PositionForNextRoot() - StartPoint());
    handler->RegisterRoot(*this);
}

Engine::Vector3 SceneRoot::StartPoint() const {
    return transform().rotation() * m_startPosition;
}

Engine::Vector3 SceneRoot::EndPoint() const {
    return transform().rotation() * m_endPosition;
}

Engine::Vector3 SceneRoot::EndPointForward() const {
    return transform().rotation() * m_endPointForward;
}

Engine::Vector3 SceneRoot::StartPointEditor() const {
    return transform().position() + m_startPosition;
}

void SceneRoot::SetStartPointEditor(const Engine::Vector3& world) {
    m_startPosition = world - transform().position();
}

Engine::Vector3 SceneRoot::EndPointEditor() const {
    return transform().position() + m_endPosition;
}

void SceneRoot::SetEndPointEditor(const Engine::Vector3& world) {
    m_endPosition = world - transform().position();
}

}  // namespace ZBGameplay
